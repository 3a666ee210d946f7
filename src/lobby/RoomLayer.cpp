/*
 * Builds and runs the lobby a signed-in user sees between login and table, with its bottom button
 * row, user panel, scrolling notice and the dialogs that server answers and web replies open.
 * Requests to the login server are answered by notifications carrying a record, while HTTP
 * downloads call back with the URL whose cached reply is then read. On entry a chain of pop-ups
 * moves one step for each kProgress notification, so whatever a step opens has to post it for the
 * next step to run. Draw requests share one in-flight slot with a queue behind it. Observers are
 * registered in the constructor and dropped in onExit, which also destroys the children and clears
 * the pointers to them that later callbacks test.
 */
#include "lobby/RoomLayer.h"

#include <cctype>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/HttpUrl.h"
#include "core/JavaNatives.h"
#include "core/KvlLog.h"
#include "core/LocalConfig.h"
#include "core/MD5Encrypt.h"
#include "core/ReplyReader.h"
#include "core/ScreenRegistry.h"
#include "core/ZV_Music.h"
#include "lobby/GameEntryListLayer.h"
#include "lobby/LoginLayer.h"
#include "lobby/RoomUserInfoNew.h"
#include "lobby/SmallGiftLayer.h"
#include "lobby/TouchEffectLayer.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Picture.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/Touch.h"
#include "platform/java/JavaPart.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/PromptBox.h"
#include "zv_dialog/TipBubbleLayer.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"
#include "zv_net/OwnUserData.h"
#include "zv_net/RoomFrame.h"

// Set by init when the channel is in isSdkControlChannel's list; nothing here sets it back to
// false. Together with a non-zero m_nlFlagInto it takes the activity button out of the row and
// skips the automatic activity list.
bool is_SDK_Control_Task = false;

// The notification that moves the entry pop-up chain on. The lobby posts it itself when a step has
// nothing to show; otherwise the pop-up posts it on closing.
const char* const RoomLayer::kProgress = "MSG_UI_ROMM_TANKUANG_PROGRESS";
bool RoomLayer::s_isGotoLuckDraw = false;
// True while a relief claim hangs on the share tip box: shareTipBoxContent sets it, and the box's
// close or shareSuccess uses it up, so one opening of the box leads to at most one claim.
bool RoomLayer::s_needJiuJi = false;
// Gates the task hint in chain step 1. A new day or a different user sets it; a feature word that
// differs from the remembered one clears it.
bool RoomLayer::s_firstTimeShowHD = true;
// Gates the automatic activity list in chain step 2, which clears it just before opening the list
// so that re-entering the lobby does not open it again.
bool RoomLayer::s_firstTimeShowNewActivity = true;

