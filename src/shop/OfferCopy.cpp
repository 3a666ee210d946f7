/*
 * Turns an offer record into an owned value and derives its product text and price check. Text
 * fields are read up to a zero byte or the field's end, whichever comes first, so an unterminated
 * field is not read past its end.
 */
#include "shop/OfferCopy.h"

#include <cstring>

#include "platform/engine/Log.h"
#include "zv_net/NotifyRecords.h"

namespace {
size_t boundedLength(const char* text, size_t size) {
  size_t n = 0;
  while (text && n < size && text[n]) ++n;
  return n;
}

// Drops a last UTF-8 character that the bound cut in two.
void trimBrokenTail(std::string& s) {
  size_t i = s.size();
  size_t back = 0;
  // Steps back over continuation bytes to the lead byte, then compares the length it announces
  // with the bytes present. For a tail of E4 BD, back is 1 and need is 3, not 2, so both bytes go;
  // a complete character stays.
  while (i > 0 && back < 4 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) {
    --i;
    ++back;
  }
  if (i == 0) return;
  const unsigned char lead = static_cast<unsigned char>(s[i - 1]);
  size_t need = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (need == 0 && back == 0) return;
  if (need != back + 1) s.resize(i - 1);
}
}  // namespace

OfferCopy OfferCopy::of(const tagGetCZinfoResultObj& r) {
  OfferCopy c;
  c.price = r.price;
  std::memcpy(c.code, r.code, sizeof(c.code) - 1);
  c.code[sizeof(c.code) - 1] = 0;
  c.firstText.assign(r.productName, boundedLength(r.productName, sizeof(r.productName)));
  c.secondText.assign(r.description, boundedLength(r.description, sizeof(r.description)));
  c.gold = r.gold;
  c.bonusGold = r.bonusGold;
  c.coupons = r.coupons;
  return c;
}

std::string OfferCopy::productText(const char* code, size_t codeSize, const char* firstText, size_t textSize) {
  // At most two code bytes are read. A one-character code is returned alone, and a null one gives
  // an empty text.
  const size_t codeLength = boundedLength(code, codeSize < 2 ? codeSize : 2);
  std::string out(code ? code : "", codeLength);
  if (codeLength == 2) out.append(firstText ? firstText : "", boundedLength(firstText, textSize));
  if (out.size() > kProductTextMax) {
    out.resize(kProductTextMax);
    trimBrokenTail(out);
  }
  return out;
}

std::string OfferCopy::productText() const {
  return productText(code, sizeof(code), firstText.c_str(), firstText.size());
}

bool OfferCopy::payableYuan(int32_t yuan, const char* who) {
  if (yuan >= 1) return true;
  zge::log("%s: offer price %d yuan is below 1 yuan, not offered", who, static_cast<int>(yuan));
  return false;
}
