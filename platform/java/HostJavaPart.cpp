/*
 * Answers the calls meant for the app's Java side on a machine that has none. A service call goes
 * through record, which refuses methods configured as missing, masks secrets and appends the call
 * to m_calls; the answer then comes from fields that the JSON configuration can set. countCalls
 * and lastCall read that record back. Calls in the other direction go through callNative to one
 * dispatcher shared by the whole process, and sharing, payment and icon updates also act out their
 * results here.
 */
#include "platform/java/HostJavaPart.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

#include <cstdio>
#include <filesystem>
#if defined(ZVJAVA_HAVE_CAIRO)
#include <cairo.h>
#endif

namespace zjava {

// Gives "checkChengNian(1)" for one argument and "startWXLogin()" for none. Arguments are not
// escaped, so a comma inside one looks like a separator.
std::string JavaCall::joined() const {
  std::string s = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += ",";
    s += args[i];
  }
  return s + ")";
}

HostJavaPart::HostJavaPart() = default;

namespace {
// The mutex and the dispatcher are created on first use, so they can be used even while other
// static objects are still being set up.
std::mutex& dispatcherMutex() {
  static std::mutex m;
  return m;
}
HostJavaPart::NativeDispatcher& dispatcher() {
  static HostJavaPart::NativeDispatcher d;
  return d;
}
}  // namespace

void HostJavaPart::setNativeDispatcher(NativeDispatcher d) {
  std::lock_guard<std::mutex> lock(dispatcherMutex());
  dispatcher() = std::move(d);
}

bool HostJavaPart::callNative(const std::string& name, const std::vector<std::string>& args) {
  NativeDispatcher d;
  {
    // Only the copy is made under the lock. The call itself runs outside it, so a dispatcher may
    // call back into callNative or setNativeDispatcher without a deadlock.
    std::lock_guard<std::mutex> lock(dispatcherMutex());
    d = dispatcher();
  }
  // False stands both for no dispatcher set and for one that did not take the call.
  return d ? d(name, args) : false;
}

bool HostJavaPart::loadConfig(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  loadConfigText(ss.str());
  // True means the file could be opened; text that does not parse still gives true and changes
  // nothing.
  return true;
}

// Text that is not a JSON object is ignored as a whole. Otherwise each value is taken only when it
// has the expected type, and a field that is absent or of another type keeps what it had.
void HostJavaPart::loadConfigText(const std::string& json) {
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  Json::Value v;
  std::string err;
  if (!r->parse(json.data(), json.data() + json.size(), &v, &err) || !v.isObject()) return;
  if (v["iconPath"].isString()) m_iconPath = v["iconPath"].asString();
  if (v["emei"].isString()) m_emei = v["emei"].asString();
  if (v["shareCallsBack"].isBool()) m_shareCallsBack = v["shareCallsBack"].asBool();
  if (v["shareResultText"].isString()) m_shareText = v["shareResultText"].asString();
  if (v["vision"].isString()) m_vision = v["vision"].asString();
  if (v["isIpad"].isBool()) m_ipad = v["isIpad"].asBool();
  if (v["yunYingShang"].isInt()) m_yys = v["yunYingShang"].asInt();
  if (v["isUpdateVision"].isInt()) m_updateVision = v["isUpdateVision"].asInt();
  if (v["startOtherApp"].isInt()) m_startOther = v["startOtherApp"].asInt();
  if (v["isEndUpdateIcon"].isInt()) m_endUpdateIcon = v["isEndUpdateIcon"].asInt();
  // Names are added to those already listed, so loading a second configuration cannot make a
  // method present again. The two tables below are merged by key, the later value winning.
  for (auto& m : v["missing"])
    if (m.isString()) m_missing.push_back(m.asString());
  const Json::Value& sc = v["stringConfig"];
  for (auto it = sc.begin(); it != sc.end(); ++it)
    if (it->isString()) m_strings[it.name()] = it->asString();
  const Json::Value& ic = v["intConfig"];
  for (auto it = ic.begin(); it != ic.end(); ++it)
    if (it->isInt()) m_ints[it.name()] = it->asInt();
}

int HostJavaPart::countCalls(const std::string& name) const {
  return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](auto& c) { return c.name == name; }));
}