namespace {
// The feature word and user the first lobby of the process saw.
bool s_remembered = false;
// Keeps the full word, because todayFistTimeInRoomLayer overwrites the global one with a half of
// it. Both halves are cut from this copy.
int32_t s_rememberedWord = 0;
uint32_t s_rememberedUser = 0;
// Whether the activity list was fetched in this process (the list dialog reads the cached reply).
bool s_activityFetched = false;

// Dialog names (the classes of the shop and the rewards).
const char* const kRecharge = "RechargeLayer";
const char* const kTaskTishi = "TaskTishiBox";
// Only asked about with isShowed here, never created. While it is up the activity list is not
// opened, and the daily and rounds draws are refused unless the recreation hall is up too.
const char* const kFrameBase = "TaskAndActivityDialogBase";
const char* const kActivity = "ActivityDialog";
const char* const kNewTask = "NewTaskDialog";
const char* const kLuckDraw = "LuckDrawDialog";
const char* const kGoldDraw = "JinBiChouJiangDialog";
const char* const kShare = "ShareDialog";
const char* const kRecreation = "RecreationHallDialog";

// All three draw types use this path and differ only in the query. That is why their requests are
// queued, and why downLoadError can recognise a failed draw by the stem of this path.
const char* const kGiftPath = "/gameyw/getgiftbyuid1.asp";
const char* const kOrderPath = "/gameyw/czcityorder.asp";
// The stem of the share count request. downLoadError compares against it to keep a failure of that
// background request silent.
const char* const kShareCountStem = "getscbyuid";

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }
MsgDispatch* net() { return EntityMgr::instance()->getDispatch(); }
RoomFrame* room() { return EntityMgr::instance()->createActor()->getRoomFrame(); }
tagGlobalUserData* user() { return g_GlobalUnits.getGolbalUserData(); }
unsigned long userId() { return user() ? static_cast<unsigned long>(user()->dwUserID) : 0; }
int64_t gold() { return user() ? user()->lGold : 0; }
// Strictly below the line: with a line of 1000, 999 is bankrupt and 1000 is not. Without a user
// gold() is 0, so handlers that can run without one check user() themselves.
bool bankrupt() { return gold() < g_GlobalUnits.m_lBankruptcyLine; }
bool feature(uint32_t bit) { return (static_cast<uint32_t>(g_GlobalUnits.m_nFeatureWord) & bit) != 0; }
int64_t now() { return zge::Clock::source().wallSeconds(); }
bool channelIn(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (sSDKName == n) return true;
  return false;
}
// Download callbacks and downLoadError receive the URL as a zge::String. Null or an object of
// another type gives an empty string, so callers need no check of their own before using the
// result.
std::string urlOf(zge::Ref* object) {
  auto* s = dynamic_cast<zge::String*>(object);
  return s ? s->getCString() : std::string();
}
std::string service(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats the path and query, then puts the operator host in front. The buffer takes 511
// characters plus the terminator, and vsnprintf cuts whatever is longer, so keep queries short and
// encode free text before passing it in.
std::string service(const char* format, ...) {
  char path[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(path, sizeof path, format, args);
  va_end(args);
  return CGlobalUnits::serviceUrl(kOperatorHostKey, path);
}
void download(const std::string& url, zge::Ref* target, zge::SEL_CallFuncO callback) {
  DownLoadFileManager::instance()->downLoadFile(url, target, callback);
}
// Blocks input while a request is under way. A callback, or downLoadError when the request fails,
// has to call unlock(); kLockSeconds is handed over with each lock.
void lock() { LockSceneLayer::instance()->LockScene(RoomLayer::kLockSeconds); }
void unlock() { LockSceneLayer::instance()->UnLockScene(); }
// Fixed-size record fields may be filled to the last byte without a terminator. strnlen stops at
// the array size, so the copy does not run past the field.
std::string bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

struct BottomLook {
  const char* frame;
  const char* caption;
  zge::SEL_MenuHandler handler;
  const char* name;
};
// Relief leaves the switch and is returned after it, so the function has a result on every path.
// With no default label, a compiler can warn when a new Bottom value is not handled.
BottomLook bottomLook(RoomLayer::Bottom b) {
  switch (b) {
    case RoomLayer::Bottom::Shop:
      return {"taa_img_scxtb.png", "taa_font_sc.png", menu_selector(RoomLayer::onRecharge), "lobby-shop"};
    case RoomLayer::Bottom::Tasks:
      return {"taa_btn_rw.png", "taa_font_rw.png", menu_selector(RoomLayer::onTask), "lobby-tasks"};
    case RoomLayer::Bottom::Activities:
      return {"taa_btn_hd.png", "taa_font_hd.png", menu_selector(RoomLayer::onHuoDong), "lobby-activities"};
    case RoomLayer::Bottom::Ranking:
      return {"taa_btn_phb.png", "taa_font_phb.png", menu_selector(RoomLayer::onRank), "lobby-ranking"};
    case RoomLayer::Bottom::Service:
      return {"taa_btn_kfxw.png", "taa_font_kfxw.png", menu_selector(RoomLayer::onKefu), "lobby-service"};
    case RoomLayer::Bottom::Share:
      return {"share_btn_jlm.png", "share_font_jlm.png", menu_selector(RoomLayer::onShareClick), "lobby-share"};
    case RoomLayer::Bottom::Relief:
      break;
  }
  return {"share_dt_jiuji_img.png", "room_font_pcjj.png", menu_selector(RoomLayer::onLinQuJiuJi), "lobby-relief"};
}

// The constructor of this static object runs before main and registers the factory for the lobby.
// Other screens can then create the lobby through ScreenRegistry without knowing this class;
// ScreenRegistry::set must therefore work during static initialisation.
struct LobbySlot {
  LobbySlot() { ScreenRegistry::set(ScreenRegistry::LobbyScene, [] { return RoomLayer::scene(); }); }
} s_lobbySlot;
}  // namespace

// While one of these dialogs is showing, backPreScene ignores the back key and the back button. A
// new dialog that should keep the user in the lobby has to be added here.
const std::vector<const char*>& RoomLayer::backKeyDialogs() {
  static const std::vector<const char*> names = {
      "KVLRechargeLayer", "ZVDaoJuBao",       "ZVXiaoDianDH",     "TaskTishiBox",       "SoonRechageDlg",
      "SetRoomUserInfoDlg", "UISoonRechageDlg", "RechargeLayer",   "UIGiftDlg",          "UILevelDownDlg",
      "UILevelPochanDlg", "UILevelReliefDlg", "UILevelUpDlg",     "TaskAndActivityDialogBase", "LuckDrawDialog",
      "ShareDialog",      "RecreationHallDialog", "JinBiChouJiangDialog"};
  return names;
}

// ---- rules ----

bool RoomLayer::isSdkControlChannel(const std::string& c) {
  // Whole-name, case-sensitive comparison. "smshuawei" matches because it is listed itself, not
  // because it contains "huawei"; "smsjinli" is not listed and gives false.
  for (const char* n : {"yingyongbao", "msdk", "4399", "huawei", "oppo", "wangsu", "smshuawei", "smsoppo", "meizu",
                        "smsmeizu", "uc", "mi", "360", "sms360", "0"})
    if (c == n) return true;
  return false;
}

// Returns the buttons from left to right. With sdkControl true, flagInto 1 and weixinType 1 the
// row is Shop, Tasks, Ranking, Service, Relief; with all conditions met it has seven entries.
// Relief must stay last, because update() hangs the relief tip on the last button.
std::vector<RoomLayer::Bottom> RoomLayer::bottomRow(bool sdkControl, int flagInto, int weixinType) {
  std::vector<Bottom> row = {Bottom::Shop, Bottom::Tasks};
  if (!sdkControl || flagInto == 0) row.push_back(Bottom::Activities);
  row.push_back(Bottom::Ranking);
  row.push_back(Bottom::Service);
  if (weixinType != 1) row.push_back(Bottom::Share);
  row.push_back(Bottom::Relief);
  return row;
}

// Compares calendar days in local time, not elapsed hours: 23:59 and 00:01 two minutes later are
// different days. A stored value of 0, the default when nothing was saved, falls in 1970 or just
// before it and so counts as an earlier day.
bool RoomLayer::isNewDay(int64_t stored, int64_t nowSecs) {
  const std::time_t a = static_cast<std::time_t>(stored), b = static_cast<std::time_t>(nowSecs);
  std::tm then{}, today{};
  localtime_r(&a, &then);
  localtime_r(&b, &today);
  // A later date is larger in at least one of the three fields. From 31 January to 1 February the
  // day drops from 31 to 1 but the month rises; from 31 December to 1 January day and month both
  // drop and the year rises.
  return today.tm_mday > then.tm_mday || today.tm_mon > then.tm_mon || today.tm_year > then.tm_year;
}

// Picks the tab the recharge dialog opens on. Some channels are fixed to 1, and channels outside
// the second list are fixed to 2, both without looking at the configuration. "dangle" gets 1 when
// flagInto is non-zero and otherwise falls through to 2.
int RoomLayer::rechargeDefaultTag(const std::string& c, int flagInto, int weixinType, const std::string& config) {
  if (c == "smshuawei" || c == "sms360" || c == "smsjinli" || c == "smsmeizu" || (c == "dangle" && flagInto != 0))
    return 1;
  if (c != "0" && c != "yingyongbao" && c != "4399" && c != "wangsu" && c != "jrtt") return 2;
  // From here on the server's configuration decides. An empty or unreadable text, a missing
  // "config" object or a missing "order" gives 1, so the shop can open before the download has
  // arrived.
  webreply::Reply r = webreply::parseReply(config, "czcityorder");
  if (!r.ok()) return 1;
  const Json::Value* cfg = webreply::objectMember(r.root, "config");
  std::optional<int32_t> order = cfg ? webreply::intMember(*cfg, "order") : std::nullopt;
  if (!order) return 1;
  // Order 1 gives tab 2 and order 3 gives tab 4. Order 2 depends on weixinType: 1 or 2 gives tab
  // 2, and 0 or 3 gives tab 5. An unlisted order such as 7 gives 1.
  switch (*order) {
    case 1:
      return 2;
    case 2:
      return weixinType == 1 || weixinType == 2 ? 2 : 5;
    case 3:
      return 4;
    default:
      return 1;
  }
}

// The pure rule behind the member without arguments: a share is asked for when at least
// kShareWeekSeconds have passed since the last one and relief was claimed at least once. A gap of
// exactly kShareWeekSeconds already counts as passed.
bool RoomLayer::judgeNeedShare(int64_t nowSecs, int64_t lastShare, int reliefClaims, int weixinType) {
  if (nowSecs - lastShare < kShareWeekSeconds) return false;
  return weixinType != 1 && reliefClaims >= 1;
}

// Lowers ASCII capitals only and leaves other bytes alone, so "Abc1" and "abc1" give the same
// digest. The second pass hashes the text returned by the first, and the receiving page has to
// follow the same steps.
std::string RoomLayer::giftShopDigest(const std::string& password) {
  std::string lowered = password;
  for (char& ch : lowered)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return md5Hex(md5Hex(lowered));
}

// ---- building ----

zge::Scene* RoomLayer::scene() {
  // create() fails when init() returns false, for instance when nobody is signed in. The caller
  // then gets a null scene and has to handle it.
  RoomLayer* layer = RoomLayer::create();
  if (!layer) {
    zge::log("RoomLayer: the lobby could not be built");
    return nullptr;
  }
  zge::Scene* s = zge::Scene::create();
  s->setName("lobby");
  s->addChild(layer);
  // The touch effect is optional: the lobby is returned without it if it cannot be created.
  // INT_MAX keeps it above whatever else is added to the scene.
  if (TouchEffectLayer* effect = TouchEffectLayer::create()) s->addChild(effect, INT_MAX);
  return s;
}

RoomLayer* RoomLayer::create() { return zge::createAndInit<RoomLayer>(); }

// Observers are registered here, before init() sends its first requests, so no answer can arrive
// unheard. A relief claim left over from an earlier lobby is dropped first, because the flag is
// static and outlives the layer.
RoomLayer::RoomLayer() {
  s_needJiuJi = false;
  auto* nc = zge::NotificationCenter::getInstance();
  struct {
    const char* name;
    zge::SEL_CallFuncO handler;
  } const observers[] = {
      {"MSG_UI_ANS_PRESENT", callfuncO_selector(RoomLayer::onPesent)},
      {"MSG_UI_ANS_CHARGE", callfuncO_selector(RoomLayer::onCharge)},
      {"MSG_UI_ANS_CHARGETIPS", callfuncO_selector(RoomLayer::onChargeTips)},
      {"MSG_UI_ANS_CHARGEFINISH", callfuncO_selector(RoomLayer::onUpdateScore)},
      {"MSG_UI_ANS_CHARGECONFIG", callfuncO_selector(RoomLayer::onSoonRechage)},
      {"MSG_UI_ANS_LINGQU_INFOR", callfuncO_selector(RoomLayer::onLingqu)},
      {"event_come_to_foreground", callfuncO_selector(RoomLayer::listenBackToForeground)},
      {"event_come_to_background", callfuncO_selector(RoomLayer::listenBackToBackground)},
      {"MSG_UI_ANS_REQUESTSCORE", callfuncO_selector(RoomLayer::onRechageFinishRequest)},
      {"MSG_UI_ANS_CONTINUEGAME", callfuncO_selector(RoomLayer::onStart)},
      {"MSG_UI_ROOM_HTTP_GONGGAO", callfuncO_selector(RoomLayer::onHttpRequestGonggaoFinish)},
      {"MSG_UI_ROOM_HTTP_HUODONG", callfuncO_selector(RoomLayer::onHttpRequestTaskCompleted)},
      {"MSG_UI_ANS_SET_INFOR_RESULT", callfuncO_selector(RoomLayer::onSetInforResult)},
      {"MSG_UI_ROOM_GONGGAO_RECHARGE", callfuncO_selector(RoomLayer::onRecharge)},
      {"MSG_UI_ROOM_GONGGAO_GAMESTART", callfuncO_selector(RoomLayer::onStart)},
      {"MSG_UI_ROOM_SHOWZFBLIBAO", callfuncO_selector(RoomLayer::showZFBLiBao)},
      {"MSG_UI_ANS_LEVEL", callfuncO_selector(RoomLayer::onLevelResultInfo)},
      {"MSG_UI_ROOM_SHOP_ZHIFUBAO", callfuncO_selector(RoomLayer::gotoShop)},
      {"MSG_UI_ROOM_KEFUFANKUI", callfuncO_selector(RoomLayer::onUmengFeed)},
      {"MSG_UI_ROOM_DAOJU", callfuncO_selector(RoomLayer::onDaojubao)},
      {"MSG_UI_ROOM_DUIHUAN", callfuncO_selector(RoomLayer::onDuixiaodian)},
      {kProgress, callfuncO_selector(RoomLayer::tanKuangProgressCallBack)},
      {"MSG_UI_ANS_CZSDKRESULT", callfuncO_selector(RoomLayer::getSDKOrder)},
      {"MSG_UI_ANS_SDK_RETURNTOLOGIN", callfuncO_selector(RoomLayer::onReturnLoginLayer)},
      {"MSG_UI_LUCKDRAWDIALOG_MEFL", callfuncO_selector(RoomLayer::onMrflClickCallBack)},
      {"MSG_UI_LUCKDRAWDIALOG_DJCJ", callfuncO_selector(RoomLayer::onDjflClickCallBack)},
      {"MSG_UI_LUCKDRAWDIALOG_JBCJ", callfuncO_selector(RoomLayer::onJinBiChouJiang)},
      {"MSG_UI_SHARE", callfuncO_selector(RoomLayer::onShareClick)},
      {kHttpDownloadError, callfuncO_selector(RoomLayer::downLoadError)},
  };
  for (const auto& o : observers) nc->addObserver(this, o.handler, o.name);
}

// onExit does not run for a layer whose init() failed, so the observers have to be removed here as
// well. m_smallGift is still set only if onExit has not already given back the reference.
RoomLayer::~RoomLayer() {
  removeObservers();
  if (m_smallGift) m_smallGift->release();
}

void RoomLayer::removeObservers() { zge::NotificationCenter::getInstance()->removeAllObservers(this); }

// The order matters in several places: the SDK flag before the button row, the first-run sound
// setting before the music, and the daily entry logic before anything tests the feature word.
bool RoomLayer::init() {
  if (!BaseLayer::init()) return false;
  if (!user()) {
    zge::log("RoomLayer: nobody is signed in");
    return false;
  }
  EntityMgr::m_RommRun = 1;
  EntityMgr::m_gameTableRun = 0;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  zge::Sprite* back = zge::Sprite::create("back.jpg");
  if (back) {
    back->setPosition({win.width / 2, win.height / 2});
    // Only these two exact window widths get a stretched background. At any other width the
    // picture keeps its own size and is simply centred.
    if (win.width == 1136) back->setScaleX(1.184f);
    if (win.width == 1024) {
      back->setScaleX(1.07f);
      back->setScaleY(1.2f);
    }
    addChild(back, -1);
  }
  if (zge::Sprite* title = zge::Sprite::create("zv_title.png")) {
    title->setPosition({win.width / 2, win.height - title->getContentSize().height / 2 - 10});
    addChild(title, 1);
  }
  if (zge::Sprite* banner = zge::Sprite::create("hengfu.png")) {
    banner->setAnchorPoint({0.5f, 1});
    banner->setPosition({win.width / 2, win.height});
    addChild(banner, 0);
  }

  // Must come before buildBottomRow(), which passes the flag to bottomRow() to decide whether the
  // activity button appears.
  if (isSdkControlChannel(sSDKName)) is_SDK_Control_Task = true;
  buildBottomRow();

  zge::UserDefault* settings = zge::UserDefault::getInstance();
  // An empty FIRST_RUN marks the first start on this device. The key is written at once, so only
  // one lobby sees it empty; m_firstRun keeps the answer for the real-name check further down.
  // Sound is switched on before the music starts and before the icon is chosen.
  m_firstRun = settings->getStringForKey("FIRST_RUN").empty();
  if (m_firstRun) {
    settings->setStringForKey("FIRST_RUN", "firstRun");
    ZV_Music::setCanPlay(true);
  }
  ZV_Music::playBGM("roomback.mp3");
  const char* soundFrame = ZV_Music::getCanPlay() ? "zv_bt_shengyk.png" : "zv_bt_shengyg.png";
  m_soundItem = zge::MenuItemSprite::create(frameSprite(soundFrame), frameSprite(soundFrame), this,
                                            menu_selector(RoomLayer::changeSoundState));
  m_soundItem->setName("lobby-sound");
  m_soundItem->setPosition({win.width - 50, win.height - 45});
  zge::Menu* top = zge::Menu::create(m_soundItem);
  top->setPosition({0, 0});
  addChild(top, 101);

  m_userInfo = RoomUserInfoNew::RoomUserInfoNewWith();
  if (m_userInfo) {
    addChild(m_userInfo, 101);
    zge::MenuItemSprite* quick = zge::MenuItemSprite::create(frameSprite("taa_btn_kssj.png"), frameSprite("taa_btn_kssj.png"),
                                                             this, menu_selector(RoomLayer::onSoonRechageBtn));
    quick->setName("lobby-quick-recharge");
    zge::Menu* m = zge::Menu::create(quick);
    m_userInfo->setSoonRechargeBtn(m);
    quick->setPosition({0, 0});
  }
  g_GlobalUnits.requestGonggao();

  m_smallGift = SmallGiftLayer::create();
  if (m_smallGift) {
    // Held: a bought pack takes itself off the lobby.
    m_smallGift->retain();
    m_smallGift->setPosition({340, win.height - 150});
    addChild(m_smallGift, 100);
  }
  zge::MenuItemSprite* backItem = zge::MenuItemSprite::create(frameSprite("zv_ui_back.png"), frameSprite("zv_ui_back.png"),
                                                              this, menu_selector(RoomLayer::backPreScene));
  backItem->setName("lobby-back");
  backItem->setAnchorPoint({0, 1});
  backItem->setPosition({0, win.height});
  zge::Menu* backMenu = zge::Menu::create(backItem);
  backMenu->setPosition({0, 0});
  addChild(backMenu, 101);

  // Seeds lrand48, which update() and sparkle() use for the delays and offsets of the button
  // sparkles.
  srand48(static_cast<long>(now()));
  scheduleUpdate();

  if (sSDKName == "360" || sSDKName == "sms360") {
    zge::MenuItemSprite* real = zge::MenuItemSprite::create(frameSprite("room_smrz.png"), frameSprite("room_smrz.png"));
    real->setCallback([](zge::Ref*) { zjava::JavaPart::get()->checkChengNian(1); });
    real->setPosition({win.width * 0.275f, win.height * 0.78f});
    zge::Menu* m = zge::Menu::create(real);
    m->setPosition({0, 0});
    addChild(m, 101);
    // Just past the login screen: the real-name check, asked outright on the first run only.
    if (isLoginIn) zjava::JavaPart::get()->checkChengNian(m_firstRun ? 1 : 0);
  }
  // Cleared only after the real-name check above has read it, so a lobby entered later without a
  // new login does not trigger that check again.
  isLoginIn = false;
  // Replaces the global feature word with the half that applies now. It has to run before
  // onEnterTransitionDidFinish, whose automatic draws and pop-up chain test that word.
  todayFistTimeInRoomLayer();
  m_entries = GameEntryListLayer::create();
  if (m_entries) {
    m_entries->setPosition({win.width * (sSDKName == "0" ? 0.5f : 0.35f), win.height * 0.3f});
    addChild(m_entries, 2);
  }
  // With type 1 bottomRow() leaves out the share button, so there would be nothing to hang the
  // count badge on.
  if (iWeiXinConfigType != 1) requestShareCount();
  return true;
}

// Creates one button, pedestal and caption for each entry of bottomRow(). The shop, activity and
// share buttons are also remembered separately, because the sparkles, the glow and the count badge
// are attached to them.
void RoomLayer::buildBottomRow() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_row = bottomRow(is_SDK_Control_Task, g_GlobalUnits.m_nlFlagInto, iWeiXinConfigType);
  const int n = static_cast<int>(m_row.size());
  for (int i = 0; i < n; ++i) {
    const BottomLook look = bottomLook(m_row[i]);
    ImageButton* b = ImageButton::create(look.frame, look.frame, this, look.handler);
    if (!b) continue;
    // Named on its picture, whose centre is the button's centre: where a finger lands.
    b->getNormalImage()->setName(look.name);
    float y = 100;
    // These three pictures sit at 95 instead of 100; the pedestals all stay at 70.
    if (m_row[i] == Bottom::Shop || m_row[i] == Bottom::Tasks || m_row[i] == Bottom::Ranking) y -= 5;
    b->setPosition({buttonX(i, n, win.width), y});
    b->setTouchRect({-40, -60, 80, 90});
    // The row takes the touches itself and hands them on in order.
    b->setTouchEnabled(false);
    addChild(b, 2);
    // Kept in row order, since bottomButton() looks up the entry of m_row at the same index and
    // update() takes the last element as the relief button.
    m_buttons.push_back(b);
    zge::Sprite* pedestal = frameSprite("taa_img_dizuo.png");
    pedestal->setPosition({buttonX(i, n, win.width), 70});
    zge::Sprite* caption = frameSprite(look.caption);
    caption->setPosition({pedestal->getContentSize().width / 2, pedestal->getContentSize().height / 2});
    pedestal->addChild(caption);
    addChild(pedestal, 1);
    if (m_row[i] == Bottom::Shop) m_shopButton = b;
    if (m_row[i] == Bottom::Activities) m_activityButton = b;
    if (m_row[i] == Bottom::Share) {
      m_shareButton = b;
      buildShareGlow(b);
    }
  }
}

