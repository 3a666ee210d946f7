/*
 * Builds one row of the activity list and carries out its button. initWithData() lays out the row
 * by its type and shows the picture from the cache, or downloads it and lets onPicture() put it
 * in. A tap enters onButton(), which opens the row's page if it has an address and otherwise goes
 * through actByType() to a dialog, a notification or a draw request. A draw locks the scene in
 * requestDraw(), and its reply handler unlocks it, closes the owner and opens the draw dialog. The
 * row reaches its frame through m_owner, so the handlers test ownerClosing() before acting.
 */
#include "rewards/ActivityItem.h"

#include <cstdio>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/GlobalUnits.h"
#include "core/KvlLog.h"
#include "core/ZV_Music.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/Texture.h"
#include "platform/java/JavaPart.h"
#include "rewards/ActivityDialog.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_myclass/MyMenuItem.h"

using zge::Vec2;

namespace {
constexpr int kGameId = 370;
// Handed to LockScene() with a draw request; the reply handlers unlock the scene themselves.
constexpr float kDrawLockSeconds = 10;
constexpr int kOpenedDialogZ = 105;
const char kFont[] = "HelveticaNeue-Bold";
const char kDrawPath[] = "/gameyw/getgiftbyuid1.asp";

const tagGlobalUserData* user() { return g_GlobalUnits.getGolbalUserData(); }
unsigned long userId() { return user() ? user()->dwUserID : 0; }
// True when the given bit is set in the feature word; the cast keeps the mask operation unsigned.
bool feature(uint32_t bit) { return (static_cast<uint32_t>(g_GlobalUnits.m_nFeatureWord) & bit) != 0; }

// Gives an empty text for null or for an object that is no zge::String, as dynamic_cast yields
// null in both cases.
std::string urlOf(zge::Ref* object) {
  auto* s = dynamic_cast<zge::String*>(object);
  return s ? s->getCString() : std::string();
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Opens a dialog of another screen through the registry, on the running scene.
void openDialog(const char* name, const DialogArgs& args) {
  zge::Node* d = DialogRegistry::create(name, args);
  zge::Scene* scene = zge::Director::getInstance()->getRunningScene();
  // A dialog may already have been attached by its factory, as the registered ActivityDialog calls
  // show() itself, so only one without a parent is added here.
  if (d && !d->getParent() && scene) scene->addChild(d, kOpenedDialogZ);
}
}  // namespace

// The three draws share one picture. An empty result, for ACTIVITY_NO_BUTTON and for unknown types
// such as 0, makes initWithData() leave out the menu.
const char* ActivityItem::buttonFrame(int type) {
  switch (type) {
    case ACTIVITY_LOGIN_DRAW:
    case ACTIVITY_ROUNDS_DRAW:
    case ACTIVITY_GOLD_DRAW: return "taa_btn_qcj.png";
    case ACTIVITY_SHOP: return "taa_btn_qkk.png";
    case ACTIVITY_SIGN_UP: return "taa_btn_bm.png";
    case ACTIVITY_QUICK_START: return "taa_btn_qwp.png";
    case ACTIVITY_SHARE: return "taa_btn_qfx.png";
    default: return "";
  }
}

std::string ActivityItem::pageUrl(const std::string& url) {
  // A server's address opens in the browser only when it is a web page.
  if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) return {};
  if (url.find_first_of(" \t\r\n") != std::string::npos) return {};
  // Large enough: the fixed text takes 18 characters with the game number, and a 64-bit user id at
  // most 20, which makes 39 bytes with the terminator.
  char tail[64];
  std::snprintf(tail, sizeof tail, "userid=%lu&gameid=%d", userId(), kGameId);
  // An address that already has a query is continued: "page?x=1" gets "&userid=7&gameid=370",
  // while "page" gets "?userid=7&gameid=370".
  return url + (url.find('?') == std::string::npos ? "?" : "&") + tail;
}

// Returns null when the row cannot be built; applyList() then skips it.
ActivityItem* ActivityItem::create(const activityData& data, ActivityDialog* owner) {
  auto* row = new ActivityItem();
  if (row->initWithData(data, owner)) {
    row->autorelease();
    return row;
  }
  delete row;
  return nullptr;
}

ActivityItem::~ActivityItem() {
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  // The texture was put in the cache by showPicture() under this key, and is dropped with the row.
  if (!m_pictureKey.empty()) zge::TextureCache::getInstance()->removeTextureForKey(m_pictureKey);
}

