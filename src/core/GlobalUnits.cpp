/*
 * Keeps the state shared through g_GlobalUnits, such as the user record, game list, online counts
 * and level thresholds, and works out small rules from packed words. Its HTTP requests build their
 * address with serviceUrl(), and the reply handlers convert the body into a fixed buffer before
 * storing or judging it. The notice and task texts are cached behind loaded flags, so asking again
 * only posts the notification. Online counts must first be summed with setGameOnlineCount() and
 * then finished with one call of setGameOnlineCountfinish().
 */
#include "core/GlobalUnits.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/HttpUrl.h"
#include "core/MD5Encrypt.h"
#include "core/UtfConvert.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "platform/java/JavaPart.h"

int iSDKConfigType = 1;
int iAccountsType = 0;
int iSDKPayMoney = 0;
int iWeiXinConfigType = 0;
int iLevelNonGive = 0;
std::string sSDKName = "0";
std::string sSDKPayName = "0";
std::string sActivityVersionName = "1";

const char* const kOperatorHostKey = "ZV_OPERATOR_HOST";
const char* const kPayHostKey = "ZV_PAY_HOST";
const char* const kSmsSignWordKey = "ZV_SMS_SIGN_WORD";
const char* const kMobileWebHostKey = "ZV_MOBILE_WEB_HOST";
const char* const kWebHostKey = "ZV_WEB_HOST";
const char* const kServicePhoneKey = "ZV_KEFU_PHONE";