// Two rings of three rays turn against each other behind the share button. The glow is a child of
// the layer at z 1, below the buttons at z 2, so its scale and rotation do not affect the button.
void RoomLayer::buildShareGlow(zge::Node* shareButton) {
  zge::Node* glow = zge::Node::create();
  glow->setScale(0.25f);
  glow->setPosition(shareButton->getPosition());
  for (int ring = 0; ring < 2; ++ring) {
    zge::Node* r = zge::Node::create();
    for (int k = 0; k < 3; ++k) {
      zge::Sprite* ray = frameSprite("task_bj.png");
      // The first ring stands at 30, 90 and 150 degrees and the second at 0, 60 and 120, so the
      // rays interleave. At 60 degrees per second a ring needs six seconds for a full turn.
      ray->setRotation(ring == 0 ? 30.0f + 60 * k : 60.0f * k);
      if (ring == 0) {
        ray->setScale(0.8f);
        ray->setOpacity(155);
      }
      r->addChild(ray);
    }
    r->runAction(zge::RepeatForever::create(zge::RotateBy::create(1.0f, ring == 0 ? 60.0f : -60.0f)));
    glow->addChild(r);
  }
  if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("taskshengjiback.plist")) {
    p->setScale(1.2f);
    glow->addChild(p);
  }
  addChild(glow, 1);
}

void RoomLayer::onEnter() {
  BaseLayer::onEnter();
  setKeypadEnabled(true);
  ZV_Music::playBGM("roomback.mp3");
  LoginLayer::s_isLogin = false;
  // The buttons have their own touch handling switched off, so the layer registers itself and
  // passes touches on. onExit must remove this registration again.
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, -129, false);
}

// Server and draw requests start here rather than in init(), once the scene change is complete and
// dialogs can open over a settled lobby.
void RoomLayer::onEnterTransitionDidFinish() {
  BaseLayer::onEnterTransitionDidFinish();
  checkUpDownLevel();
  // s_isGotoLuckDraw is a one-time wish for the rounds draw. It is cleared on the next line even
  // if the feature is off, so it cannot fire on a later entry.
  if (feature(FEATURE_ROUNDS_DRAW) && s_isGotoLuckDraw) requestLuckDrawDataByType(2);
  s_isGotoLuckDraw = false;
  // Moved on before anything below can post kProgress, because tanKuangProgressCallBack chooses
  // its step by this counter.
  ++m_chainStep;
  // The daily draw opens by itself only when both bits are set. Otherwise nothing is going to
  // close and report progress, so the chain is pushed on directly.
  if (feature(FEATURE_DAILY_DRAW) && feature(FEATURE_DAILY_DRAW_AUTO)) {
    requestLuckDrawDataByType(1, true);
  } else {
    zge::NotificationCenter::getInstance()->postNotification(kProgress);
  }
}

// Stops every source of calls into the layer first (notifications, update, back key, touches) and
// only then destroys the children those calls would use.
void RoomLayer::onExit() {
  removeObservers();
  unscheduleUpdate();
  setKeypadEnabled(false);
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  BaseLayer::onExit();
  // Destroys the children, so the member pointers to them are cleared below; update() and the
  // download callbacks test them for null. m_smallGift survives this line thanks to the reference
  // taken in init(), which is given back here exactly once because the pointer is then set to
  // null.
  removeAllChildrenWithCleanup(true);
  m_buttons.clear();
  m_shopButton = m_activityButton = m_shareButton = nullptr;
  m_userInfo = nullptr;
  m_entries = nullptr;
  if (m_smallGift) m_smallGift->release();
  m_smallGift = nullptr;
  m_soundItem = nullptr;
  m_notice = nullptr;
  m_noticeClip = nullptr;
  m_reliefTip = nullptr;
  m_shareBadge = nullptr;
}

// Gives null for a button that the current channel or configuration leaves out, and for every
// button after onExit has cleared the list.
ImageButton* RoomLayer::bottomButton(Bottom which) const {
  for (size_t i = 0; i < m_row.size() && i < m_buttons.size(); ++i)
    if (m_row[i] == which) return m_buttons[i];
  return nullptr;
}

// Offers the touch to the buttons from left to right and stops at the first that takes it.
// Returning true claims the touch for the layer, so its later phases come here; those are passed
// to all buttons, not just the one that took it.
bool RoomLayer::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  for (ImageButton* b : m_buttons)
    if (b->ccTouchBegan(touch, event)) return true;
  return false;
}
void RoomLayer::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  for (ImageButton* b : m_buttons) b->ccTouchMoved(touch, event);
}
void RoomLayer::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  // A button's handler may leave the lobby: hold the list as it was.
  std::vector<ImageButton*> buttons = m_buttons;
  // onExit empties m_buttons and destroys the children. The copied list keeps the loop valid, and
  // the extra references keep each button alive until its ccTouchEnded has returned.
  for (ImageButton* b : buttons) b->retain();
  for (ImageButton* b : buttons) b->ccTouchEnded(touch, event);
  for (ImageButton* b : buttons) b->release();
}
void RoomLayer::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  for (ImageButton* b : m_buttons) b->ccTouchCancelled(touch, event);
}