bool ActivityItem::initWithData(const activityData& data, ActivityDialog* owner) {
  if (!zge::Layer::init()) return false;
  m_owner = owner;
  m_data = data;
  setContentSize(zge::Size(width, height));

  m_bg = zge::Scale9Sprite::createWithSpriteFrameName("taa_img_neikuang.png");
  if (!m_bg) return false;
  m_bg->setContentSize(zge::Size(590, 90));
  m_bg->setAnchorPoint(Vec2(0, 0));
  m_bg->setPosition(2.5f, 0);
  addChild(m_bg);

  const int type = data.type;
  // A type outside 1 to 8 gets the bare background: no icon, no texts and, because m_icon stays
  // null, no picture either.
  if (type >= 1 && type <= 8) {
    m_icon = zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback("taa_img_hd.png"));
    m_bg->addChild(m_icon);
    LayoutUtil::layoutParentLeft(m_icon, Vec2(5, 0));

    auto* coin = zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback("taa_img_coin.png"));
    coin->setScale(0.9f);
    m_bg->addChild(coin);
    LayoutUtil::layoutParentLeft(coin, Vec2(140, 17));

    auto* name = zge::LabelTTF::create(data.name, kFont, 22, zge::Size(250, 30), zge::TextHAlignment::Left,
                                       zge::TextVAlignment::Bottom);
    name->setColor(zge::Color3B(255, 192, 0));
    m_bg->addChild(name);
    LayoutUtil::layoutParentLeft(name, Vec2(190, 20));

    // Without a button the description may use the right part of the row as well.
    const float memoWidth = type == ACTIVITY_NO_BUTTON ? 410 : 270;
    auto* memo = zge::LabelTTF::create("·" + data.memo, kFont, 15, zge::Size(memoWidth, 50), zge::TextHAlignment::Left,
                                       zge::TextVAlignment::Center);
    memo->setColor(zge::Color3B(230, 130, 50));
    m_bg->addChild(memo);
    LayoutUtil::layoutParentLeft(memo, Vec2(145, -21));
  }

  const std::string button = buttonFrame(type);
  if (!button.empty()) {
    m_menu = zge::Menu::create();
    m_menu->ignoreAnchorPointForPosition(false);
    m_menu->setAnchorPoint(Vec2(0, 0));
    // The button is laid out against its parent, the menu, so the menu must have the background's
    // size before layoutParentRight() runs.
    m_menu->setContentSize(m_bg->getContentSize());
    m_menu->setPosition(0, 0);
    m_button = MyMenuItem::createMyMenuItem(button, button, this, menu_selector(ActivityItem::onButton));
    if (!m_button) return false;
    // A provisional name; applyList() replaces it with one that carries the row's number.
    m_button->setName("activity_button");
    m_menu->addChild(m_button);
    LayoutUtil::layoutParentRight(m_button, Vec2(-25, 0));
    m_bg->addChild(m_menu);
  }

  // Set before the picture is requested, since onPicture() ignores answers while this is false.
  m_alive = true;
  // The icon from above stays visible until a picture has been loaded, and for good if none
  // arrives.
  if (!data.logopic.empty() && m_icon) {
    const std::string path = cachePathForUrl(data.logopic);
    if (!path.empty() && zge::FileUtils::getInstance()->isFileExist(path)) {
      showPicture(path);
    } else {
      KvlLog::instance()->saveLog("文件不存在：%s", path.c_str());
      zge::log("文件不存在：%s", path.c_str());
      DownLoadFileManager::instance()->downLoadFile(data.logopic, this, callfuncO_selector(ActivityItem::onPicture));
    }
  }
  return true;
}

void ActivityItem::onExit() {
  // Picture and draw answers that come later find the flag down and leave the row's nodes alone.
  m_alive = false;
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  zge::Layer::onExit();
}

// The file is looked up again by the row's own address, so the argument is not needed; with no
// file in the cache the icon remains.
void ActivityItem::onPicture(zge::Ref*) {
  if (!m_alive) return;
  const std::string path = cachePathForUrl(m_data.logopic);
  if (!path.empty() && zge::FileUtils::getInstance()->isFileExist(path)) showPicture(path);
}

void ActivityItem::showPicture(const std::string& path) {
  // One picture per row: a filled key means a texture was already taken, and a row without an icon
  // has no place for one.
  if (!m_pictureKey.empty() || !m_icon) return;
  zge::Texture2D* tex = zge::TextureCache::getInstance()->addImage(path);
  if (!tex) return;
  // Stored only after the load succeeded, so a failed load can be tried again and the destructor
  // removes nothing that was not added.
  m_pictureKey = path;
  zge::Sprite* pic = zge::Sprite::createWithTexture(tex);
  if (!pic) return;
  pic->setName("activity_picture");
  m_bg->addChild(pic);
  LayoutUtil::layoutParentLeft(pic, Vec2(5, 0));
  // Both stand at the same offset, so the icon is hidden under the new picture; it is kept as a
  // child and getIcon() still returns it.
  m_icon->setVisible(false);
}

// A missing owner or frame counts as closing, which lets callers use one test before they act.
bool ActivityItem::ownerClosing() const {
  return !m_owner || !m_owner->isAlive() || !m_owner->getFrame() || m_owner->getFrame()->isClosing();
}