namespace {
const char kDefaultHost[] = "http://127.0.0.1:8080";
// The operator's notification service checks the same word.
const char kDefaultSmsSignWord[] = "zvsms";
const char kDefaultServicePhone[] = "400-680-1370";

void post(const char* name) { zge::NotificationCenter::getInstance()->postNotification(name); }

// A GB2312 reply cut to `maxIn` bytes, converted into a terminated UTF-8 text of `outSize`.
void replyToUtf8(const std::string& body, size_t maxIn, char* out, int outSize) {
  // The input is limited apart from the output because a two-byte GB2312 character usually takes
  // three bytes in UTF-8, so the result can be longer than the body.
  const int inLen = static_cast<int>(body.size() < maxIn ? body.size() : maxIn);
  utf::utf_gb_convert("gb2312", "utf-8", out, outSize, body.data(), inLen);
}

// Online counts come from the server list: sums and the display factor stay in range.
int32_t saturated(int64_t v) {
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Up to the text's end, at most the field less its NUL, the rest zeroed.
void copyText(char* field, size_t n, const char* text) {
  if (n == 0) return;
  std::memset(field, 0, n);
  if (!text) return;
  // The search stops after n - 1 bytes, so a long source is not read beyond what fits. With n = 4,
  // "abcdef" is stored as "abc", and the zeroed last byte ends it.
  const void* nul = std::memchr(text, 0, n - 1);
  const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : n - 1;
  std::memcpy(field, text, len);
}
}  // namespace

int CGlobalUnits::Global_GameKind = 370;
int CGlobalUnits::m_smsCallback = 0;
int CGlobalUnits::m_smsDwUserID = 0;
std::string CGlobalUnits::sLanguage;
std::function<bool()> CGlobalUnits::s_loginScreenUp;

CGlobalUnits g_GlobalUnits;

// ---- pure rules ----

int32_t featureWordHalf(int32_t word, bool firstEntryOfDay) {
  // Shifting the unsigned form keeps a set top bit from spreading into the upper half. For
  // 0x00030005 the first entry of the day gets 5 and later ones get 3.
  const uint32_t w = static_cast<uint32_t>(word);
  return static_cast<int32_t>(firstEntryOfDay ? (w & 0xFFFFu) : (w >> 16));
}

// The age sits in bits 12 to 15, so it ranges from 0 to 15; 0x3000 gives 3.
int featureGoldDrawMinAge(int32_t word) { return static_cast<int>((static_cast<uint32_t>(word) >> 12) & 0xF); }

// Each of the low three bytes holds the rounds for one band of levels: for 0x030201, levels up to
// 2 get 1, levels 3 and 4 get 2, and higher ones get 3.
int drawRoundsForLevel(int32_t word, int level) {
  const uint32_t w = static_cast<uint32_t>(word);
  if (level <= 2) return static_cast<int>(w & 0xFF);
  if (level <= 4) return static_cast<int>((w >> 8) & 0xFF);
  return static_cast<int>((w >> 16) & 0xFF);
}

int levelByScore(const int32_t thresholds[7], int gold) {
  if (!thresholds) return 0;
  // The scan runs from the top, so the highest level reached wins; thresholds[i - 1] is the entry
  // score of level i. If level 2 needs 500 and level 3 needs 1000, 750 gold gives level 2. Gold
  // below every threshold gives 0.
  for (int i = 7; i >= 1; --i)
    if (thresholds[i - 1] <= gold) return i;
  return 0;
}

float epPercent(const int32_t thresholds[7], int gold) {
  // Until the server sends the thresholds they are all 0: no bar rather than a division by 0.
  if (!thresholds || thresholds[6] <= 0) return 0.0f;
  const int level = levelByScore(thresholds, gold);
  if (level >= 7) return 100.0f;  // no next threshold: a full bar
  // Indexed by the current level, the zero-based array yields the score of the level above. The
  // bar shows total gold against that score, not progress since the current level: 750 gold with
  // 1000 needed next gives 75, even if this level began at 500.
  const int32_t next = thresholds[level];
  if (next <= 0) return 0.0f;
  return 100.0f * static_cast<float>(gold) / static_cast<float>(next);
}

// ---- CGlobalUnits ----

CGlobalUnits::CGlobalUnits() = default;

// The user record, match servers, rules and rankings are held by raw pointer and owned here, so
// whoever adds one must not delete it.
CGlobalUnits::~CGlobalUnits() {
  delete m_pUserData;
  m_pUserData = nullptr;
  for (auto* p : m_matchServers) delete p;
  for (auto* p : m_matchRules) delete p;
  for (auto& entry : m_matchRankings)
    for (auto* p : entry.second) delete p;
}

void CGlobalUnits::setGolbalUserData(tagGlobalUserData* user) {
  // Takes ownership of user and frees the previous record. Passing the same pointer again must do
  // nothing, or the record just kept would be deleted; null clears the user.
  if (user == m_pUserData) return;
  delete m_pUserData;
  m_pUserData = user;
}

// Copies the connected kind and server into the user's lock fields, so both must be set before
// this call; unNockMeStatus() puts the fields back to 0.
void CGlobalUnits::nockMeStatus() {
  if (!m_pUserData) return;
  m_pUserData->dwLockKindID = m_dwConnectedKindID;
  m_pUserData->dwLockServerID = m_dwConnectedServerID;
}

void CGlobalUnits::unNockMeStatus() {
  zge::log("玩家状态解锁");
  if (!m_pUserData) return;
  m_pUserData->dwLockKindID = 0;
  m_pUserData->dwLockServerID = 0;
}

void CGlobalUnits::addGameConfig(const tagConfigObj& config) {
  zge::log("游戏ID = %ld", static_cast<long>(config.id));
  zge::log("游戏名 = %s", config.name);
  zge::log("游戏公告 = %s", config.notice);
  zge::log("游戏版本 = %s", config.version);
  zge::log("图标下载地址 = %s", config.iconUrl);
  zge::log("图标版本号 = %ld", static_cast<long>(config.iconVersion));
  zge::log("游戏状态 = %ld", static_cast<long>(config.state));
  zge::log("游戏类名称 = %s", config.className);
  zge::log("下载地址 = %s", config.downloadUrl);
  zge::log("友盟更新 = %ld", static_cast<long>(config.analyticsUpdate));
  zge::log("强制自己更新 = %ld", static_cast<long>(config.forceUpdate));
  // The icon update is requested before the state is looked at, so it also happens for a game that
  // the switch below leaves out of the list.
  if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->updateIcon(config.iconVersion, config.id, config.iconUrl);

  // The state is changed on a copy, as the caller's config is const. The own game always goes to
  // the front, and its state 0 is stored as 1.
  tagConfigObj entry(config);
  if (entry.id == Global_GameKind) {
    if (entry.state == 0) entry.state = 1;
    m_gameConfigs.insert(m_gameConfigs.begin(), entry);
    return;
  }
  switch (entry.state) {
    case 0:
      m_gameConfigs.push_back(entry);
      break;
    case 1: {
      // Behind the own game; an empty list has no second position.
      const size_t at = m_gameConfigs.empty() ? 0 : 1;
      m_gameConfigs.insert(m_gameConfigs.begin() + static_cast<long>(at), entry);
      break;
    }
    case 2: {
      // State 2 goes behind the run of state 1 entries that follows the first position. After the
      // own game, adding A and B with state 1 and then C with state 2 gives own, B, A, C, since
      // each new state 1 entry is put at position 1.
      size_t at = 1;
      while (at < m_gameConfigs.size() && m_gameConfigs[at].state == 1) ++at;
      // With an empty list the starting position 1 lies past the end and is brought back to 0.
      if (at > m_gameConfigs.size()) at = m_gameConfigs.size();
      m_gameConfigs.insert(m_gameConfigs.begin() + static_cast<long>(at), entry);
      break;
    }
    default:
      break;
  }
}

// Returns a copy, so changing it does not touch the list. An unknown id gives a
// default-constructed entry, and of duplicates the one nearest the front is found.
tagConfigObj CGlobalUnits::getGameConfig(int id) const {
  for (const tagConfigObj& c : m_gameConfigs)
    if (c.id == id) return c;
  return tagConfigObj();
}

void CGlobalUnits::addRechargeConfig(const tagRechargeConfigObj& config) {
  zge::log("排序序号 = %ld", static_cast<long>(config.sortNumber));
  zge::log("充值钱数 = %ld", static_cast<long>(config.rechargeMoney));
  zge::log("充值金币 = %ld", static_cast<long>(config.rechargeGold));
  zge::log("附加金币 = %ld", static_cast<long>(config.extraGold));
  zge::log("附加礼券 = %ld", static_cast<long>(config.extraCoupons));
  zge::log("充值说明 = %s", config.description);
  m_rechargeConfigs.push_back(config);
}

void CGlobalUnits::setGameOnlineCount(int kind, int count) {
  for (tagGlobalGameOlineCount& c : m_onlineCounts) {
    if (c.kind == kind) {
      // Adds to the kind's figure instead of replacing it, so 300 followed by 200 gives 500. The
      // sum is made in 64 bits and then limited, which avoids signed overflow.
      c.count = saturated(static_cast<int64_t>(c.count) + count);
      return;
    }
  }
  // A new kind with count 0 gets no entry, so the finishing step does not pad it and it still
  // reads as 0.
  if (count != 0) m_onlineCounts.push_back(tagGlobalGameOlineCount{kind, count});
}

void CGlobalUnits::setGameOnlineCountfinish() {
  // The lobby shows padded figures.
  for (tagGlobalGameOlineCount& c : m_onlineCounts) {
    // A sum up to 999 is replaced by a random figure based on 500, and then every figure is
    // multiplied by 5: 1200 becomes 6000. A second call would multiply again and give 30000, so
    // this runs once per set of sums.
    if (c.count <= 999) c.count = 500 + static_cast<int32_t>(zge::Random::next() % 500);
    c.count = saturated(static_cast<int64_t>(c.count) * 5);
  }
}

int CGlobalUnits::getGameOnlineCount(int kind) const {
  for (const tagGlobalGameOlineCount& c : m_onlineCounts)
    if (c.kind == kind) return c.count;
  return 0;
}

void CGlobalUnits::setLevelThresholds(const int32_t thresholds[7]) {
  // The size is taken from the member because an array parameter is really a pointer, whose sizeof
  // would be too small. Null leaves the current thresholds in place.
  if (thresholds) std::memcpy(m_lLevelScore, thresholds, sizeof m_lLevelScore);
}

std::string servicePhone() {
  return zge::UserDefault::getInstance()->getStringForKey(kServicePhoneKey, kDefaultServicePhone);
}

// ---- HTTP ----

std::string CGlobalUnits::serviceUrl(const char* hostKey, const std::string& pathAndQuery) {
  std::string host = zge::UserDefault::getInstance()->getStringForKey(hostKey, kDefaultHost);
  while (!host.empty() && host.back() == '/') host.pop_back();
  // Trailing slashes of the host are gone by now and none is put back, so pathAndQuery has to
  // start with '/'.
  return zvhttp::localProxyUrl(host + pathAndQuery, iSocketPort);
}

void CGlobalUnits::requestGonggao() {
  if (m_bGonggaoLoaded) {
    post("MSG_UI_ROOM_HTTP_GONGGAO");
    return;
  }
  char path[128];
  std::snprintf(path, sizeof path, "/note/plaza.asp?userid=%lu&gameid=%d",
                static_cast<unsigned long>(m_pUserData ? m_pUserData->dwUserID : 0), Global_GameKind);
  // The callback holds a bare this, so the object must outlive the request. Without a user record
  // the query carries userid=0.
  zge::HttpClient::getInstance()->get(serviceUrl(kPayHostKey, path), "TISHI",
                                      [this](const zge::HttpResponse& r) { onHttpRequestGonggaoFinish(r); });
}

void CGlobalUnits::onHttpRequestGonggaoFinish(const zge::HttpResponse& response) {
  // The flag is raised again only after a usable text is stored. A failed reply, or one of at most
  // 4 bytes, posts nothing and leaves the next request free to go out again.
  m_bGonggaoLoaded = false;
  if (!response.succeed || response.body.size() <= 4) return;
  char text[256] = {};
  replyToUtf8(response.body, 255, text, sizeof text);
  zge::log("公告：%s", text);
  // Copies the whole field, not just the text, so the buffer must be at least as large as
  // m_szGonggao; its zero fill clears what an older, longer notice left.
  std::memcpy(m_szGonggao, text, sizeof m_szGonggao);
  m_bGonggaoLoaded = true;
  post("MSG_UI_ROOM_HTTP_GONGGAO");
}

void CGlobalUnits::checkTaskTishiFromHttp() {
  if (m_bTaskTishiLoaded) {
    post("MSG_UI_ROOM_HTTP_HUODONG");
    return;
  }
  char path[128];
  std::snprintf(path, sizeof path, "/note/login.asp?userid=%lu&gameid=%d",
                static_cast<unsigned long>(m_pUserData ? m_pUserData->dwUserID : 0), Global_GameKind);
  zge::HttpClient::getInstance()->get(serviceUrl(kPayHostKey, path), "RECHARGE",
                                      [this](const zge::HttpResponse& r) { onHttpRequestCompleted(r); });
}

void CGlobalUnits::onHttpRequestCompleted(const zge::HttpResponse& response) {
  m_bTaskTishiLoaded = false;
  if (!response.succeed) return;
  // A reply of one or two bytes, or none, is an answer without texts: it posts a different
  // notification and leaves the flag down, so the next check asks the server again.
  if (response.body.size() <= 2) {
    post("MSG_UI_ROMM_TANKUANG_PROGRESS");
    return;
  }
  char text[256] = {};
  replyToUtf8(response.body, 255, text, sizeof text);
  const char* bar = std::strchr(text, '|');
  // Only the first bar splits the text: "a|b|c" is stored as "a" and "b|c". Without a bar the
  // second field is emptied, so no text from an earlier reply remains there.
  if (bar) {
    std::string before(text, static_cast<size_t>(bar - text));
    copyText(m_szTaskTishiA, sizeof m_szTaskTishiA, before.c_str());
    copyText(m_szTaskTishiB, sizeof m_szTaskTishiB, bar + 1);
  } else {
    copyText(m_szTaskTishiA, sizeof m_szTaskTishiA, text);
    copyText(m_szTaskTishiB, sizeof m_szTaskTishiB, "");
  }
  m_bTaskTishiLoaded = true;
  post("MSG_UI_ROOM_HTTP_HUODONG");
}

void CGlobalUnits::yidongSMSFinishFromHttp() {
  // Both ids must have been set beforehand. They are not cleared here, so another call sends the
  // notice again.
  if (m_smsDwUserID == 0 || m_smsCallback == 0) return;
  const std::string word = zge::UserDefault::getInstance()->getStringForKey(kSmsSignWordKey, kDefaultSmsSignWord);
  // Both are 32-bit unsigned on the wire (the order code is read as such for 4/469 too), so
  // they are written as unsigned decimals.
  const unsigned userId = static_cast<uint32_t>(m_smsDwUserID), order = static_cast<uint32_t>(m_smsCallback);
  char signed_[64];
  // The signed text is the two numbers and the word with nothing between them: user 12 and order
  // 345 give "12345" plus the word. A field holding -1 is written as 4294967295, and two such
  // numbers take 20 characters, well within the buffer.
  std::snprintf(signed_, sizeof signed_, "%u%u", userId, order);
  const std::string sign = md5Hex(std::string(signed_) + word);
  char path[128];
  std::snprintf(path, sizeof path, "/cmcnotify/notify.asp?orderid=%u&sign=%s", order, sign.c_str());
  const std::string url = serviceUrl(kOperatorHostKey, path);
  // The signature stays out of the log.
  const size_t q = url.find("&sign=");
  zge::log("sms url:%s...", (q == std::string::npos ? url : url.substr(0, q)).c_str());
  zge::HttpClient::getInstance()->get(url, "YIDONGSMS",
                                      [this](const zge::HttpResponse& r) { onHttpRequestSMSCompleted(r); });
}

void CGlobalUnits::onHttpRequestSMSCompleted(const zge::HttpResponse& response) {
  // A failed or empty reply ends here without a result for the Java side, so only an answer with
  // text reports success or failure.
  if (!response.succeed || response.body.empty()) return;
  char text[256] = {};
  replyToUtf8(response.body, 255, text, sizeof text);
  zge::log("sms recharge result:%s...", text);
  // The whole converted text must equal "OK"; a trailing line break already makes it an error.
  const bool ok = std::strcmp(text, "OK") == 0;
  if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->yiDongSMSResultOK(ok ? 1 : 0);
  zge::log(ok ? "the sms recharge result ok" : "the sms recharge result error");
}

// ---- strings ----

bool CGlobalUnits::string_find(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void CGlobalUnits::string_replace(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text matches at every position, so the loop below would never end.
  if (from.empty()) return;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Continues behind the inserted text, so a replacement that contains the search text is not
    // replaced again: "a" to "aa" turns "ba" into "baa" and stops.
    at += to.size();
  }
}