// Runs every frame. It follows the gold balance to show or remove the relief tip, counts down the
// sparkle timers and moves the notice.
void RoomLayer::update(float dt) {
  if (user() && !m_buttons.empty()) {
    // m_reliefTip doubles as the state: the tip is created once when the balance falls below the
    // line and removed once when it has recovered, instead of being rebuilt on every frame.
    if (bankrupt() && !m_reliefTip) {
      m_reliefTip = TipBubbleLayer::create("到这领救济", true, 0, true);
      if (m_reliefTip) {
        ImageButton* last = m_buttons.back();
        m_reliefTip->setPosition({last->getPosition().x, last->getPosition().y + last->getContentSize().height / 2 + 20});
        addChild(m_reliefTip, 10);
      }
    } else if (!bankrupt() && m_reliefTip) {
      m_reliefTip->removeFromParentAndCleanup(true);
      m_reliefTip = nullptr;
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (m_sparkle[i] < 0) {
      // The remainder plus 2 gives a wait of 2 to 5 seconds: a draw of 7 leaves 3 and waits 5
      // seconds. The timer is refilled only after falling below zero, so dt may overshoot without
      // harm.
      m_sparkle[i] = static_cast<float>(lrand48() % 4 + 2);
      if (i == 0) sparkle(m_shopButton);
      if (i == 2) sparkle(m_activityButton);
    }
    m_sparkle[i] -= dt;
  }
  if (m_notice) scrollNotice(dt);
}

// Places a short particle effect up to 25 units from the button's centre in each direction: a
// remainder of 0 gives -25 and one of 50 gives +25. The effect removes itself after two seconds,
// so no pointer to it is kept. A button missing from the row is passed as null and ignored.
void RoomLayer::sparkle(zge::Node* button) {
  if (!button) return;
  zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("tubiaoxiaoshanguang.plist");
  if (!p) return;
  p->setPosition({button->getPosition().x + static_cast<float>(lrand48() % 51 - 25),
                  button->getPosition().y + static_cast<float>(lrand48() % 51 - 25)});
  addChild(p, button->getZOrder() + 1);
  p->runAction(zge::Sequence::create(zge::DelayTime::create(2.0f), zge::RemoveSelf::create()));
}

// ---- notice ----

void RoomLayer::onHttpRequestGonggaoFinish(zge::Ref*) {
  // The text comes from the global buffer, not from the notification's argument. An empty text
  // returns early and leaves a notice that is already scrolling in place.
  const std::string text = bounded(g_GlobalUnits.m_szGonggao, sizeof g_GlobalUnits.m_szGonggao);
  if (text.empty()) return;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // The first notice builds the clipping window and the label. Later ones only change the label's
  // text, so the scrolling goes on from its present position.
  if (!m_noticeClip) {
    zge::DrawNode* stencil = zge::DrawNode::create();
    const float w = win.width * 0.51f;
    const zge::Vec2 corners[4] = {{0, 0}, {w, 0}, {w, 42}, {0, 42}};
    stencil->drawPolygon(corners, 4, {255, 255, 255, 255}, 0, {255, 255, 255, 255});
    zge::ClippingNode* clip = zge::ClippingNode::create(stencil);
    clip->setContentSize({w, 42});
    clip->setPosition({win.width * 0.385f, win.height * 0.78f});
    addChild(clip, 5);
    m_noticeClip = clip;
    m_notice = zge::LabelTTF::create(text, "HelveticaNeue-Bold", 22);
    m_notice->setAnchorPoint({0, 0.5f});
    // The label is anchored at its left edge, so x = w puts it just outside the right edge of the
    // window, and it slides in from there.
    m_noticeStartX = w;
    m_notice->setPosition({m_noticeStartX, 21});
    clip->addChild(m_notice);
  } else {
    m_notice->setString(text);
  }
}

// Moves 3 units per frame, independent of dt, so the speed follows the frame rate.
void RoomLayer::scrollNotice(float) {
  zge::Vec2 p = m_notice->getPosition();
  p.x -= 3;
  // The text has left completely once its left edge is a full text width left of zero. In a 1136
  // wide window the start is 579.36; a 400 wide text reaches -401.64 after 327 steps and jumps
  // back to 579.36.
  if (p.x <= -m_notice->getContentSize().width) p.x = m_noticeStartX;
  m_notice->setPosition(p);
}

// ---- quick start ----

void RoomLayer::toGameTable() {
  // The keypad is switched off first, so the back key cannot start a second way out while
  // GOTO_GAME is being handled.
  ZV_Music::stopBGM();
  setKeypadEnabled(false);
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
}

// Also reached through notifications, so it can be called more than once. A bankrupt user is not
// sent to a table: the login server is asked for an offer instead, and origin 1 makes
// onSoonRechage open the bankruptcy dialog for the answer.
void RoomLayer::onStart(zge::Ref*) {
  if (m_startPhase == StartPhase::Leaving) {
    zge::log("RoomLayer: a quick start is already on its way to the table");
    return;
  }
  ZV_Music::playButtonSound();
  MsgDispatch* d = net();
  if (bankrupt()) {
    if (d->connectLoginServer()) {
      g_GlobalUnits.m_nOfferOrigin = 1;
      d->sendGetCZConfigPacket(1);
      zge::log("============告诉服务器我需要救济");
    } else {
      prompt(2, nullptr);
    }
    return;
  }
  // Failing to connect, or to build the user record below, returns without touching m_startPhase,
  // so the user can simply try again.
  d->resetGameServerList();
  if (!d->connectGameServer()) {
    prompt(19, nullptr);
    return;
  }
  tagUserData me{};
  if (!buildOwnUserData(me)) return;
  // Not seated yet: the table's own login seats the user.
  me.wTableID = INVALID_TABLE;
  me.wChairID = INVALID_CHAIR;
  // The frame is reset before the own user is entered, so the reset cannot wipe the new entry.
  room()->reset();
  room()->setMeUserItem(&me);
  // Set before the notification goes out, so another start request arriving while it is handled is
  // refused at the top of onStart.
  m_startPhase = StartPhase::Leaving;
  toGameTable();
}

// ---- buttons ----

zge::Node* RoomLayer::openDialog(const char* name, int z, int kind, zge::Ref* record, const std::string& url) {
  // Opens a dialog by its registered name, which spares this file the dialogs' headers. The result
  // is null when nothing could be created, and callers that must keep the pop-up chain going have
  // to check for that.
  DialogArgs args;
  args.kind = kind;
  args.record = record;
  args.url = url;
  zge::Node* dialog = DialogRegistry::create(name, args);
  if (!dialog) return nullptr;
  // Some dialogs may already have been attached when they were created. Only one without a parent
  // is added here, since a node can have just one.
  if (!dialog->getParent()) addChild(dialog, z);
  return dialog;
}

// A null text leaves the box with the wording that belongs to its type; the connection failures
// use this with types 2 and 19.
void RoomLayer::prompt(int type, const char* text, int z) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  PromptBox* box = PromptBox::PromptBoxWith({win.width / 2, win.height / 2}, type);
  if (!box) return;
  if (text) box->setPromptText(text);
  addChild(box, z);
}

void RoomLayer::onRecharge(zge::Ref*) {
  ZV_Music::playEffect("effect_show_recharge.mp3", false);
  // The tab follows the channel and the downloaded configuration, unlike gotoShop(), which passes
  // a fixed 0.
  openDialog(kRecharge, 105, getRechargeDefaultTag());
}

void RoomLayer::onSoonRechageBtn(zge::Ref* sender) { onRecharge(sender); }

void RoomLayer::gotoShop(zge::Ref*) { openDialog(kRecharge, 105, 0); }

void RoomLayer::onDaojubao(zge::Ref*) {
  ZV_Music::playEffect("effect_show_kefu_dialog.mp3", false);
  openDialog("ZVDaoJuBao", 104);
}

void RoomLayer::onDuixiaodian(zge::Ref*) {
  ZV_Music::playButtonSound();
  // Listed channels with a non-zero m_nlFlagInto get the exchange dialog inside the app; everyone
  // else is sent to the web page below.
  if (g_GlobalUnits.m_nlFlagInto != 0 && channelIn({"yingyongbao", "msdk", "360", "sms360", "huawei", "smshuawei",
                                                     "gamebase", "meizu", "smsmeizu", "oppo", "smsoppo", "mi"})) {
    openDialog("ZVXiaoDianDH", 103);
    return;
  }
  const std::string psd = giftShopDigest(zge::ProtectedStore::getInstance()->get(kPasswordKey));
  char path[256];
  std::snprintf(path, sizeof path, "/giftshop/index.html?userid=%lu&psd=%s", userId(),
                zvhttp::encodeQueryValue(psd).c_str());
  // The page's address carries the digest: it goes to the Java part only, never to the log.
  zjava::JavaPart::get()->openHttpWeb(CGlobalUnits::serviceUrl(kWebHostKey, path));
}

void RoomLayer::onRank(zge::Ref*) {
  ZV_Music::playButtonSound();
  char path[128];
  std::snprintf(path, sizeof path, "/phb/index.asp?gameid=%d?userid=%lu", 370, userId());
  zjava::JavaPart::get()->openHttpWeb(CGlobalUnits::serviceUrl(kWebHostKey, path));
}

void RoomLayer::onKefu(zge::Ref*) {
  ZV_Music::playEffect("effect_show_kefu_dialog.mp3", false);
  UIMessageBox* box = UIMessageBox::create(true, {465, 290});
  if (!box) return;
  // Kept so that onKefuFeedback can close the box. The contents are added in keFuDialogCallBack,
  // which show() is given as its callback.
  m_kefuBox = box;
  box->show(this, callfuncN_selector(RoomLayer::keFuDialogCallBack));
}

