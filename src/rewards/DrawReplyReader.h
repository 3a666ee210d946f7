// Readers of the card draws' replies ("getgiftbyuid1": the login, rounds and gold draws) and of
// the claim answer ("updategift"), pure: bytes or a parsed reply in, figures out.
//
// The server decides every prize; what is read here only says where the prize lies and what the
// balances became, so nothing missing may turn into a figure. A card starts all zero on every
// read (an old card never survives a reload), a card figure that is absent or no number reads as
// 0 with a log line, and a claim balance is set only from a present, written, non-negative number.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ReplyReader.h"

struct tagGlobalUserData;

// One card as the server sends it: type 1 gold, 2 coupons; flag 1 marks the prize; id the claim's.
struct luckDrawCardData {
  int type = 0;
  int value = 0;
  int flag = 0;
  int64_t id = 0;
};

namespace drawreply {

struct CzInfo {
  int hfd = 0, score = 0;
  std::string info1, info2, tcname;
};

struct DrawReply {
  bool parsed = false;
  // Draw figures (login and rounds kinds).
  int giftTimes = 3;
  int addScore = 0, addHfd = 0;
  std::string vipAdd, ageAdd;
  int loginTimes = 0;
  std::string rule[3];  // the login milestones' texts
  int ruleDays[3] = {0, 0, 0};
  int gamesPerDraw = 0;  // the rounds kind's "rule"
  // The gold draw's price; nullopt when absent or no number.
  std::optional<int64_t> giftScore;
  std::vector<std::string> list1, list2;
  CzInfo czinfo, czinfo1;
  std::array<luckDrawCardData, 8> cards{};
  // How many cards carry flag 1, and the first of them (-1 for none).
  int prizeCount() const;
  int firstPrize() const;
};

// Kinds of the request's type: 1 login, 2 rounds, 3 gold.
DrawReply readDrawReply(const webreply::Reply& reply, int type);
DrawReply readDrawReplyBytes(const std::string& gb2312, int type);

// The eight records after the prize is placed: entries d = (seconds mod 8) and 7 swap.
int swapIndexForTime(int64_t seconds);
void placePrize(std::array<luckDrawCardData, 8>& cards, int d);

// A login milestone's days: the first decimal number in its text ("10天" is 10, "连续登录3天"
// is 3); 0 when it has none.
int milestoneDays(const std::string& text);

struct ClaimAnswer {
  bool readable = false;  // an object with a "result" object and a text "stats"
  std::string stats;      // the server's word: "ok" or an error text
  std::optional<int32_t> gold, coupons;
  bool ok() const { return readable && stats == "ok"; }
};
ClaimAnswer readClaimAnswer(const webreply::Reply& reply);
ClaimAnswer readClaimAnswerBytes(const std::string& gb2312);

// Sets each balance that the answer carries; a missing one is kept and logged. True when both
// were set.
bool applyClaimBalances(tagGlobalUserData& user, const ClaimAnswer& answer);

// The gold draw's gate on a reply: parsed, exactly one flag-1 card with an id, a price of 0 or
// more. The reason it fails, or empty when the draw may run.
std::string goldDrawRefusal(const DrawReply& reply);

}  // namespace drawreply
