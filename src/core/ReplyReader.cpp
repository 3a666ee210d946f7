/*
 * Turns cached web replies into checked values. Bytes go through a size check, the GB2312
 * conversion, a strict JSON parse and a test for a top-level object; the first step that fails
 * logs its reason and ends the read. The member readers then work on the parsed object without
 * logging, and the numeric ones all end in parseDecimal, so they share one rule for signs, ranges
 * and empty text. A reply that is a bare number takes its own path past the JSON steps.
 */
#include "core/ReplyReader.h"

#include <exception>
#include <memory>

#include "core/DownLoadFileManager.h"
#include "core/GlobalUserData.h"
#include "core/HttpUrl.h"
#include "core/UtfConvert.h"
#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"

namespace webreply {

const char* errorName(ReplyError e) {
  switch (e) {
    case ReplyError::None: return "ok";
    case ReplyError::NoFile: return "no cached file";
    case ReplyError::Empty: return "empty";
    case ReplyError::TooLarge: return "over 10240 bytes";
    case ReplyError::NotGb2312: return "not GB2312 text";
    case ReplyError::NotJson: return "not JSON";
    case ReplyError::NotObject: return "not a JSON object";
  }
  return "?";
}

namespace {

// Logs and builds the failed reply in one place; root stays null, so the member readers find
// nothing in it.
Reply fail(ReplyError e, const std::string& what) {
  zge::log("web reply %s: %s", what.c_str(), errorName(e));
  Reply r;
  r.error = e;
  return r;
}

// The file's bytes, one more than the limit at most, so an over-size file shows.
Reply readFile(const std::string& path, const std::string& what, std::string& bytes) {
  if (path.empty() || !zge::FileUtils::getInstance()->readFile(path, bytes, kMaxReplyBytes + 1))
    return fail(ReplyError::NoFile, what);
  if (bytes.size() > kMaxReplyBytes) return fail(ReplyError::TooLarge, what);
  Reply r;
  r.error = ReplyError::None;
  return r;
}

Reply readPath(const std::string& path, const std::string& what) {
  std::string bytes;
  Reply r = readFile(path, what, bytes);
  if (!r.ok()) return r;
  return parseReply(bytes, what);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::string> strictGbToUtf8(const std::string& gb) {
  // Shape first: ASCII, or a lead byte A1..F7 with a trail byte A1..FE. The converter maps bytes
  // up to A0 to code points of their own and marks unknown pairs; neither is GB2312 text.
  for (size_t i = 0; i < gb.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(gb[i]);
    if (c == 0) return std::nullopt;
    if (c < 0x80) continue;
    if (c < 0xA1 || c > 0xF7 || i + 1 >= gb.size()) return std::nullopt;
    const unsigned char t = static_cast<unsigned char>(gb[i + 1]);
    if (t < 0xA1 || t > 0xFE) return std::nullopt;
    // Steps over the trail byte just checked: B0 A1 is one character, and the loop goes on after
    // A1.
    ++i;
  }
  // Keeps the sizes below well inside the unsigned lengths the converter takes.
  if (gb.size() > (1u << 24)) return std::nullopt;
  // At most three UTF-8 bytes for two GB2312 bytes, one for one; one more for the NUL.
  std::string out(gb.size() * 3 / 2 + 2, '\0');
  unsigned inLen = static_cast<unsigned>(gb.size());
  unsigned outLen = static_cast<unsigned>(out.size());
  utf::msf_xchr_gb_to_utf8(reinterpret_cast<const unsigned char*>(gb.data()), &inLen,
                           reinterpret_cast<unsigned char*>(out.data()), &outLen);
  // The length is passed by pointer and must still equal the input size afterwards; a conversion
  // that stopped short is refused, not returned cut.
  if (inLen != gb.size()) return std::nullopt;
  out.resize(outLen);
  // A pair in the lead and trail ranges that GB2312 leaves unassigned comes out as U+FFFD, which
  // no GB2312 character maps to.
  if (out.find("\xEF\xBF\xBD") != std::string::npos) return std::nullopt;
  return out;
}

Reply parseReply(const std::string& gb, const std::string& what) {
  // Repeated here although readFile checks it too, because callers may pass bytes that never came
  // from a file.
  if (gb.size() > kMaxReplyBytes) return fail(ReplyError::TooLarge, what);
  if (gb.empty()) return fail(ReplyError::Empty, what);
  std::optional<std::string> text = strictGbToUtf8(gb);
  if (!text) return fail(ReplyError::NotGb2312, what);
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  // Set after strictMode, which writes a stack limit of its own. The parser recurses once per
  // nesting level and throws past this depth, hence the try below.
  builder.settings_["stackLimit"] = 64;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  bool parsed = false;
  try {
    parsed = reader->parse(text->data(), text->data() + text->size(), &root, &errors);
  } catch (const std::exception&) {
    parsed = false;  // nested past the stack limit
  }
  if (!parsed) return fail(ReplyError::NotJson, what);
  // Strict mode still accepts an array at the top level, so this test is needed as well.
  if (!root.isObject()) return fail(ReplyError::NotObject, what);
  Reply r;
  r.error = ReplyError::None;
  r.root = std::move(root);
  return r;
}

Reply readCachedReply(const std::string& url) {
  return readPath(cachePathForUrl(url), zvhttp::safeFileStem(zvhttp::urlStem(url)));
}

Reply readCachedReplyForStem(const std::string& stem) { return readPath(cachePathForStem(stem), zvhttp::safeFileStem(stem)); }

std::optional<int64_t> parseDecimal(const std::string& text, int64_t min, int64_t max, EmptyText empty) {
  if (min > max) return std::nullopt;
  if (text.empty()) {
    // An empty text becomes 0 only if 0 is a legal value: with a range of 1 to 10 it is missing
    // even under IsZero.
    if (empty == EmptyText::IsZero && min <= 0 && max >= 0) return 0;
    return std::nullopt;
  }
  size_t i = 0;
  bool negative = false;
  if (text[0] == '-') {
    // This also refuses "-0" when min is 0, since the sign itself is not allowed there.
    if (min >= 0) return std::nullopt;  // a sign where only unsigned values belong
    negative = true;
    i = 1;
  }
  // A lone "-" has no digits and is no number.
  if (i == text.size()) return std::nullopt;
  // Magnitudes up to 2^63 fit; anything longer is out of every range.
  uint64_t magnitude = 0;
  const uint64_t limit = static_cast<uint64_t>(INT64_MAX) + 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned d = static_cast<unsigned>(c - '0');
    // Tests before multiplying so the magnitude never passes 2^63. At 922337203685477580 a next
    // digit of 8 is accepted and reaches the limit exactly; a 9 is refused.
    if (magnitude > (limit - d) / 10) return std::nullopt;
    magnitude = magnitude * 10 + d;
  }
  int64_t value;
  if (negative) {
    // A magnitude of 2^63 does not fit in int64_t, so it cannot be cast first and negated after;
    // it maps straight to the lowest value.
    value = magnitude == limit ? INT64_MIN : -static_cast<int64_t>(magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    value = static_cast<int64_t>(magnitude);
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

const Json::Value* objectMember(const Json::Value& parent, const char* key) {
  if (!key || !parent.isObject()) return nullptr;
  // find returns null for an absent key and, unlike a non-const operator[], adds nothing to the
  // parent.
  const Json::Value* v = parent.find(key, key + std::char_traits<char>::length(key));
  return v && v->isObject() ? v : nullptr;
}

std::optional<std::string> textMember(const Json::Value& parent, const char* key) {
  if (!key || !parent.isObject()) return std::nullopt;
  const Json::Value* v = parent.find(key, key + std::char_traits<char>::length(key));
  if (!v || !v->isString()) return std::nullopt;
  return v->asString();
}

std::optional<int64_t> numberMember(const Json::Value& parent, const char* key, int64_t min, int64_t max,
                                    EmptyText empty) {
  std::optional<std::string> text = textMember(parent, key);
  if (!text) return std::nullopt;
  return parseDecimal(*text, min, max, empty);
}

std::optional<int32_t> intMember(const Json::Value& parent, const char* key, int32_t min, int32_t max) {
  std::optional<int64_t> v = numberMember(parent, key, min, max);
  if (!v) return std::nullopt;
  // The range was already held to int32 bounds, so the cast keeps the value.
  return static_cast<int32_t>(*v);
}

std::optional<uint32_t> unsignedMember(const Json::Value& parent, const char* key, uint32_t max) {
  std::optional<int64_t> v = numberMember(parent, key, 0, max);
  if (!v) return std::nullopt;
  return static_cast<uint32_t>(*v);
}

std::optional<int32_t> balanceMember(const Json::Value& parent, const char* key) {
  // With IsMissing "" gives nullopt, while a written "0" is a real balance of zero.
  std::optional<int64_t> v = numberMember(parent, key, 0, INT32_MAX, EmptyText::IsMissing);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

// Does not use parseReply, which would refuse a bare number for not being an object. The text "
// 12\r\n" is trimmed to "12" and read as 12; text of blanks alone trims to empty and reads as 0
// when the range includes it.
std::optional<int64_t> readCachedNumber(const std::string& url, int64_t min, int64_t max) {
  const std::string what = zvhttp::safeFileStem(zvhttp::urlStem(url));
  std::string bytes;
  if (!readFile(cachePathForUrl(url), what, bytes).ok()) return std::nullopt;
  std::optional<std::string> text = strictGbToUtf8(bytes);
  if (!text) {
    // Called for its log line only; the returned reply is not needed.
    fail(ReplyError::NotGb2312, what);
    return std::nullopt;
  }
  size_t b = 0, e = text->size();
  while (b < e && isBlank((*text)[b])) ++b;
  while (e > b && isBlank((*text)[e - 1])) --e;
  std::optional<int64_t> v = parseDecimal(text->substr(b, e - b), min, max);
  if (!v) zge::log("web reply %s: not a number in range", what.c_str());
  return v;
}

bool applyBalances(tagGlobalUserData& user, const Json::Value& answer) {
  std::optional<int32_t> gold = balanceMember(answer, "score");
  std::optional<int32_t> coupons = balanceMember(answer, "hfd");
  // Both values are read before either is stored: a "score" of "500" beside an empty "hfd" changes
  // nothing.
  if (!gold || !coupons) {
    zge::log("web answer without %s; balances kept", !gold ? "a gold balance" : "a coupon balance");
    return false;
  }
  user.lGold = *gold;
  user.lCoupons = *coupons;
  return true;
}

}  // namespace webreply