void RoomLayer::keFuDialogCallBack(zge::Node* content) {
  if (!content) return;
  const zge::Size s = content->getContentSize();
  // Where the follow hint and its code picture are hidden, the phone text moves 30 units lower,
  // from 60 to 90 below the top, to fill some of the gap.
  const bool hideFollow = channelIn({"uc", "oppo", "smsoppo"}) && g_GlobalUnits.m_nlFlagInto != 0;
  std::string text = "亲爱的玩家，如果您有任何疑问需要咨询，请拨打客服电话：" + servicePhone();
  zge::LabelTTF* phone = zge::LabelTTF::create(text, "Arial", 18, {465 - 120, 0}, zge::TextHAlignment::Left);
  phone->setColor({237, 123, 27});
  phone->setPosition({s.width / 2, s.height - (hideFollow ? 90.0f : 60.0f)});
  content->addChild(phone);
  zge::LabelTTF* follow = zge::LabelTTF::create("更多游戏活动以及折扣信息，\n关注微信公众号“柯维伦”", "Arial", 18);
  follow->setPosition({s.width / 2 + 40, s.height / 2});
  follow->setVisible(!hideFollow);
  content->addChild(follow);
  zge::Sprite* code = frameSprite("taa_img_gzkvl.png");
  code->setPosition({s.width / 2 - 150, s.height / 2});
  code->setVisible(!hideFollow);
  content->addChild(code);
  zge::Sprite* line = frameSprite("UIMessageBox_line.png");
  line->setPosition({s.width / 2, 80});
  content->addChild(line);
  // These channels get the rules button alone, centred; the others get feedback and rules side by
  // side.
  const bool rulesOnly = channelIn({"360", "sms360"});
  zge::MenuItemSprite* rules = zge::MenuItemSprite::create(frameSprite("taa_btn_gzsm.png"), frameSprite("taa_btn_gzsm.png"),
                                                           this, menu_selector(RoomLayer::onKefuRules));
  zge::Menu* menu = zge::Menu::create(rules);
  menu->setPosition({0, 0});
  if (rulesOnly) {
    rules->setPosition({s.width / 2, 40});
  } else {
    zge::MenuItemSprite* feed = zge::MenuItemSprite::create(frameSprite("taa_btn_kffk.png"), frameSprite("taa_btn_kffk.png"),
                                                            this, menu_selector(RoomLayer::onKefuFeedback));
    const float w = feed->getContentSize().width;
    // Each button is moved out by half its width plus 12.5, which leaves 25 between them. With a
    // content width of 465 and buttons 120 wide, the centres are at 160 and 305 and the inner
    // edges at 220 and 245. The feedback button's width is used for both.
    feed->setPosition({s.width / 2 - w / 2 - 12.5f, 40});
    rules->setPosition({s.width / 2 + w / 2 + 12.5f, 40});
    menu->addChild(feed);
  }
  content->addChild(menu, 2);
}

void RoomLayer::onKefuFeedback(zge::Ref*) {
  ZV_Music::playEffect("effect_kffk_gzsm.mp3", false);
  if (m_kefuBox) m_kefuBox->dismiss();
  m_kefuBox = nullptr;
  onUmengFeed(nullptr);
}

void RoomLayer::onKefuRules(zge::Ref*) {
  ZV_Music::playEffect("effect_kffk_gzsm.mp3", false);
  zjava::JavaPart::get()->openHttpWeb(CGlobalUnits::serviceUrl(kWebHostKey, "/rule/syl.html"));
}

// The bottom buttons are switched off before the Java side opens its feedback page and come back
// through enableButtons() with a zero delay, so further taps in the meantime start nothing else.
void RoomLayer::onUmengFeed(zge::Ref*) {
  for (ImageButton* b : m_buttons) b->setEnable(false);
  scheduleOnce(schedule_selector(RoomLayer::enableButtons), 0);
  BridgeFlags::warnKeFu = false;
  zjava::JavaPart::get()->UMFeedBack();
}

void RoomLayer::enableButtons(float) {
  for (ImageButton* b : m_buttons) b->setEnable(true);
}

// The normal and the selected image are swapped together, because the item uses one picture for
// both states. When turning sound on, playing is allowed first so that the click itself can be
// heard.
void RoomLayer::changeSoundState(zge::Ref*) {
  if (ZV_Music::getCanPlay()) {
    m_soundItem->setNormalImage(frameSprite("zv_bt_shengyg.png"));
    m_soundItem->setSelectedImage(frameSprite("zv_bt_shengyg.png"));
    ZV_Music::pauseBGM();
    ZV_Music::setCanPlay(false);
  } else {
    ZV_Music::setCanPlay(true);
    ZV_Music::playButtonSound();
    m_soundItem->setNormalImage(frameSprite("zv_bt_shengyk.png"));
    m_soundItem->setSelectedImage(frameSprite("zv_bt_shengyk.png"));
    ZV_Music::resumeBGM("roomback.mp3");
  }
}

void RoomLayer::keyBackClicked() { backPreScene(nullptr); }

// Serves both the back key, which passes null, and the back button, which passes its menu item. It
// does nothing while a prompt, message box or listed dialog is up; those have to be closed first.
void RoomLayer::backPreScene(zge::Ref* sender) {
  if (PromptBox::isShowed || UIMessageBox::isShowed) return;
  for (const char* name : backKeyDialogs())
    if (DialogRegistry::isShowed(name)) return;
  setKeypadEnabled(false);
  ZV_Music::playButtonSound();
  ZV_Music::stopBGM();
  net()->closeCurrentSocket();
  room()->reset();
  // Disables the tapped item against a second tap. For the back key the sender is null, the cast
  // gives null and the step is skipped.
  if (auto* item = dynamic_cast<zge::MenuItem*>(sender)) item->setEnabled(false);
  // Makes onStart refuse a quick start that arrives after the user has chosen to leave.
  m_startPhase = StartPhase::Leaving;
  // With m_nlFlagInto set the way back leads to the login screen, otherwise to the hall.
  zge::Scene* next = ScreenRegistry::create(g_GlobalUnits.m_nlFlagInto != 0 ? ScreenRegistry::LoginScene
                                                                           : ScreenRegistry::HallScene);
  if (g_GlobalUnits.m_nlFlagInto != 0 && sSDKName == "baidu") zjava::JavaPart::get()->showFuChuang();
  zge::Director::getInstance()->replaceScene(next);
}

void RoomLayer::onReturnLoginLayer(zge::Ref*) {
  ZV_Music::stopBGM();
  net()->closeCurrentSocket();
  room()->reset();
  LoginLayer::isChangeAcount = true;
  // The scene change waits for the timer, so this handler returns to the notification centre
  // before the layer that is being notified gets replaced.
  scheduleOnce(schedule_selector(RoomLayer::toLoginLayer), 0.01f);
}

void RoomLayer::toLoginLayer(float) {
  zge::log("returnToLoginLayer");
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LoginScene));
  if (sSDKName == "baidu") zjava::JavaPart::get()->showFuChuang();
}

// ---- answers of the login server ----

void RoomLayer::refreshPanelFromUser() {
  // Shows the global user record, not figures from the answer. Whoever posts the notification must
  // have updated that record beforehand, or the old balance stays on the panel.
  if (m_userInfo && user()) m_userInfo->setValue(user()->lGold, user()->lCoupons);
}

void RoomLayer::onPesent(zge::Ref* record) {
  auto* r = dynamic_cast<tagScoreGifObj*>(record);
  if (!r) return;
  prompt(11, bounded(r->text, sizeof r->text).c_str());
  // Here 0 means success. The meaning differs between records: onLevelResultInfo shows nothing on
  // 0, and onSetInforResult takes 1 as success.
  if (r->result == 0) refreshPanelFromUser();
}

void RoomLayer::onCharge(zge::Ref* record) {
  auto* r = dynamic_cast<tagChargeObj*>(record);
  // m_chargeShow is switched off when the relief dialog opens, so the charge answer that follows
  // brings up no extra prompt from the lobby.
  if (!r || !m_chargeShow) return;
  prompt(11, bounded(r->text, sizeof r->text).c_str());
  if (r->result == 0) refreshPanelFromUser();
}

void RoomLayer::onUpdateScore(zge::Ref* record) {
  auto* r = dynamic_cast<tagPCLevelReusltObj*>(record);
  if (!r) return;
  prompt(11, bounded(r->text, sizeof r->text).c_str());
  refreshPanelFromUser();
}

void RoomLayer::onSoonRechage(zge::Ref* record) {
  auto* r = dynamic_cast<tagGetCZinfoResultObj*>(record);
  if (!r) return;
  // Each question opens its own connection to the login server, so it is closed as soon as the
  // answer is here, even if the record turns out to be invalid.
  net()->closeCurrentSocket();
  if (r->valid == 0) return;
  // The answer does not say why it was asked for. The requester leaves the reason in
  // m_nOfferOrigin: 1 or 2 from checkUpDownLevel, 1 from onStart and 4 from requestLinQuJiuJi. It
  // has to be set before the answer comes in.
  switch (g_GlobalUnits.m_nOfferOrigin) {
    case 1:
      ZV_Music::playEffect("effect_show_pochan.mp3", false);
      openDialog("PainfulBankruptcyDialog", 105, 0, r);
      break;
    case 2:
      ZV_Music::playEffect("effect_show_leveldown.mp3", false);
      openDialog("CanTongJiangJiDialog", 105, 0, r);
      break;
    case 3:
      openDialog("UIGiftDlg", 103, 100, r);
      break;
    case 4:
      m_chargeShow = false;
      ZV_Music::playEffect("effect_show_jiuji.mp3", false);
      openDialog("UILevelReliefDlg", 105, 0, r);
      break;
    default:
      break;
  }
}

void RoomLayer::onLevelResultInfo(zge::Ref* record) {
  auto* r = dynamic_cast<tagPCLevelReusltObj*>(record);
  if (!r) return;
  net()->closeCurrentSocket();
  // A result of 0 means there is nothing to show. Otherwise kind picks the dialog, 2 for up, 1 for
  // down and 0 for bankrupt, and is also passed on as the dialog's kind.
  if (r->result == 0) return;
  if (r->kind == 2) {
    ZV_Music::playEffect("effect_show_levelup.mp3", false);
    openDialog("UILevelUpDlg", 103, 2, r);
  } else if (r->kind == 1) {
    openDialog("UILevelDownDlg", 103, 1, r);
  } else if (r->kind == 0) {
    openDialog("UILevelPochanDlg", 103, 0, r);
  }
}

