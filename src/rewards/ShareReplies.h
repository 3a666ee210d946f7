// Readers of the share service's replies: the friends list, the share code and the balance
// answers of a reported share, a redeemed code and a collected friend. Pure: the dialog and
// the fuzz target feed them the parsed reply object.
#pragma once
#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One friend row.
struct haveReceivedItemData {
  std::string content;
  std::string username;
  int flag = 0;  // 0 reward waiting, 1 collected, other values text only
  int addscore = 0;
  int sid = 0;
};

namespace sharereply {

// Rows read at most from one reply.
constexpr size_t kMaxFriendRows = 200;
// Longest share code, link and title kept.
constexpr size_t kMaxCodeBytes = 32;
constexpr size_t kMaxUrlBytes = 512;
constexpr size_t kMaxTitleBytes = 128;

struct Friends {
  std::optional<std::string> counter;  // "config"."data"
  std::vector<haveReceivedItemData> rows;
  std::optional<std::string> info1, info2;
};
// "user1", "user2", ... up to the first member that is missing, not an object or empty. A row
// whose sid is not a number cannot be collected: it reads as text only (flag 2).
Friends readFriends(const Json::Value& root);

struct Code {
  std::string code, url, title;
};
// "getcode" with a code of 1 to kMaxCodeBytes bytes; nullopt otherwise.
std::optional<Code> readCode(const Json::Value& root);

// "result" {"stats", "score", "hfd"}: each balance only when written as a valid number.
struct Answer {
  bool hasResult = false;
  std::optional<std::string> stats;
  std::optional<int32_t> score, hfd;
};
Answer readAnswer(const Json::Value& root);

// What a reported share does to the user's figures.
struct ShareGain {
  bool openBox = false;  // the first-share box, with `gain`
  int64_t gain = 0;
  std::optional<int32_t> gold, coupons;  // the values to set; none: unchanged
  bool refresh = false;                  // post the score refresh
};
ShareGain decideShareSuccess(const Answer& a, int32_t userGold, int32_t userCoupons);

// The width estimate of a friend's text: wide characters (three or more UTF-8 bytes) at the
// font size, the others at half of it.
int textWidthEstimate(const std::string& utf8, int fontSize);
// Whether a row's text scrolls inside a clip of width w.
inline bool textScrolls(const std::string& utf8, int fontSize, int w) { return textWidthEstimate(utf8, fontSize) > w; }

}  // namespace sharereply
