/*
 * Turns the draw and claim replies into plain structs and decides whether a gold draw may run. The
 * byte versions parse first and hand over to the versions taking a parsed reply, which read
 * members through the small helpers at the top. The parsed and readable fields tell a filled
 * result from one left at its defaults. goldDrawRefusal then judges a draw reply, and
 * applyClaimBalances writes a claim's balances into the user data.
 */
#include "rewards/DrawReplyReader.h"

#include <cstdio>

#include "core/GlobalUserData.h"
#include "platform/engine/Log.h"

namespace drawreply {

namespace {

using webreply::numberMember;
using webreply::objectMember;
using webreply::textMember;

// A figure the screens show or compare; absent or no number is 0, logged.
int figure(const Json::Value& parent, const char* key, const char* where) {
  // An absent member gives 0 silently; only one that is there but unreadable reaches the log line.
  if (!parent.isObject() || !parent.isMember(key)) return 0;
  // The limits passed are those of a 32 bit int, which is what lets the result be narrowed at the
  // end.
  std::optional<int64_t> v = numberMember(parent, key, INT32_MIN, INT32_MAX);
  if (!v) {
    zge::log("draw reply: %s.%s is no number; read as 0", where, key);
    return 0;
  }
  return static_cast<int>(*v);
}

std::string text(const Json::Value& parent, const char* key) {
  std::optional<std::string> t = textMember(parent, key);
  return t ? *t : std::string();
}

// "info1".."infoN" with N the member count, texts only.
std::vector<std::string> lines(const Json::Value& root, const char* key) {
  std::vector<std::string> out;
  const Json::Value* list = objectMember(root, key);
  if (!list) return out;
  const size_t n = list->size();
  // The cap of 200 bounds the work on a huge list. An entry without a readable text is skipped, so
  // when info2 is unreadable info3 becomes the second line.
  for (size_t k = 1; k <= n && k <= 200; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "info%zu", k);
    if (std::optional<std::string> t = textMember(*list, name)) out.push_back(*t);
  }
  return out;
}

CzInfo czinfo(const Json::Value& root, const char* key) {
  CzInfo c;
  const Json::Value* o = objectMember(root, key);
  if (!o) return c;
  c.hfd = figure(*o, "hfd", key);
  c.score = figure(*o, "score", key);
  c.info1 = text(*o, "info1");
  c.info2 = text(*o, "info2");
  c.tcname = text(*o, "tcname");
  return c;
}

}  // namespace

int DrawReply::prizeCount() const {
  int n = 0;
  for (const luckDrawCardData& c : cards) n += c.flag == 1;
  return n;
}

int DrawReply::firstPrize() const {
  for (int i = 0; i < 8; ++i)
    if (cards[i].flag == 1) return i;
  return -1;
}

DrawReply readDrawReply(const webreply::Reply& reply, int type) {
  DrawReply r;
  if (!reply.ok()) return r;
  const Json::Value& root = reply.root;
  r.parsed = true;
  if (const Json::Value* add = objectMember(root, "adddata")) {
    r.addScore = figure(*add, "addscore", "adddata");
    r.addHfd = figure(*add, "addhfd", "adddata");
  }
  if (const Json::Value* cfg = objectMember(root, "config")) {
    // Presence is tested first so that an absent member keeps the default of 3, where figure alone
    // would turn it into 0.
    if (cfg->isMember("gifttimes")) r.giftTimes = figure(*cfg, "gifttimes", "config");
    if (cfg->isMember("giftscore")) {
      // The range starts below 0 so that goldDrawRefusal can tell a negative price from a missing
      // one.
      r.giftScore = numberMember(*cfg, "giftscore", -1, INT32_MAX);
      if (!r.giftScore) zge::log("draw reply: config.giftscore is no price");
    }
    if (type == 1) {
      r.vipAdd = text(*cfg, "VIP_add");
      r.ageAdd = text(*cfg, "age_add");
      r.loginTimes = figure(*cfg, "logintimes", "config");
      for (int k = 0; k < 3; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "rule%d", k + 1);
        r.rule[k] = text(*cfg, key);
        std::snprintf(key, sizeof key, "ruledays%d", k + 1);
        r.ruleDays[k] = figure(*cfg, key, "config");
      }
    } else if (type == 2) {
      r.gamesPerDraw = figure(*cfg, "rule", "config");
    }
  }
  r.list1 = lines(root, "list1");
  r.list2 = lines(root, "list2");
  r.czinfo = czinfo(root, "czinfo");
  r.czinfo1 = czinfo(root, "czinfo1");
  for (int k = 0; k < 8; ++k) {
    char key[8];
    std::snprintf(key, sizeof key, "card%d", k + 1);
    const Json::Value* c = objectMember(root, key);
    if (!c) continue;
    luckDrawCardData& d = r.cards[k];
    d.type = figure(*c, "type", key);
    // The amount sits under a different key for each type; with any other type the value stays 0.
    if (d.type == 1) d.value = figure(*c, "score", key);
    if (d.type == 2) d.value = figure(*c, "hfd", key);
    d.flag = figure(*c, "flag", key);
    // This has to follow the read of flag, which would otherwise set it again. An unreadable id
    // clears the flag, so prizeCount passes over the card. An absent id leaves the flag alone and
    // id at 0, and goldDrawRefusal catches that case when the card is the prize.
    if (c->isMember("id")) {
      std::optional<int64_t> id = numberMember(*c, "id", 0, INT64_MAX);
      if (id) {
        d.id = *id;
      } else {
        // A prize nobody can claim is no prize.
        zge::log("draw reply: %s.id is no id; the card is no prize", key);
        d.flag = 0;
      }
    }
  }
  return r;
}