void RoomLayer::onLingqu(zge::Ref* record) {
  auto* r = dynamic_cast<tagGetPCinfoResultObj*>(record);
  if (!r) return;
  zge::log("lScore:%ld,lGoldEggs:%ld", static_cast<long>(gold()), static_cast<long>(user() ? user()->lCoupons : 0));
  net()->closeCurrentSocket();
  // Both texts are kept in the global record rather than shown here. snprintf cuts them to the
  // size of the target and always terminates them.
  std::snprintf(g_GlobalUnits.m_szReliefText1, sizeof g_GlobalUnits.m_szReliefText1, "%s",
                bounded(r->text1, sizeof r->text1).c_str());
  std::snprintf(g_GlobalUnits.m_szReliefText2, sizeof g_GlobalUnits.m_szReliefText2, "%s",
                bounded(r->text2, sizeof r->text2).c_str());
}

void RoomLayer::onSetInforResult(zge::Ref* record) {
  auto* r = dynamic_cast<tagModifyIndividualResultobject*>(record);
  if (!r) return;
  net()->closeCurrentSocket();
  // 1 means everything was changed, 2 everything except the nickname; any other value changes
  // nothing locally. The server's text is shown in all three cases.
  if (r->result == 1) {
    zge::log("修改成功");
    updateUserInfor(true);
    if (m_userInfo) m_userInfo->updateUserinfor(true);
  } else if (r->result == 2) {
    zge::log("修改成功,昵称失败");
    updateUserInfor(false);
    if (m_userInfo) m_userInfo->updateUserinfor(false);
  } else {
    zge::log("修改失败");
  }
  prompt(14, bounded(r->text, sizeof r->text).c_str());
}

// Copies the values that were sent in the change request, because the answer carries only a result
// and a text. It must therefore run only after the server has accepted them.
void RoomLayer::updateUserInfor(bool withNickname) {
  tagGlobalUserData* u = user();
  if (!u) return;
  const CMD_GP_ModifyIndividual& own = g_GlobalUnits.m_modifyIndividual;
  u->wFaceID = static_cast<uint16_t>(own.nFaceID);
  u->cbGender = static_cast<uint8_t>(own.nGender);
  if (withNickname) {
    // Copies the whole field, so the source array has to be at least as large as the target. The
    // last byte is then set to zero in case the name fills the field.
    std::memcpy(u->szNickName, own.szNickName, sizeof u->szNickName);
    u->szNickName[sizeof u->szNickName - 1] = '\0';
  }
  std::snprintf(u->szPhone, sizeof u->szPhone, "%s", bounded(own.szPhone, sizeof own.szPhone).c_str());
  const std::string password = bounded(own.szPassword, sizeof own.szPassword);
  // An empty password means that none was entered for the change, so the stored one is kept.
  if (!password.empty()) zge::ProtectedStore::getInstance()->set(kPasswordKey, password);
}

void RoomLayer::getSDKOrder(zge::Ref* record) {
  auto* r = dynamic_cast<tagScoreGifObj*>(record);
  if (!r || !user()) return;
  // A result of 1 ends the order with the server's message. Any other result goes on to the
  // channel's payment with the values from the record and the current user.
  if (r->result == 1) {
    prompt(11, bounded(r->text, sizeof r->text).c_str(), 60);
    return;
  }
  zge::log("lScore: %ld, SdkPayMoney: %d", static_cast<long>(gold()), iSDKPayMoney);
  zjava::JavaPart::get()->startSDKPay(r->gold, static_cast<int>(user()->dwUserID), iSDKPayMoney,
                                      bounded(user()->szAccount, sizeof user()->szAccount), user()->lGold);
}

// ---- first entry of the day and the chain ----

void RoomLayer::todayFistTimeInRoomLayer() {
  // Decides which half of the feature word applies and whether the entry pop-ups may show again.
  // The steps build on each other: a changed word clears the two flags, then a new user and after
  // that a new day can set them again.
  const uint32_t id = user() ? user()->dwUserID : 0;
  if (!s_remembered) {
    s_remembered = true;
    s_rememberedWord = g_GlobalUnits.m_nFeatureWord;
    s_rememberedUser = id;
  }
  // The global word is overwritten with a half further down. If that half differs from the
  // remembered word, the next lobby of the same process lands here and leaves out the hint and the
  // activity list.
  if (g_GlobalUnits.m_nFeatureWord != s_rememberedWord) {
    s_firstTimeShowNewActivity = false;
    s_firstTimeShowHD = false;
  }
  if (id != s_rememberedUser) {
    s_rememberedUser = id;
    s_firstTimeShowNewActivity = true;
    s_firstTimeShowHD = true;
  }
  const int64_t stored = readLocalConfigInt64(localConfigKey(id, kStartDaySlot), 0);
  const int64_t t = now();
  if (isNewDay(stored, t)) {
    writeLocalConfigInt64(localConfigKey(id, kStartDaySlot), t);
    s_firstTimeShowNewActivity = true;
    s_firstTimeShowHD = true;
    // Takes one half on the first entry of the day and the other half on later entries. The source
    // is always the remembered full word, so a repeated entry does not halve an already halved
    // one.
    g_GlobalUnits.m_nFeatureWord = featureWordHalf(s_rememberedWord, true);
    getRechargeConfig();
    const int64_t lastShare = readLocalConfigInt64(localConfigKey(id, kLastShareSlot), 0);
    // For whole seconds this is the same limit as in judgeNeedShare: at least kShareWeekSeconds.
    // Setting the count back to 0 means the share tip is not asked for again until another relief
    // claim has been counted.
    if (t - lastShare > kShareWeekSeconds - 1 && iWeiXinConfigType != 1)
      writeLocalConfigValue(localConfigKey(id, kReliefClaimsSlot), "0");
  } else {
    g_GlobalUnits.m_nFeatureWord = featureWordHalf(s_rememberedWord, false);
    std::string cached;
    const std::string path = cachePathForUrl(kOrderPath);
    // Later entries of the same day use the cached reply and download only if it is missing or
    // unreadable. The first entry of a day always downloads afresh.
    if (!path.empty() && zge::FileUtils::getInstance()->readFile(path, cached, webreply::kMaxReplyBytes)) {
      m_rechargeConfig = cached;
    } else {
      getRechargeConfig();
    }
  }
}

void RoomLayer::getRechargeConfig() {
  download(service("%s", kOrderPath), this, callfuncO_selector(RoomLayer::getRechargeConfigCallBack));
}

void RoomLayer::getRechargeConfigCallBack(zge::Ref* url) {
  std::string text;
  const std::string path = cachePathForUrl(urlOf(url));
  // On failure the previous configuration is kept. If there is none yet, rechargeDefaultTag()
  // falls back to its default.
  if (path.empty() || !zge::FileUtils::getInstance()->readFile(path, text, webreply::kMaxReplyBytes)) {
    zge::log("czcityorder: no readable reply");
    return;
  }
  m_rechargeConfig = text;
}

int RoomLayer::getRechargeDefaultTag() const {
  return rechargeDefaultTag(sSDKName, g_GlobalUnits.m_nlFlagInto, iWeiXinConfigType, m_rechargeConfig);
}

void RoomLayer::checkUpDownLevel() {
  MsgDispatch* d = net();
  // Any connection left from before is dropped and the room state cleared first, so the login
  // server connection starts fresh.
  d->closeCurrentSocket();
  room()->reset();
  if (!d->connectLoginServer()) {
    prompt(2, nullptr);
    return;
  }
  // The return code left by the previous screen selects the offer. 7 asks for the bankruptcy offer
  // if the gold is below the line and for the step-down offer otherwise; 6 asks for the level
  // dialog. With any other code the connection is not needed and is closed again.
  if (g_GlobalUnits.m_nReturnCode == 7) {
    g_GlobalUnits.m_nOfferOrigin = bankrupt() ? 1 : 2;
    d->sendGetCZConfigPacket(static_cast<unsigned long>(g_GlobalUnits.m_nOfferOrigin));
  } else if (g_GlobalUnits.m_nReturnCode == 6) {
    g_GlobalUnits.m_nOfferOrigin = 3;
    d->sendLevelConfigPacket(2);
  } else {
    d->closeCurrentSocket();
  }
  // Used up, so the same offer does not come back on the next entry. A failed connection returns
  // earlier and leaves the code in place for another attempt.
  g_GlobalUnits.m_nReturnCode = 0;
}

// Runs one step of the entry pop-ups per notification. Each case raises the counter before it
// acts, so a kProgress posted within the step already finds the next case. After step 2 the
// counter stands at 3 and further notifications are ignored.
void RoomLayer::tanKuangProgressCallBack(zge::Ref*) {
  auto post = [] { zge::NotificationCenter::getInstance()->postNotification(kProgress); };
  switch (m_chainStep) {
    case 0:
      m_chainStep = 1;
      if (feature(FEATURE_DAILY_DRAW)) {
        requestLuckDrawDataByType(1, true);
      } else {
        post();
      }
      break;
    case 1:
      m_chainStep = 2;
      // With the feature off, a game server login or the hint already barred, there is nothing to
      // wait for and the chain moves on at once. Otherwise the hint is fetched, and its box
      // reports progress when closed.
      if (!feature(FEATURE_ACTIVITY_HINT) || net()->getLoginState() == LOGIN_STATE_GAME_SERVER ||
          !s_firstTimeShowHD) {
        post();
      } else if (!(sSDKName == "gamebase" || (is_SDK_Control_Task && g_GlobalUnits.m_nlFlagInto != 0))) {
        g_GlobalUnits.checkTaskTishiFromHttp();
      }
      break;
    case 2:
      m_chainStep = 3;
      // The last step: opens the activity list by itself if the feature is on, it has not been
      // shown yet, no frame dialog is up and the channel also has the activity button.
      if (feature(FEATURE_ACTIVITY_LIST) && s_firstTimeShowNewActivity && !DialogRegistry::isShowed(kFrameBase) &&
          (!is_SDK_Control_Task || g_GlobalUnits.m_nlFlagInto == 0)) {
        s_firstTimeShowNewActivity = false;
        lock();
        // A list fetched earlier in this process is shown from the cached reply; the callback is
        // called directly with the address, as if a download had just finished.
        if (s_activityFetched) {
          getActivityConfigCallBack(zge::String::create(service("/gameyw/index.asp")));
        } else {
          onHuoDong(this);
        }
      }
      break;
    default:
      break;
  }
}

