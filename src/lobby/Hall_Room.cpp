/*
 * Builds the hall screen and routes its three ways out: the back button or back key to the login
 * scene, and the ring's callback to the lobby scene. The sound button switches music and its own
 * picture together, with ZV_Music holding the state. Leaving the screen tears down all children,
 * so a new Hall_Room is created through scene() for each visit.
 */
#include "lobby/Hall_Room.h"

#include "core/GlobalUnits.h"
#include "core/ScreenRegistry.h"
#include "core/ZV_Music.h"
#include "lobby/Icon_List.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/java/JavaPart.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/MyMenuItem.h"

namespace {
const char* const kSoundOn = "zv_bt_shengyk.png";
const char* const kSoundOff = "zv_bt_shengyg.png";

zge::SpriteFrame* frameNamed(const char* name) { return zge::SpriteFrameCache::getInstance()->frameWithFallback(name); }

// The constructor of the global object runs during static initialization and registers the
// factory, so other screens can open the hall through ScreenRegistry without including this class.
struct Registration {
  Registration() { ScreenRegistry::set(ScreenRegistry::HallScene, [] { return Hall_Room::scene(); }); }
} g_registration;
}  // namespace

zge::Scene* Hall_Room::scene() {
  Hall_Room* layer = create();
  if (!layer) return nullptr;
  zge::Scene* s = zge::Scene::create();
  s->setName("hall");
  s->addChild(layer);
  return s;
}

Hall_Room* Hall_Room::create() { return zge::createAndInit<Hall_Room>(); }

bool Hall_Room::init() {
  if (!zge::Layer::init()) return false;
  setName("Hall_Room");
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  zge::Sprite* back = zge::Sprite::createWithSpriteFrame(frameNamed("back.jpg"));
  back->setPosition(zge::Vec2(win.width / 2, win.height / 2));
  back->setScaleX(1.184f);
  addChild(back);
  zge::Sprite* banner = zge::Sprite::createWithSpriteFrame(frameNamed("hengfu.png"));
  banner->setAnchorPoint(zge::Vec2(0.5f, 1));
  banner->setPosition(zge::Vec2(win.width / 2, win.height));
  addChild(banner);
  zge::Sprite* title = zge::Sprite::createWithSpriteFrame(frameNamed("zv_title.png"));
  // The title hangs from its top edge: half its height is subtracted because the position is that
  // of its centre.
  title->setPosition(zge::Vec2(win.width / 2, win.height * 0.972f - title->getContentSize().height / 2));
  addChild(title);

  ZV_Music::playRoomBGM();

  const bool on = ZV_Music::getCanPlay();
  m_sound = MyMenuItem::createMyMenuItem(on ? kSoundOn : kSoundOff, on ? kSoundOn : kSoundOff, this,
                                         menu_selector(Hall_Room::changeSoundState));
  m_sound->setName("hall-sound");
  zge::MenuItemSprite* backItem =
      MyMenuItem::createMyMenuItem("zv_ui_back.png", "zv_ui_back.png", this, menu_selector(Hall_Room::backPreScene));
  backItem->setName("hall-back");
  const zge::Size ss = m_sound->getContentSize();
  m_sound->setPosition(zge::Vec2(win.width - ss.width / 2 - 10, win.height - ss.height / 2 - 10));
  const zge::Size bs = backItem->getContentSize();
  backItem->setPosition(zge::Vec2(bs.width / 2 + 10, win.height - bs.height / 2 - 10));
  zge::Menu* menu = zge::Menu::create(m_sound, backItem);
  // With the menu at the origin, the item positions computed above are plain screen coordinates.
  menu->setPosition(zge::Vec2());
  addChild(menu, 5);

  m_list = Icon_List::create();
  m_list->setPosition(zge::Vec2(win.width * 0.5f, win.height * 0.57f));
  // The callback captures this layer, which is also the list's parent; onExit() removes the list
  // along with the other children.
  m_list->setOpenOwnGame([this] { menuToRoomScene(nullptr); });
  addChild(m_list, 1);
  return true;
}

void Hall_Room::onEnter() {
  zge::Layer::onEnter();
  setKeypadEnabled(true);
}

void Hall_Room::onExit() {
  setKeypadEnabled(false);
  zge::Layer::onExit();
  // The children go at exit, so both pointers are cleared at once; showSoundImage() relies on the
  // null to do nothing afterwards.
  removeAllChildrenWithCleanup(true);
  m_list = nullptr;
  m_sound = nullptr;
}

void Hall_Room::keyBackClicked() { backPreScene(nullptr); }

void Hall_Room::showSoundImage(bool on) {
  if (!m_sound) return;
  const char* frame = on ? kSoundOn : kSoundOff;
  // Normal and pressed picture show the same frame, the pressed one greyed.
  GraySprite* pressed = GraySprite::createWithSpriteFrame(frameNamed(frame));
  GraySprite::setGray(pressed, 1);
  MyMenuItem::resetImage(m_sound, zge::Sprite::createWithSpriteFrame(frameNamed(frame)), pressed);
}

void Hall_Room::changeSoundState(zge::Ref*) {
  if (ZV_Music::getCanPlay()) {
    showSoundImage(false);
    ZV_Music::pauseBGM();
    ZV_Music::setCanPlay(false);
  } else {
    // Sound is allowed first, so that the click and the resumed music already run under the new
    // state. Switching off goes the other way round: the music is paused before the flag falls.
    ZV_Music::setCanPlay(true);
    ZV_Music::playButtonSound();
    showSoundImage(true);
    ZV_Music::resumeRoomBGM();
  }
}

void Hall_Room::backPreScene(zge::Ref*) {
  // While a prompt is open, neither the back key nor the button leaves the hall.
  if (PromptBox::isShowed) return;
  ZV_Music::stopBGM();
  // The keypad is switched off before the scene change, so a second press of the back key does not
  // request another one.
  setKeypadEnabled(false);
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LoginScene));
  if (sSDKName == "baidu")
    if (zjava::IJavaPart* java = zjava::JavaPart::get()) java->showFuChuang();
}

void Hall_Room::menuToRoomScene(zge::Ref*) {
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LobbyScene));
  ZV_Music::stopBGM();
}