void ActivityItem::closeOwner() {
  if (m_owner && m_owner->getFrame()) m_owner->getFrame()->dismiss();
}

void ActivityItem::allowTouch(float) { m_touchAllowed = true; }

void ActivityItem::onButton(zge::Ref*) {
  if (!m_touchAllowed || !m_alive || ownerClosing()) return;
  ZV_Music::playButtonSound();
  // Lowered before anything is opened; a tap 1 second later is refused, and allowTouch() raises
  // the flag after 2 seconds.
  m_touchAllowed = false;
  scheduleOnce(schedule_selector(ActivityItem::allowTouch), kTapGuardSeconds);
  if (!m_data.url.empty()) {
    // A row with a page opens it and never acts by its type.
    const std::string page = pageUrl(m_data.url);
    // A rejected address ends the tap here too, without falling back to the row's type.
    if (page.empty()) {
      zge::log("activity row: no web page to open");
      return;
    }
    if (zjava::JavaPart::get()) zjava::JavaPart::get()->openHttpWeb(page);
    return;
  }
  actByType();
}

// Reached only for rows without an address. Sign-up, no-button and unknown types do nothing. A
// draw whose feature bit is off also does nothing, and the list stays open.
void ActivityItem::actByType() {
  auto* nc = zge::NotificationCenter::getInstance();
  switch (m_data.type) {
    case ACTIVITY_LOGIN_DRAW:
      // The owner is not closed here: the row must stay alive to receive the reply, and the reply
      // handler closes it.
      if (feature(FEATURE_DAILY_DRAW)) requestDraw(1);
      break;
    case ACTIVITY_SHOP: {
      DialogArgs args;
      args.kind = 2;
      openDialog("RechargeLayer", args);
      closeOwner();
      break;
    }
    case ACTIVITY_QUICK_START:
      nc->postNotification("MSG_UI_ANS_CONTINUEGAME");
      closeOwner();
      break;
    case ACTIVITY_ROUNDS_DRAW:
      if (feature(FEATURE_ROUNDS_DRAW)) requestDraw(2);
      break;
    case ACTIVITY_GOLD_DRAW: {
      // Without user data the age counts as 0, so any minimum age above 0 refuses the draw.
      const int age = user() ? user()->lAge : 0;
      if (feature(FEATURE_GOLD_DRAW) && age >= featureGoldDrawMinAge(g_GlobalUnits.m_nFeatureWord) &&
          sSDKName != "jrtt") {
        nc->postNotification("MSG_UI_LUCKDRAWDIALOG_JBCJ");
        closeOwner();
      }
      break;
    }
    case ACTIVITY_SHARE:
      nc->postNotification("MSG_UI_SHARE");
      closeOwner();
      break;
    default:
      break;
  }
}

void ActivityItem::requestDraw(int requestType) {
  // Locked before the request goes out, so the screen is held while the answer is on its way.
  LockSceneLayer::instance()->LockScene(kDrawLockSeconds);
  const int gold = user() ? user()->lGold : 0;
  // The level is derived from the user's gold, 0 without user data, and the same value is sent as
  // both level and slevel.
  const int level = levelByScore(g_GlobalUnits.levelThresholds(), gold);
  char path[256];
  std::snprintf(path, sizeof path, "%s?userid=%lu&type=%d&level=%d&slevel=%d", kDrawPath, userId(), requestType,
                level, level);
  DownLoadFileManager::instance()->downLoadFile(
      CGlobalUnits::serviceUrl(kOperatorHostKey, path), this,
      requestType == 1 ? callfuncO_selector(ActivityItem::onLoginDrawReply)
                       : callfuncO_selector(ActivityItem::onRoundsDrawReply));
}

void ActivityItem::onLoginDrawReply(zge::Ref* url) {
  // Comes before the checks so that the lock is lifted even when the row or its dialog is already
  // going away.
  LockSceneLayer::instance()->UnLockScene();
  if (!m_alive || ownerClosing()) return;
  closeOwner();
  // Tested again because the feature word may have changed since the tap. By now the list is
  // already closing, so with the bit off no dialog follows.
  if (!feature(FEATURE_DAILY_DRAW)) return;
  DialogArgs args;
  args.kind = 2;
  args.url = urlOf(url);
  openDialog("LuckDrawDialog", args);
}

void ActivityItem::onRoundsDrawReply(zge::Ref* url) {
  LockSceneLayer::instance()->UnLockScene();
  if (!m_alive || ownerClosing()) return;
  // Unlike the login draw, the bit is tested before the owner is closed: if it has gone off, the
  // list stays open.
  if (!feature(FEATURE_ROUNDS_DRAW)) return;
  DialogArgs args;
  args.kind = 1;
  args.url = urlOf(url);
  openDialog("LuckDrawDialog", args);
  // Here the draw dialog is opened first and the list dismissed after it, the reverse of
  // onLoginDrawReply().
  closeOwner();
}