void RoomLayer::onHttpRequestTaskCompleted(zge::Ref*) {
  // The notification also comes when loading the hint did not succeed; without its texts there is
  // no box to build.
  if (!g_GlobalUnits.m_bTaskTishiLoaded) return;
  DialogArgs args;
  args.text1 = bounded(g_GlobalUnits.m_szTaskTishiA, sizeof g_GlobalUnits.m_szTaskTishiA);
  args.text2 = bounded(g_GlobalUnits.m_szTaskTishiB, sizeof g_GlobalUnits.m_szTaskTishiB);
  zge::Node* box = DialogRegistry::create(kTaskTishi, args);
  if (!box) {
    // The box would post the chain's progress when it closes; without it the chain goes on now.
    zge::NotificationCenter::getInstance()->postNotification(kProgress);
    return;
  }
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  box->setPosition({win.width / 2, win.height / 2});
  if (!box->getParent()) addChild(box, kPromptZ);
}

// ---- requests of the bottom row ----

void RoomLayer::onTask(zge::Ref*) {
  ZV_Music::playButtonSound();
  lock();
  // The lock is lifted in getTaskCallBack, or in downLoadError if the request fails. The dialog is
  // given the URL and finds the reply through it.
  download(service("/gameyw/gettaskbyuid.asp?userid=%lu", userId()), this, callfuncO_selector(RoomLayer::getTaskCallBack));
}

void RoomLayer::getTaskCallBack(zge::Ref* url) {
  unlock();
  openDialog(kNewTask, 105, 0, nullptr, urlOf(url));
}

void RoomLayer::onHuoDong(zge::Ref* sender) {
  // The chain passes the layer itself: no button sound then.
  if (sender != this) ZV_Music::playButtonSound();
  // Tested before the lock is taken, so a refused call leaves nothing that would have to be
  // unlocked.
  if (DialogRegistry::isShowed(kFrameBase)) return;
  lock();
  if (s_activityFetched) {
    getActivityConfigCallBack(zge::String::create(service("/gameyw/index.asp")));
    return;
  }
  // Version name and device number are free text, so they are encoded before going into the query;
  // a "&" in them would otherwise start a new parameter.
  const std::string version = zvhttp::encodeQueryValue(sActivityVersionName);
  const std::string mid = zvhttp::encodeQueryValue(zjava::JavaPart::get()->getEMEI());
  download(service("/gameyw/index.asp?userid=%lu&version=%s&mid=%s", userId(), version.c_str(), mid.c_str()), this,
           callfuncO_selector(RoomLayer::getActivityConfigCallBack));
}

void RoomLayer::getActivityConfigCallBack(zge::Ref* url) {
  if (DialogRegistry::isShowed(kFrameBase)) return;
  unlock();
  openDialog(kActivity, 105, 0, nullptr, urlOf(url));
  // From now on onHuoDong and chain step 2 reuse the cached reply for the rest of the process.
  s_activityFetched = true;
}

// True when a frame dialog is up and the recreation hall is not. While the hall is open the draws
// stay available.
bool RoomLayer::frameShownOutsideHall() const {
  return DialogRegistry::isShowed(kFrameBase) && !DialogRegistry::isShowed(kRecreation);
}

// Entry point for the daily draw (1) and the rounds draw (2). When onEnterTransitionDidFinish asks
// for 2 and then 1, the first goes out at once and the second is queued until the first has been
// answered or has failed.
void RoomLayer::requestLuckDrawDataByType(int type, bool fromChain) {
  if (sSDKName == "0" || frameShownOutsideHall()) return;
  if (m_drawInFlight) {
    // Both types answer into one cache file: the second waits for the first reply.
    m_drawQueue.push_back({type, fromChain});
    return;
  }
  sendDrawRequest({type, fromChain});
}

// Marks the slot as taken and remembers the request, because the download callback gets only the
// URL and could not tell whether the chain had asked. The gold draw is sent without a level.
void RoomLayer::sendDrawRequest(const DrawRequest& request) {
  lock();
  m_drawInFlight = true;
  m_drawCurrent = request;
  if (request.type == 3) {
    download(service("%s?userid=%lu&type=%d", kGiftPath, userId(), 3), this,
             callfuncO_selector(RoomLayer::jinBiChouJiangCallBack));
    return;
  }
  // Worked out when the request is sent, not when it is queued, so a waiting request uses the gold
  // balance of that moment. The same level fills both query fields.
  const int level = net()->getLevelbyScore(static_cast<int>(gold()));
  zge::log("requestLuckDrawDataByType type %d level %d", request.type, level);
  download(service("%s?userid=%lu&type=%d&level=%d&slevel=%d", kGiftPath, userId(), request.type, level, level), this,
           request.type == 2 ? callfuncO_selector(RoomLayer::getLuckDrawCallBack)
                             : callfuncO_selector(RoomLayer::getLuckDrawCallBack2));
}

// Frees the slot, then starts the oldest waiting request, which takes the slot again. Every
// outcome of a draw has to end here, or the queue would stand still.
void RoomLayer::nextDrawRequest() {
  m_drawInFlight = false;
  if (m_drawQueue.empty()) return;
  DrawRequest next = m_drawQueue.front();
  m_drawQueue.pop_front();
  sendDrawRequest(next);
}

// Each type has its own callback, since the URL alone is all that the download passes back; the
// two only add the type.
void RoomLayer::getLuckDrawCallBack(zge::Ref* url) { drawAnswered(2, url); }
void RoomLayer::getLuckDrawCallBack2(zge::Ref* url) { drawAnswered(1, url); }

void RoomLayer::drawAnswered(int type, zge::Ref* url) {
  // Copied now, because nextDrawRequest() at the end may overwrite m_drawCurrent with the next
  // request.
  const bool fromChain = m_drawCurrent.fromChain;
  const std::string answered = urlOf(url);
  // Opening the dialog or posting a notification can lead to the lobby being released. The extra
  // reference keeps the layer alive until nextDrawRequest() has run.
  zge::RefPtr<RoomLayer> keep(this);
  if (!(sSDKName == "0" || frameShownOutsideHall())) {
    unlock();
    // The feature is tested again here, because the reply arrives later than the tap or the chain
    // step that asked for it.
    if (feature(type == 2 ? FEATURE_ROUNDS_DRAW : FEATURE_DAILY_DRAW)) {
      // The dialog counts the other way round from the request: the rounds draw, type 2, opens as
      // kind 1, and the daily draw, type 1, as kind 2.
      zge::Node* dialog = openDialog(kLuckDraw, 105, type == 2 ? 1 : 2, nullptr, answered);
      // The dialog posts the chain's progress when it closes; an empty slot must not stall it.
      if (!dialog && fromChain) zge::NotificationCenter::getInstance()->postNotification(kProgress);
    }
  }
  // Runs even when no dialog was opened, so a reply that is passed over does not block the
  // requests behind it.
  nextDrawRequest();
}

void RoomLayer::onDjflClickCallBack(zge::Ref*) {
  if (sSDKName == "0") return;
  ZV_Music::playButtonSound();
  if (feature(FEATURE_ROUNDS_DRAW)) requestLuckDrawDataByType(2);
}

void RoomLayer::onMrflClickCallBack(zge::Ref*) {
  if (sSDKName == "0") return;
  ZV_Music::playButtonSound();
  if (feature(FEATURE_DAILY_DRAW)) requestLuckDrawDataByType(1);
}

void RoomLayer::onJinBiChouJiang(zge::Ref*) {
  // Does not go through requestLuckDrawDataByType, so an open frame dialog does not stop it. It
  // needs its feature bit and a user whose lAge reaches the minimum held in the feature word.
  if (sSDKName == "0" || !feature(FEATURE_GOLD_DRAW)) return;
  if (!user() || user()->lAge < featureGoldDrawMinAge(g_GlobalUnits.m_nFeatureWord) || sSDKName == "jrtt") return;
  // The gold draw answers into the same cache file as the other two: it waits its turn too.
  if (m_drawInFlight) {
    m_drawQueue.push_back({3, false});
    return;
  }
  sendDrawRequest({3, false});
}

void RoomLayer::jinBiChouJiangCallBack(zge::Ref* url) {
  // Held for the same reason as in drawAnswered: showing the dialog may release the lobby before
  // the next request is started.
  zge::RefPtr<RoomLayer> keep(this);
  unlock();
  showGoldDraw(url);
  nextDrawRequest();
}

void RoomLayer::showGoldDraw(zge::Ref* url) {
  webreply::Reply r = webreply::readCachedReply(urlOf(url));
  const Json::Value* cfg = r.ok() ? webreply::objectMember(r.root, "config") : nullptr;
  std::optional<int32_t> giftscore = cfg ? webreply::intMember(*cfg, "giftscore") : std::nullopt;
  // The server answers -1 when the gold does not suffice, and then only a message is shown. An
  // unreadable reply or a missing giftscore still opens the dialog, which receives the URL.
  if (giftscore && *giftscore == -1) {
    if (UIMessageBox* box = UIMessageBox::create("金币不足，无法抽奖", "", true)) box->show();
    return;
  }
  openDialog(kGoldDraw, 105, 3, nullptr, urlOf(url));
}

void RoomLayer::onShareClick(zge::Ref*) {
  if (iWeiXinConfigType == 1) return;
  KvlLog::instance()->saveLog("onShareClick");
  // Opening the share dialog takes the badge away. It comes back only when a share count is
  // received again.
  if (m_shareBadge) {
    m_shareBadge->removeFromParentAndCleanup(true);
    m_shareBadge = nullptr;
  }
  openDialog(kShare, 105);
}

void RoomLayer::requestShareCount() {
  download(service("/gameyw/share/getscbyuid.asp?userid=%lu", userId()), this, callfuncO_selector(RoomLayer::getShareCount));
}

void RoomLayer::getShareCount(zge::Ref* url) {
  std::optional<int64_t> n = webreply::readCachedNumber(urlOf(url), INT32_MIN, INT32_MAX);
  if (!n) {
    zge::log("getscbyuid: the reply is not a number");
    return;
  }
  // A count below 1 shows no badge and removes an existing one, so the digit label below is given
  // only positive numbers.
  if (*n < 1) {
    if (m_shareBadge) m_shareBadge->removeFromParentAndCleanup(true);
    m_shareBadge = nullptr;
    return;
  }
  // Null when the row has no share button, or when the reply arrives after onExit has cleared the
  // pointers.
  if (!m_shareButton) return;
  const std::string text = std::to_string(*n);
  // An existing badge only gets a new number; building a second one would stack two bubbles on the
  // button.
  if (m_shareBadge) {
    if (auto* l = dynamic_cast<zge::LabelAtlas*>(m_shareBadge->getChildByTag(kShareBadgeTag))) l->setString(text);
    return;
  }
  m_shareBadge = frameSprite("share_img_tips_bubble.png");
  m_shareBadge->setPosition({50, 40});
  // The picture holds digits in cells of 20 by 23 starting at '0', so a '3' is taken from the cell
  // that begins at 60. It has no cell for a minus sign.
  zge::LabelAtlas* label = zge::LabelAtlas::create(text, "taa_img_baishuzi.png", 20, 23, '0');
  label->setAnchorPoint({0.5f, 0.5f});
  label->setPosition({m_shareBadge->getContentSize().width / 2, m_shareBadge->getContentSize().height / 2});
  m_shareBadge->addChild(label, 1, kShareBadgeTag);
  m_shareButton->addChild(m_shareBadge, 5);
}

