// Readers of the operator's web replies as the screens use them: the download cache file of the
// request (at most 10240 bytes), GB2312 converted to UTF-8, JSON whose values are all strings,
// and numbers written as decimal text.
//
// Everything read here came from a server, so every step checks its shape: a file over the limit,
// a byte that is not part of a GB2312 character, text that is not JSON or a top level that is not
// an object makes the whole reply unreadable (with a log line naming the file, never the query);
// a member that is absent or of the wrong kind reads as missing. Missing is never 0: a balance is
// only ever set from a value that was really there.
//
// Numbers: decimal digits only, an optional '-' where negative values are allowed, no blanks or
// '+', within the caller's range; anything else is missing. An empty text is 0, as the services
// send it for "none" (prices, counts, rewards, flags). Where that meets the rule above: a value
// that replaces a balance (the user's gold or coupons after a claim, a share or a redeem) must be
// a written number; an empty text there is missing too, since "" is no balance the server can
// have meant.
#pragma once
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct tagGlobalUserData;

namespace webreply {

constexpr size_t kMaxReplyBytes = 10240;

enum class ReplyError { None, NoFile, Empty, TooLarge, NotGb2312, NotJson, NotObject };
const char* errorName(ReplyError e);

struct Reply {
  ReplyError error = ReplyError::NoFile;
  Json::Value root;  // an object when error is None, else null
  bool ok() const { return error == ReplyError::None; }
};

// The cached reply of a request (cachePathForUrl) or of a stem (cachePathForStem).
Reply readCachedReply(const std::string& url);
Reply readCachedReplyForStem(const std::string& stem);
// The same checks on bytes in memory; `what` names the reply in the log.
Reply parseReply(const std::string& gb2312, const std::string& what = "reply");

// GB2312 to UTF-8, refusing any byte that is not part of a GB2312 character (a NUL included):
// nullopt then. Uses the engine's table-driven converter.
std::optional<std::string> strictGbToUtf8(const std::string& gb2312);

// How an empty text reads in a number member.
enum class EmptyText { IsZero, IsMissing };

// The decimal reader: the whole text a number within [min, max]; an empty text is 0 when 0 lies
// in the range and empty is allowed.
std::optional<int64_t> parseDecimal(const std::string& text, int64_t min, int64_t max,
                                    EmptyText empty = EmptyText::IsZero);

// Members, by kind; null / nullopt when parent is no object, the member is absent or it is of
// another kind (a JSON number where a text belongs is of another kind).
const Json::Value* objectMember(const Json::Value& parent, const char* key);
std::optional<std::string> textMember(const Json::Value& parent, const char* key);
std::optional<int64_t> numberMember(const Json::Value& parent, const char* key, int64_t min, int64_t max,
                                    EmptyText empty = EmptyText::IsZero);
std::optional<int32_t> intMember(const Json::Value& parent, const char* key, int32_t min = INT32_MIN,
                                 int32_t max = INT32_MAX);
// An unsigned figure (amount, id, count): "-5" is missing.
std::optional<uint32_t> unsignedMember(const Json::Value& parent, const char* key, uint32_t max = UINT32_MAX);
// A balance (gold, coupons): 0 to INT32_MAX, written out.
std::optional<int32_t> balanceMember(const Json::Value& parent, const char* key);

// A reply that is one bare decimal number (the share-reward count), ASCII blanks around it
// allowed; nullopt when unreadable.
std::optional<int64_t> readCachedNumber(const std::string& url, int64_t min, int64_t max);

// The balances of an answer object ({"score": gold, "hfd": coupons}) into the user, both or none:
// when either is missing the answer is logged as bad and the user keeps both values. True when
// they were set.
bool applyBalances(tagGlobalUserData& user, const Json::Value& answer);

}  // namespace webreply
