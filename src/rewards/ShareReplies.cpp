/*
 * Turns parsed replies into plain structs and works out what a reported share changes. The readers
 * fetch members through webreply helpers, so a missing part becomes an empty field, a default or
 * an early return. readAnswer() produces the balances that decideShareSuccess() compares with the
 * user's own. No state is kept between calls.
 */
#include "rewards/ShareReplies.h"

#include "core/ReplyReader.h"
#include "platform/engine/Log.h"

namespace sharereply {

namespace {

std::string bounded(const std::optional<std::string>& t, size_t max) {
  if (!t) return {};
  // The limit counts bytes, not characters.
  return t->size() <= max ? *t : t->substr(0, max);
}

}  // namespace

Friends readFriends(const Json::Value& root) {
  Friends f;
  if (const Json::Value* config = webreply::objectMember(root, "config")) f.counter = webreply::textMember(*config, "data");
  for (size_t k = 1; k <= kMaxFriendRows; ++k) {
    const std::string key = "user" + std::to_string(k);
    const Json::Value* u = webreply::objectMember(root, key.c_str());
    if (!u || u->empty()) break;
    haveReceivedItemData row;
    row.content = bounded(webreply::textMember(*u, "content"), 512);
    row.username = bounded(webreply::textMember(*u, "username"), 64);
    // A missing flag reads as 2, so such a row is text only and never offers a reward.
    row.flag = webreply::intMember(*u, "flag").value_or(2);
    row.addscore = webreply::intMember(*u, "addscore", 0).value_or(0);
    std::optional<int32_t> sid = webreply::intMember(*u, "sid", 0);
    if (sid) {
      row.sid = *sid;
    } else {
      zge::log("share friends: %s has no sid, shown as text", key.c_str());
      row.flag = 2;
    }
    f.rows.push_back(std::move(row));
  }
  if (const Json::Value* pz = webreply::objectMember(root, "pzinfo")) {
    f.info1 = webreply::textMember(*pz, "info1");
    f.info2 = webreply::textMember(*pz, "info2");
  }
  return f;
}

std::optional<Code> readCode(const Json::Value& root) {
  const Json::Value* g = webreply::objectMember(root, "getcode");
  if (!g) return std::nullopt;
  std::optional<std::string> code = webreply::textMember(*g, "code");
  if (!code || code->empty() || code->size() > kMaxCodeBytes) return std::nullopt;
  Code c;
  c.code = *code;
  c.url = bounded(webreply::textMember(*g, "url"), kMaxUrlBytes);
  c.title = bounded(webreply::textMember(*g, "title"), kMaxTitleBytes);
  return c;
}

Answer readAnswer(const Json::Value& root) {
  Answer a;
  const Json::Value* r = webreply::objectMember(root, "result");
  if (!r) return a;
  a.hasResult = true;
  a.stats = webreply::textMember(*r, "stats");
  if (a.stats && a.stats->size() > 256) a.stats = a.stats->substr(0, 256);
  a.score = webreply::balanceMember(*r, "score");
  a.hfd = webreply::balanceMember(*r, "hfd");
  return a;
}

ShareGain decideShareSuccess(const Answer& a, int32_t userGold, int32_t userCoupons) {
  ShareGain g;
  if (a.score) {
    // Widened before subtracting, so extreme 32-bit balances cannot overflow.
    g.gain = static_cast<int64_t>(*a.score) - userGold;
    g.openBox = g.gain > 0;
  }
  const bool moreCoupons = a.hfd && *a.hfd > userCoupons;
  // With neither figure higher, nothing is set, so a lower balance in the reply is ignored. If one
  // is higher, both written figures are taken: with 1000 gold and 50 coupons, a reply of 1500 and
  // 40 gives gain 500 and coupons 40.
  if (!g.openBox && !moreCoupons) return g;
  // Only what was really written changes: a missing figure keeps the user's own.
  g.gold = a.score;
  g.coupons = a.hfd;
  g.refresh = g.gold || g.coupons;
  return g;
}

int textWidthEstimate(const std::string& utf8, int fontSize) {
  size_t chars = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++chars;
  const size_t bytes = utf8.size();
  // A three-byte character has two bytes beyond its first, hence the halving. Two ASCII letters
  // and one such character make 3 chars in 5 bytes: 1 wide, 2 narrow, so 40 at font size 20.
  const size_t wide = bytes > chars ? (bytes - chars) / 2 : 0;
  const size_t narrow = chars > wide ? chars - wide : 0;
  return static_cast<int>(wide * fontSize + narrow * fontSize / 2);
}

}  // namespace sharereply
