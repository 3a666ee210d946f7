/*
 * Shows a notice either as a text panel or, when the global data holds a picture address, as a
 * downloaded picture. initWith builds the text panel in both cases and then hides it for picture
 * mode, moving the close button across. The layer takes the touches itself and hands them to its
 * two menus, then judges by position whether a tap closes the box or opens the details. Every way
 * out goes through closeBox, which works once, and finishClose removes the box after the
 * animation. The flag isShowed is shared by all boxes, and lFlagXj selects both the button picture
 * and the action.
 */
#include "rewards/TaskTishiBox.h"

#include <cstring>
#include <new>

#include "core/DialogRegistry.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "core/HttpUrl.h"
#include "core/MD5Encrypt.h"
#include "core/ZV_Music.h"
#include "lobby/HttpGetImg.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/java/JavaPart.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/Login.h"

namespace {

// Enters the box in the registry during static initialisation. It opens at the window's centre,
// with text1 as the title and text2 as the body.
struct Registration {
  Registration() {
    DialogRegistry::set(
        "TaskTishiBox",
        [](const DialogArgs& args) -> zge::Node* {
          const zge::Size win = zge::Director::getInstance()->getWinSize();
          return TaskTishiBox::TaskTishiBoxWith(zge::Vec2(win.width / 2, win.height / 2), args.text1, args.text2);
        },
        [] { return TaskTishiBox::isShowed; });
  }
} g_registration;

const char kFont[] = "HelveticaNeue-Bold";
const zge::Size kPanel(708, 404);
// Used for the download, for the node's size and so also for the hit test in ccTouchEnded.
const zge::Size kPicture(800, 480);

}  // namespace

bool TaskTishiBox::isShowed = false;

// openXiangqing switches on the same value, so the button's picture and its action must be changed
// together.
const char* TaskTishiBox::actionFrame(int flagXj) {
  switch (flagXj) {
    case 1: return "ggsc_btn.png";
    case 2: return "mskd_btn.png";
    default: return "ckxq_btn.png";
  }
}

// The query carries the MD5 hex text of the MD5 hex text of the stored password, so the receiving
// page has to compare against the same double digest.
std::string TaskTishiBox::detailsUrl(uint32_t userId, const std::string& storedPassword) {
  const std::string digest = md5Hex(md5Hex(storedPassword));
  return CGlobalUnits::serviceUrl(kMobileWebHostKey, "/hd/nav_syl.html?userid=" + std::to_string(userId) +
                                                         "&gameid=" + std::to_string(kGameId) +
                                                         "&pwd=" + zvhttp::encodeQueryValue(digest));
}

TaskTishiBox* TaskTishiBox::TaskTishiBoxWith(const zge::Vec2& position, const std::string& title,
                                             const std::string& text) {
  auto* box = new (std::nothrow) TaskTishiBox();
  if (box && box->initWith(position, title, text)) {
    box->autorelease();
    return box;
  }
  delete box;
  return nullptr;
}

// Clears the flag for a box destroyed while open, which includes one whose init failed. A closed
// box must leave it alone, as another box may have set it since.
TaskTishiBox::~TaskTishiBox() {
  if (m_phase == Phase::Shown) isShowed = false;
}