// Searches from the newest call back. The result points at the entry inside m_calls, not at a
// copy, and is null when no such call was recorded.
const JavaCall* HostJavaPart::lastCall(const std::string& name) const {
  for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

// Every name counts as present unless the configuration lists it as missing.
bool HostJavaPart::hasMethod(const std::string& name) {
  return std::find(m_missing.begin(), m_missing.end(), name) == m_missing.end();
}

namespace {
// Secret values inside recorded texts ("...?uid=1&pwd=abc" or "psd=abc") become "***".
bool isSecretKey(const std::string& key) {
  // Lowered through unsigned char, since tolower is undefined for negative values; "PWD" and "pwd"
  // are then the same key.
  std::string k;
  for (unsigned char c : key) k += static_cast<char>(std::tolower(c));
  return k == "pwd" || k == "psd" || k == "password" || k == "passwd" || k == "pass";
}
bool isKeyChar(unsigned char c) { return std::isalnum(c) || c == '_'; }
}  // namespace

// Walks from one '=' to the next, copying everything but secret values. In "a?uid=1&pwd=abc" the
// first round copies "a?uid=1", the second finds the key "pwd", copies "&pwd=" and writes the
// stars: "a?uid=1&pwd=***".
std::string maskSecrets(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t eq = text.find('=', i);
    if (eq == std::string::npos) break;
    // Steps back over key characters, but not past i, where the previous value ended.
    size_t keyStart = eq;
    while (keyStart > i && isKeyChar(static_cast<unsigned char>(text[keyStart - 1]))) --keyStart;
    out.append(text, i, eq + 1 - i);
    size_t valueEnd = eq + 1;
    while (valueEnd < text.size() && text[valueEnd] != '&' && text[valueEnd] != ';' && text[valueEnd] != ' ' &&
           text[valueEnd] != '#')
      ++valueEnd;
    // An empty value stays empty, so the record still shows that nothing was given.
    if (isSecretKey(text.substr(keyStart, eq - keyStart)) && valueEnd > eq + 1) out += "***";
    else out.append(text, eq + 1, valueEnd - eq - 1);
    i = valueEnd;
  }
  // The tail after the last pair, or the whole text when it holds no '='.
  out.append(text, std::min(i, text.size()), std::string::npos);
  return out;
}

// The arguments come by value, so masking leaves the caller's strings as they were. On false
// nothing is recorded, and callers with a result return a neutral one such as 0 or an empty
// string.
bool HostJavaPart::record(const std::string& name, std::vector<std::string> args) {
  if (!hasMethod(name)) return false;
  for (auto& a : args) a = maskSecrets(a);
  m_calls.push_back({name, std::move(args)});
  return true;
}

namespace {
std::string num(int v) { return std::to_string(v); }
std::string fnum(float v) {
  std::ostringstream s;
  // Default stream format, at most six significant digits: 6.0 becomes "6" and 1234567 becomes
  // "1.23457e+06".
  s << v;
  return s.str();
}
}  // namespace

void HostJavaPart::startSDKPay(int order, int userId, int amount, const std::string& account, int score) {
  record("startSDKPay", {num(order), num(userId), num(amount), account, num(score)});
}
void HostJavaPart::startSDKLogin() { record("startSDKLogin", {}); }
void HostJavaPart::startWXLogin() { record("startWXLogin", {}); }
std::string HostJavaPart::getStringConfig(const std::string& key) {
  // The lookup is recorded even when the key is unknown; a missing method and an unset key both
  // give an empty string.
  if (!record("getStringConfig", {key})) return {};
  auto it = m_strings.find(key);
  return it == m_strings.end() ? std::string() : it->second;
}
int HostJavaPart::getIntConfig(const std::string& key) {
  if (!record("getIntConfig", {key})) return 0;
  auto it = m_ints.find(key);
  return it == m_ints.end() ? 0 : it->second;
}
void HostJavaPart::showFuChuang() { record("showFuChuang", {}); }
void HostJavaPart::closeFuChuang() { record("closeFuChuang", {}); }
void HostJavaPart::systemKeyBack() { record("systemKeyBack", {}); }
void HostJavaPart::switchSDKAccount() { record("switchSDKAccount", {}); }
void HostJavaPart::checkChengNian(int value) { record("checkChengNian", {num(value)}); }
void HostJavaPart::sendUserInfo(const std::string& account, const std::string& nickname) {
  record("sendUserInfo", {account, nickname});
}
int HostJavaPart::startOtherApp(const std::string& className, const std::string& account, const std::string& password) {
  // The password is not kept in the record.
  (void)password;
  // The stars are written here because maskSecrets only recognises key=value pairs and would let a
  // bare password through.
  if (!record("startOtherApp", {className, account, "***"})) return 0;
  return m_startOther;
}
int HostJavaPart::isUpdateVision(const std::string& version) {
  if (!record("isUpdateVision", {version})) return 0;
  return m_updateVision;
}
void HostJavaPart::downLoadApp(const std::string& version, const std::string& url) {
  record("downLoadApp", {version, url});
}
namespace {
// A tile with a text, written through a temporary file and a rename; false when nothing was written.
bool writeTile(const std::string& path, int width, int height, double r, double g, double b, const std::string& text) {
#if defined(ZVJAVA_HAVE_CAIRO)
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 3);
  cairo_rectangle(cr, 2, 2, width - 4, height - 4);
  cairo_stroke(cr);
  cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, height * 0.3);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  // The bearings are the offset from the text origin to its inked box. For a width of 200, a text
  // 80 wide and a bearing of 2, x is 58 and the ink starts at 60, which centres it.
  cairo_move_to(cr, (width - ext.width) / 2 - ext.x_bearing, (height - ext.height) / 2 - ext.y_bearing);
  cairo_show_text(cr, text.c_str());
  cairo_destroy(cr);
  // Beside the target, so the rename stays within one folder and a reader of the path does not
  // meet a half-written picture.
  const std::string tmp = path + ".part";
  const bool ok = cairo_surface_write_to_png(surface, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) std::filesystem::remove(tmp, ec);
  return ok && !ec;