void RoomLayer::downLoadError(zge::Ref* object) {
  const std::string url = urlOf(object);
  // Without the URL the failed request cannot be told: the manager already lifted the lock.
  if (url.empty()) return;
  const std::string stem = zvhttp::urlStem(url);
  // The success notification for this address will not come, so its observer is removed; a later
  // request registers its own.
  zge::NotificationCenter::getInstance()->removeObserver(this, "down_" + stem);
  // A failed draw request lets the one waiting behind it go.
  if (m_drawInFlight && stem == zvhttp::urlStem(kGiftPath)) nextDrawRequest();
  // The share count runs in the background and takes no lock, so its failure stays silent. The
  // message is also left out while a draw or share dialog is showing.
  if (!DialogRegistry::anyShowed({kLuckDraw, kShare, kGoldDraw}) && stem != kShareCountStem) {
    unlock();
    if (UIMessageBox* box = UIMessageBox::create("网络异常，请检查你的网络！", "", true)) box->show();
  }
}

// ---- relief ----

bool RoomLayer::judgeNeedShare() const {
  // Missing entries read as 0. Someone who has never shared therefore passes the time test, but
  // without a counted relief claim is still not asked to share.
  const uint32_t id = user() ? user()->dwUserID : 0;
  return judgeNeedShare(now(), readLocalConfigInt64(localConfigKey(id, kLastShareSlot), 0),
                        readLocalConfigInt(localConfigKey(id, kReliefClaimsSlot), 0), iWeiXinConfigType);
}

// Three ways: a user who is not bankrupt gets an explanation with a way to the shop, one who is
// due for a share gets the share tip first, and everyone else claims at once.
void RoomLayer::onLinQuJiuJi(zge::Ref*) {
  ZV_Music::playButtonSound();
  if (!bankrupt()) {
    m_notBankruptBox = UIMessageBox::create(true, {465, 290});
    if (m_notBankruptBox) m_notBankruptBox->show(this, callfuncN_selector(RoomLayer::notNeedJiuJiContent));
  } else if (judgeNeedShare()) {
    m_shareBox = UIMessageBox::create(true, {465, 290});
    if (m_shareBox) {
      m_shareBox->show(this, callfuncN_selector(RoomLayer::shareTipBoxContent));
      // Closing the tip without sharing still leads to the claim, through shareTipBoxClose().
      m_shareBox->setCloseCallBack(this, callfunc_selector(RoomLayer::shareTipBoxClose));
    }
  } else {
    requestLinQuJiuJi(0);
  }
}

void RoomLayer::notNeedJiuJiContent(zge::Node* content) {
  const zge::Size s = content->getContentSize();
  zge::LabelTTF* a = zge::LabelTTF::create("您没有破产，无法领取救济！", "Arial", 24);
  a->setColor({97, 21, 5});
  a->setPosition({s.width / 2, s.height - 70});
  content->addChild(a);
  zge::Sprite* line = frameSprite("share_img_wjlb_line.png");
  line->setScale(1.3f);
  line->setPosition({s.width / 2, s.height - 100});
  content->addChild(line);
  zge::LabelTTF* b = zge::LabelTTF::create("充值秒升高级玩家，级别越高，\n获得的礼券，抽奖奖励越丰厚！", "Arial", 20);
  b->setColor({226, 82, 16});
  b->setPosition({s.width / 2, s.height / 2 - 10});
  content->addChild(b);
  zge::MenuItemSprite* go = zge::MenuItemSprite::create(frameSprite("jj_btn_kshqjb.png"), frameSprite("jj_btn_kshqjb.png"),
                                                        this, menu_selector(RoomLayer::onQuKanKan));
  go->setPosition({s.width / 2, 50});
  zge::Menu* m = zge::Menu::create(go);
  m->setPosition({0, 0});
  content->addChild(m, 2);
}

void RoomLayer::onQuKanKan(zge::Ref* sender) {
  // The box is closed and forgotten before the recharge dialog opens, so the pointer is not used
  // again once the box is gone.
  if (m_notBankruptBox) m_notBankruptBox->dismiss();
  m_notBankruptBox = nullptr;
  onRecharge(sender);
}

void RoomLayer::shareTipBoxContent(zge::Node* content) {
  // Set while the box is being filled, so that from here on either its close or the share can
  // start the claim.
  s_needJiuJi = true;
  const zge::Size s = content->getContentSize();
  zge::Node* light = zge::Node::create();
  light->setPosition({s.width / 2 - 130, s.height / 2 + 20});
  for (int i = 0; i < 6; ++i) {
    zge::Sprite* ray = frameSprite("lm_light.png");
    ray->setRotation(30.0f * i);
    ray->setScale(0.5f);
    light->addChild(ray);
  }
  // 90 degrees per second: the light turns once in four seconds.
  light->runAction(zge::RepeatForever::create(zge::RotateBy::create(1.0f, 90)));
  content->addChild(light);
  zge::Sprite* pic = frameSprite("share_dt_fxxz_img.png");
  pic->setPosition(light->getPosition());
  content->addChild(pic, 1);
  zge::LabelTTF* a = zge::LabelTTF::create("亲~好游戏要分享给大\n家喔~", "Arial", 22);
  a->setColor({72, 38, 13});
  a->setPosition({s.width / 2 + 70, s.height / 2 + 50});
  content->addChild(a);
  zge::Sprite* line = frameSprite("share_img_wjlb_line.png");
  line->setPosition({s.width / 2 + 70, s.height / 2 + 10});
  content->addChild(line);
  zge::LabelTTF* b = zge::LabelTTF::create("分享红包有超多免费金币拿哦~", "Arial", 18);
  b->setColor({255, 126, 73});
  b->setPosition({s.width / 2 + 70, s.height / 2 - 20});
  content->addChild(b);
  m_shareBoxButton = ImageButton::create("share_btn_fhb.png", "share_btn_fhb.png", this,
                                         menu_selector(RoomLayer::directerShare), -1100);
  if (m_shareBoxButton) {
    m_shareBoxButton->setPosition({s.width / 2, 50});
    m_shareBoxButton->getNormalImage()->setName("share-invite-button");
    content->addChild(m_shareBoxButton, 2);
  }
}

// Called directly and also by scheduleOnce, hence the unused float. The connection is closed and
// the room reset before the login server is asked.
void RoomLayer::requestLinQuJiuJi(float) {
  lock();
  MsgDispatch* d = net();
  d->closeCurrentSocket();
  room()->reset();
  if (!d->connectLoginServer()) return;
  // Set before the request is sent, so that onSoonRechage opens the relief dialog for the answer.
  g_GlobalUnits.m_nOfferOrigin = 4;
  d->sendGetCZConfigPacket(4);
}

// Runs whenever the tip box closes, including the close that getShareNumber causes itself. Both
// pointers are cleared, since the button goes with the box; a share code arriving later finds them
// null and skips them.
void RoomLayer::shareTipBoxClose() {
  m_shareBox = nullptr;
  m_shareBoxButton = nullptr;
  // The balance is tested again, because it may have risen above the line while the box was open.
  if (s_needJiuJi && bankrupt()) requestLinQuJiuJi(0);
  s_needJiuJi = false;
}

void RoomLayer::directerShare(zge::Ref*) {
  // Prevents a second code request while the first is running. getShareNumber enables the button
  // again if no code came back.
  if (m_shareBoxButton) m_shareBoxButton->setDisabled(true);
  download(service("/gameyw/share/getcodebyuid.asp?userid=%lu", userId()), this,
           callfuncO_selector(RoomLayer::getShareNumber));
}

void RoomLayer::getShareNumber(zge::Ref* url) {
  webreply::Reply r = webreply::readCachedReply(urlOf(url));
  const Json::Value* code = r.ok() ? webreply::objectMember(r.root, "getcode") : nullptr;
  const std::string text = code ? webreply::textMember(*code, "code").value_or("") : "";
  // An unreadable reply, a missing "getcode" object and an empty code are treated alike: nothing
  // is shared, and the tip box stays open for another try.
  if (text.empty()) {
    if (UIMessageBox* box = UIMessageBox::create("获取红包码失败！", "", true)) box->show();
    if (m_shareBoxButton) m_shareBoxButton->setDisabled(false);
    return;
  }
  const std::string link = webreply::textMember(*code, "url").value_or("");
  const std::string title = webreply::textMember(*code, "title").value_or("");
  char picture[1024];
  std::snprintf(picture, sizeof picture, "%sjietu.png", zge::FileUtils::getInstance()->getWritablePath().c_str());
  // A picture that could not be written is only logged; the invitation still goes out with the
  // same path.
  if (!zge::Picture::writePng(picture)) zge::log("getShareNumber: the screen picture was not written");
  // The invitation's close must not claim relief: the share's success does that.
  const bool need = s_needJiuJi;
  if (m_shareBox) {
    // Taken as a local copy, because dismiss() leads to shareTipBoxClose(), which sets m_shareBox
    // to null. With the flag at false that close does not claim; putting it back afterwards leaves
    // the claim to shareSuccess(). If the user closed the box before the code arrived, the flag
    // was already used up and no second claim follows.
    UIMessageBox* box = m_shareBox;
    s_needJiuJi = false;
    box->dismiss();
    s_needJiuJi = need;
  }
  char line[160];
  std::snprintf(line, sizeof line, "红包码：%s", text.c_str());
  zjava::JavaPart::get()->weiXinShare(2, title, line, link, picture);
  shareSuccess(nullptr);
}

void RoomLayer::shareSuccess(zge::Ref*) {
  // The claim follows two seconds later, and only if the user is still bankrupt at this point. The
  // flag is cleared either way, so calling this again claims nothing.
  if (s_needJiuJi && bankrupt()) scheduleOnce(schedule_selector(RoomLayer::requestLinQuJiuJi), 2.0f);
  s_needJiuJi = false;
}