bool TaskTishiBox::initWith(const zge::Vec2& position, const std::string& title, const std::string& text) {
  if (!zge::Layer::init()) return false;
  // Set before the steps that can fail; the destructor takes it back when the factory deletes a
  // failed box.
  isShowed = true;
  m_mode = kTextMode;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // The box stands at `position` (openers may set it again); everything in it is placed around
  // that centre, the shade covering the window a quarter beyond its edges.
  setPosition(position);
  if (zge::LayerColor* shade =
          zge::LayerColor::create(zge::Color4B(0, 0, 0, 150), win.width * 1.25f, win.height * 1.25f)) {
    // Undoes the box's own position and goes one eighth of the window further out on each side.
    // With the box at 500 in a window 1000 wide, the shade starts at -625, which is -125 in the
    // window, and its width of 1250 ends at 1125.
    shade->setPosition(-position.x - win.width * 0.125f, -position.y - win.height * 0.125f);
    addChild(shade, 0);
  }
  m_panel = zge::Scale9Sprite::createWithSpriteFrameName("UIMessageBox_9_bg.png");
  if (!m_panel) return false;
  m_panel->setContentSize(kPanel);
  m_panel->setPosition(0, 0);
  addChild(m_panel, 1);
  const float w = kPanel.width, h = kPanel.height;

  if (zge::Sprite* plate = zge::Sprite::createWithSpriteFrameName("task_title.png")) {
    plate->setAnchorPoint(zge::Vec2(0.5f, 0));
    plate->setPosition(w * 0.5f, h * 0.876f);
    m_panel->addChild(plate, 1);
  }
  m_closeItem = MyMenuItem::createMyMenuItem("ui_guanb0.png", "ui_guanb0.png", this, menu_selector(TaskTishiBox::onClose));
  m_actionItem = MyMenuItem::createMyMenuItem(actionFrame(g_GlobalUnits.lFlagXj), actionFrame(g_GlobalUnits.lFlagXj),
                                              this, menu_selector(TaskTishiBox::onAction));
  if (!m_closeItem || !m_actionItem) return false;
  const zge::Size closeSize = m_closeItem->getContentSize();
  m_closeMenu = zge::Menu::create(m_closeItem);
  m_actionMenu = zge::Menu::create(m_actionItem);
  if (!m_closeMenu || !m_actionMenu) return false;
  m_closeMenu->setPosition(w - closeSize.width, h - closeSize.height);
  m_panel->addChild(m_closeMenu, 3);

  const float buttonH = m_actionItem->getContentSize().height;
  m_actionMenu->setPosition(w * 0.5f, h * 0.08f + buttonH / 2);
  m_panel->addChild(m_actionMenu, 3);
  zge::Sprite* back = zge::Sprite::createWithSpriteFrameName("task_text_back.png");
  const float backH = back ? back->getContentSize().height : 0;
  // The panel is stacked from the bottom: a margin, the button, the text plate, then the title.
  // With a button of 60 and a plate of 200, the margin is about 33, so the plate is centred at
  // about 193 and its top lies at 293.
  const float bodyY = h * 0.0817f + buttonH + backH / 2;
  if (back) {
    back->setPosition(w * 0.5f, bodyY);
    m_panel->addChild(back, 1);
  }
  // The fixed size makes the text wrap at 80 percent of the panel's width and centres it
  // vertically around the plate's middle.
  m_body = zge::LabelTTF::create(text, kFont, 28, zge::Size(w * 0.8f, h * 0.7f), zge::TextHAlignment::Left,
                                 zge::TextVAlignment::Center);
  m_title = zge::LabelTTF::create(title, kFont, 35);
  if (!m_body || !m_title) return false;
  m_body->setColor(zge::Color3B(255, 255, 255));
  m_body->setPosition(w * 0.5f, bodyY);
  m_panel->addChild(m_body, 2);
  m_title->setColor(zge::Color3B(136, 36, 4));
  m_title->setPosition(w * 0.5f, h * 0.0817f + buttonH + backH + 0.6f * m_title->getContentSize().height);
  m_panel->addChild(m_title, 2);
  m_panel->setScale(0.8f);
  m_panel->runAction(zge::ScaleTo::create(0.2f, 1.0f));

  if (g_GlobalUnits.m_nszGameGgpic[0] != '\0') {
    // Picture mode: the close button moves onto the picture; its lower half opens the details.
    m_mode = kPictureMode;
    m_panel->setVisible(false);
    m_picture = HttpGetImg::create();
    if (!m_picture) return false;
    // One byte longer than the source and zeroed, so an address that fills the whole array still
    // ends with a terminator.
    char url[sizeof g_GlobalUnits.m_nszGameGgpic + 1] = {};
    std::memcpy(url, g_GlobalUnits.m_nszGameGgpic, sizeof g_GlobalUnits.m_nszGameGgpic);
    m_picture->SetHttpImg(url, kPicture.width, kPicture.height);
    m_picture->setContentSize(kPicture);
    m_picture->setPosition(0, 0);
    addChild(m_picture, 2);
    // Held across the move, because leaving the panel could otherwise free the menu before the
    // picture takes it. No cleanup is done, as the menu stays in use.
    m_closeMenu->retain();
    m_closeMenu->removeFromParentAndCleanup(false);
    m_closeMenu->setPosition(kPicture.width - closeSize.width, kPicture.height - closeSize.height);
    m_picture->addChild(m_closeMenu, 3);
    m_closeMenu->release();
    // Fully transparent: it only marks the lower half of the picture, 800 by 240, as the area that
    // opens the details.
    m_details = zge::LayerColor::create(zge::Color4B(0, 0, 0, 0), kPicture.width, kPicture.height / 2);
    if (m_details) m_picture->addChild(m_details, 1);
  }
  setTouchMode(zge::TouchMode::OneByOne);
  setTouchPriority(kTouchPriority);
  setTouchEnabled(true);
  setKeypadEnabled(true);
  return true;
}