DrawReply readDrawReplyBytes(const std::string& gb2312, int type) {
  return readDrawReply(webreply::parseReply(gb2312, "getgiftbyuid1"), type);
}

int swapIndexForTime(int64_t seconds) {
  const int64_t d = seconds % 8;
  // The remainder takes the sign of seconds: 13 gives 5 directly, while -3 gives -3 and is lifted
  // to 5.
  return static_cast<int>(d < 0 ? d + 8 : d);
}

void placePrize(std::array<luckDrawCardData, 8>& cards, int d) {
  // A position outside the eight cards leaves them as they are; 7 is allowed and changes nothing.
  if (d < 0 || d > 7) return;
  std::swap(cards[d], cards[7]);
}

int milestoneDays(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
  int v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Ends the loop before v * 10 can overflow: the largest v that still grows is 100000, so the
    // result never exceeds 1000009.
    if (v > 100000) break;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

ClaimAnswer readClaimAnswer(const webreply::Reply& reply) {
  ClaimAnswer a;
  if (!reply.ok()) return a;
  const Json::Value* result = objectMember(reply.root, "result");
  if (!result) {
    zge::log("claim answer without a result object");
    return a;
  }
  std::optional<std::string> stats = textMember(*result, "stats");
  if (!stats) {
    zge::log("claim answer without a stats text");
    return a;
  }
  // Set only once stats is known, so ok() is false after either early return. A refusal is
  // readable too, with its text in stats, and a missing balance does not change that.
  a.readable = true;
  a.stats = *stats;
  a.gold = webreply::balanceMember(*result, "score");
  a.coupons = webreply::balanceMember(*result, "hfd");
  return a;
}

ClaimAnswer readClaimAnswerBytes(const std::string& gb2312) {
  return readClaimAnswer(webreply::parseReply(gb2312, "updategift"));
}

// The balances are handled apart: an answer with gold 500 and no coupons sets the gold, keeps the
// coupons and returns false.
bool applyClaimBalances(tagGlobalUserData& user, const ClaimAnswer& answer) {
  if (answer.gold)
    user.lGold = *answer.gold;
  else
    zge::log("claim answer without a gold balance; gold kept");
  if (answer.coupons)
    user.lCoupons = *answer.coupons;
  else
    zge::log("claim answer without a coupon balance; coupons kept");
  return answer.gold && answer.coupons;
}

std::string goldDrawRefusal(const DrawReply& reply) {
  if (!reply.parsed) return "the reply did not parse";
  if (!reply.giftScore) return "no price";
  if (*reply.giftScore < 0) return "a price below 0";
  if (reply.prizeCount() != 1) return reply.prizeCount() == 0 ? "no prize card" : "more than one prize card";
  // Exactly one prize is established by now, so firstPrize cannot return -1 and p is a valid
  // index.
  const int p = reply.firstPrize();
  if (reply.cards[p].id <= 0) return "a prize without an id";
  return {};
}

}  // namespace drawreply