#else
  (void)path, (void)width, (void)height, (void)r, (void)g, (void)b, (void)text;
  return false;
#endif
}
}  // namespace

// Without the operator's picture servers the icon and the name picture are drawn here; the
// address is only recorded.
void HostJavaPart::updateIcon(int iconVersion, int gameId, const std::string& url) {
  if (!record("updateIcon", {num(iconVersion), num(gameId), url})) return;
  // Without a folder there is nowhere to draw to. The path is joined as it stands, so it must end
  // with a separator.
  if (m_iconPath.empty() || gameId < 0) return;
  const std::string id = std::to_string(gameId);
  // The green part varies with the game so that neighbouring icons differ: game 12 gives 12 % 5 =
  // 2 and 0.55, and the range is 0.35 to 0.75. The contents are PNG whatever the file name ends
  // in.
  writeTile(m_iconPath + "icon_" + id + ".hyrnp", 160, 160, 0.15, 0.35 + (gameId % 5) * 0.1, 0.55, id);
  writeTile(m_iconPath + "icon_name_" + id + ".hyrnp", 200, 48, 0.1, 0.1, 0.1, "game " + id);
}
int HostJavaPart::isEndUpdateIcon() {
  if (!record("isEndUpdateIcon", {})) return 0;
  return m_endUpdateIcon;
}
void HostJavaPart::downLoadOtherApp(const std::string& url) { record("downLoadOtherApp", {url}); }
std::string HostJavaPart::getDownloadSize(const std::string& url) {
  // The answer is empty whether or not the method is present, so the result of record is not
  // needed.
  record("getDownloadSize", {url});
  return {};
}
void HostJavaPart::openHttpWeb(const std::string& url) { record("openHttpWeb", {url}); }
void HostJavaPart::recharge(int payKind, int gameKind, int userId, float amount, const std::string& product) {
  if (!record("recharge", {num(payKind), num(gameKind), num(userId), fnum(amount), product})) return;
  // Without a payment function the request stays recorded and nothing is reported back.
  if (!m_payment) return;
  const std::string order = m_payment(userId, amount, product);
  // An empty order means there is no payment result to report; rechargeDone follows in both cases,
  // and after the result when there is one.
  if (!order.empty()) paymentResult(order);
  rechargeDone();
}
void HostJavaPart::UMFeedBack() { record("UMFeedBack", {}); }
void HostJavaPart::onUMengUpdateCreat() { record("onUMengUpdateCreat", {}); }
std::string HostJavaPart::getIconPath() {
  if (!record("getIconPath", {})) return {};
  return m_iconPath;
}
std::string HostJavaPart::getEMEI() {
  if (!record("getEMEI", {})) return {};
  return m_emei;
}
std::string HostJavaPart::getVision() {
  if (!record("getVision", {})) return {};
  return m_vision;
}
int HostJavaPart::getYunYingShang() {
  if (!record("getYunYingShang", {})) return 0;
  return m_yys;
}
// Formats: 10 a password of 6 to 16 letters or digits; 14 an account of 6 to 16 letters, digits
// or '_' starting with a letter.
int HostJavaPart::isWithType(const std::string& text, int type) {
  // The password format is masked here, as the text is a bare value without a key.
  if (!record("isWithType", {type == 10 ? "***" : text, num(type)})) return 0;
  if (text.size() < 6 || text.size() > 16) return 0;
  for (unsigned char c : text) {
    if (std::isalnum(c)) continue;
    if (type == 14 && c == '_') continue;
    return 0;
  }
  if (type == 14 && !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
  // Any other type gives 0 even for well-formed text. "ab_123" passes as 14 but not as 10,
  // "1abcde" as 10 but not as 14.
  return (type == 10 || type == 14) ? 1 : 0;
}
void HostJavaPart::yiDongSMSResultOK(int ok) { record("yiDongSMSResultOK", {num(ok)}); }
bool HostJavaPart::isIpad() {
  if (!record("isIpad", {})) return false;
  return m_ipad;
}
void HostJavaPart::weiXinShare(int kind, const std::string& title, const std::string& text, const std::string& link,
                               const std::string& icon) {
  if (!record("weiXinShare", {num(kind), title, text, link, icon})) return;
  // The reply arrives before weiXinShare returns, so the caller must be ready for it when it makes
  // the call.
  if (m_shareCallsBack) callNative("weiXinShareSuccess", {num(kind), m_shareText});
}

}  // namespace zjava