// Converts the point into the node's own space, so position and scale are taken into account. The
// edges count as inside, and a null node contains nothing.
bool TaskTishiBox::inside(const zge::Node* node, const zge::Vec2& world) const {
  if (!node) return false;
  const zge::Vec2 p = node->convertToNodeSpace(world);
  const zge::Size s = node->getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

// Claims every touch it is offered, even while closing. It remembers which menu took the touch, so
// that the later events go to the same one. The action menu is skipped in picture mode, where its
// panel is hidden.
bool TaskTishiBox::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  if (m_phase != Phase::Shown) return true;
  m_closeTook = m_closeMenu->ccTouchBegan(touch, event);
  m_actionTook = m_mode == kTextMode && !m_closeTook && m_actionMenu->ccTouchBegan(touch, event);
  return true;
}

void TaskTishiBox::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  if (m_closeTook) m_closeMenu->ccTouchMoved(touch, event);
  if (m_actionTook) m_actionMenu->ccTouchMoved(touch, event);
}

void TaskTishiBox::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  if (m_closeTook && m_mode == kTextMode) m_closeMenu->ccTouchCancelled(touch, event);
  m_closeTook = m_actionTook = false;
}

void TaskTishiBox::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  // Copied and cleared first, because a menu's end handler may run onClose or onAction and start
  // the closing.
  const bool closeTook = m_closeTook, actionTook = m_actionTook;
  m_closeTook = m_actionTook = false;
  if (closeTook) m_closeMenu->ccTouchEnded(touch, event);
  if (actionTook) m_actionMenu->ccTouchEnded(touch, event);
  // If a button has just closed the box, the same tap must not be judged again by its position.
  if (m_phase != Phase::Shown) return;
  const zge::Vec2 at = touch->getLocation();
  if (m_mode == kTextMode) {
    if (!inside(m_panel, at)) closeBox();
    return;
  }
  // In picture mode a tap at height 100 opens the details, one at height 300 does nothing, and one
  // beside the picture closes the box.
  if (inside(m_details, at))
    openXiangqing();
  else if (!inside(m_picture, at))
    closeBox();
}

void TaskTishiBox::keyBackClicked() { closeBox(); }
void TaskTishiBox::onClose(zge::Ref*) { closeBox(); }
void TaskTishiBox::onAction(zge::Ref*) { openXiangqing(); }

void TaskTishiBox::closeBox() {
  if (m_phase != Phase::Shown) return;
  m_phase = Phase::Closed;
  // Lowered before the animation of 0.45 seconds, so the box already counts as closed while it is
  // still shrinking.
  isShowed = false;
  ZV_Music::playButtonSound();
  setTouchEnabled(false);
  // The node on view takes the animation: the picture in picture mode, otherwise the panel.
  zge::Node* shown = m_mode == kPictureMode && m_picture ? static_cast<zge::Node*>(m_picture) : m_panel;
  // Ends an opening animation still under way, which would set the scale against the closing one.
  shown->stopAllActions();
  shown->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 0.0f),
                                         zge::Hide::create(), zge::CallFunc::create([this] { finishClose(); })));
}

void TaskTishiBox::finishClose() {
  setKeypadEnabled(false);
  // This runs from an action on a child, and removal may drop the last reference. The autoreleased
  // one keeps the box alive until the call has returned.
  retain();
  autorelease();
  removeFromParentAndCleanup(true);
  // Posted after the removal, so listeners find the box already detached from its parent.
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROMM_TANKUANG_PROGRESS");
}

void TaskTishiBox::openXiangqing() {
  if (m_phase != Phase::Shown) return;
  // Closing first sets the phase, so a second call does nothing. The box is still alive for the
  // code below, since it is removed only when the animation ends.
  closeBox();
  switch (g_GlobalUnits.lFlagXj) {
    case 0: {
      const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
      // Without user data the address is built with user id 0.
      const std::string url =
          detailsUrl(user ? user->dwUserID : 0, zge::ProtectedStore::getInstance()->get(kPasswordKey));
      // The address carries a password digest: it is handed on, never logged.
      if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->openHttpWeb(url);
      break;
    }
    case 1:
      zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_GONGGAO_RECHARGE", &g_GlobalUnits);
      break;
    case 2:
      zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_GONGGAO_GAMESTART", &g_GlobalUnits);
      break;
    // Other values only close the box, although actionFrame gives them the same button as 0.
    default:
      break;
  }
}
