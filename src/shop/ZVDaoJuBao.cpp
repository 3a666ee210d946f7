/*
 * Lets the player send a gift of kGiftAmount to a user whose name is typed twice. showLayer builds
 * the panel and pops it in; giveGiftOpera runs both entries through checkEntries and either shows
 * a prompt or sends the packet and removes the layer. The layer claims touches itself and passes
 * them to the menus and edit boxes, with m_took recording which of them has the current touch.
 * Close button, back key and a tap beside the panel go through dismissLayer, which m_closing lets
 * run once.
 */
#include "shop/ZVDaoJuBao.h"

#include <cstdio>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/UtfConvert.h"
#include "core/ZV_Music.h"
#include "shop/ShopDialogKit.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/MsgDispatch.h"

bool ZVDaoJuBao::isShowed = false;

namespace {
using shopdlg::digits;
const char* const kBold = "HelveticaNeue-Bold";
const zge::Color3B kBrown{136, 36, 4};

const shopdlg::ShowLayerRegistration<ZVDaoJuBao> g_registration("ZVDaoJuBao");

zge::EditBox* nameBox(const char* placeholder) {
  zge::EditBox* b = zge::EditBox::create({260, 48}, zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("zv_shurk_chang.png")));
  b->setMaxLength(16);
  b->setPlaceHolder(placeholder);
  b->setInputMode(zge::EditBoxInputMode::SingleLine);
  b->setFontColor({136, 36, 4});
  return b;
}

bool convertsWhole(const std::string& utf8, std::string* gb) {
  *gb = utf::utf8ToGb(utf8);
  // A character that GB cannot hold does not survive the way there and back, so the two strings
  // then differ. The converted text is left in gb either way.
  return utf::gbToUtf8(*gb) == utf8;
}
}  // namespace

ZVDaoJuBao* ZVDaoJuBao::create() {
  auto* d = new ZVDaoJuBao();
  if (!d->zge::Layer::init()) {
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

// The pair counts the object's lifetime, not its time on screen, so it also balances when create
// deletes a layer whose init failed.
ZVDaoJuBao::ZVDaoJuBao() { ModelDialog::dialogCreated(); }
ZVDaoJuBao::~ZVDaoJuBao() { ModelDialog::dialogDestroyed(); }

// Measures UTF-8 text in half widths: an ASCII letter or digit counts 1, and other bytes count 2
// for every three, which is one common Chinese character. "ab1" followed by two such characters
// gives 3 + 4 = 7.
float ZVDaoJuBao::checkLength(const std::string& text) {
  float length = 0;
  int others = 0;
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      length += 1;
    } else if (++others % 3 == 0) {
      length += 2;
    }
  }
  return length;
}

// Returns 0 when the name may be sent, otherwise the prompt type, with the message in text. The
// comparison comes first, so one empty box is reported as a mismatch and only two empty ones reach
// the second check.
int ZVDaoJuBao::checkEntries(const std::string& first, const std::string& second, std::string* text) {
  if (first != second) {
    *text = "两次输入的用户名不一致，请重新输入！";
    return 14;
  }
  if (first.empty()) {
    *text = "请输入账号。";
    return 14;
  }
  const float n = checkLength(first);
  // Two three-byte characters just reach the lower limit of 4, and eight of them the upper limit
  // of 16.
  if (n < 4 || n > 16) {
    *text = PromptBox::getTheCharWithType(5);
    return 5;
  }
  std::string gb;
  // convertsWhole must run first because it fills gb; the GB form may then be 31 bytes at most.
  if (!convertsWhole(first, &gb) || gb.size() >= 32) {
    *text = "账号含有无法识别的字符，请重新输入！";
    return 14;
  }
  return 0;
}

void ZVDaoJuBao::showLayer() {
  // The panel, rays and shade handed to popIn exist only after this call.
  initZVDaoJuBao();
  shopdlg::popIn(m_panel, m_rays, m_shade);
}

void ZVDaoJuBao::initZVDaoJuBao() {
  isShowed = true;
  setKeypadEnabled(true);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_shade = zge::LayerColor::create({0, 0, 0, 190}, win.width, win.height);
  m_shade->setVisible(false);
  addChild(m_shade, -1);
  auto* panel = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("UIMessageBox_9_bg.png"));
  panel->setContentSize({708, 404});
  panel->setPosition(win.width / 2, win.height / 2);
  panel->setVisible(false);
  addChild(panel, 1);
  m_panel = panel;
  // Positions are fractions of 718 by 414, which is 10 more each way than the panel's own size: W
  // * 0.5 is 359, while the panel's middle is at 354.
  const float W = 718, H = 414;
  auto place = [&](zge::Node* n, float x, float y, int z = 1) {
    n->setPosition(x, y);
    panel->addChild(n, z);
  };
  place(zge::Sprite::createWithSpriteFrame(spriteFrame("ro_djb_title.png")), W * 1.65f / 8, H * 7.25f / 8);
  m_closeMenu = zge::Menu::createWithItem(MyMenuItem::createMyMenuItem(
      "ui_guanb0.png", "ui_guanb0.png", this, menu_selector(ZVDaoJuBao::onCloseOpera)));
  place(m_closeMenu, W * 7.6f / 8, H * 7.35f / 8, 3);
  m_rays = zge::Node::create();
  // Six copies of one picture turned about the same point, from 30 to 180 degrees.
  for (int i = 1; i <= 6; ++i) {
    zge::Sprite* ray = zge::Sprite::createWithSpriteFrame(spriteFrame("lm_light.png"));
    ray->setRotation(30.0f * i);
    m_rays->addChild(ray);
  }
  m_rays->setScale(0.62f);
  place(m_rays, W * 0.215f, H * 0.525f);
  zge::Sprite* box = zge::Sprite::createWithSpriteFrame(spriteFrame("ro_giftbox.png"));
  place(box, W * 0.215f, H * 0.525f, 2);
  {
    char t[32];
    std::snprintf(t, sizeof t, "%ld", static_cast<long>(g_GlobalUnits.m_lGiftBox));
    auto* figure = digits(t, "winnumber.png", 21, 34);
    zge::Sprite* unit = zge::Sprite::createWithSpriteFrame(spriteFrame("ro_wjb.png"));
    const zge::Size bs = box->getContentSize();
    // Figure and unit are centred on the box as one group: at 84 and 36 wide the group is 120, so
    // the figure starts 60 left of the middle and the unit 24 right of it.
    const float w = figure->getContentSize().width + unit->getContentSize().width;
    figure->setAnchorPoint({0, 0.5f});
    figure->setPosition(bs.width / 2 - w / 2, bs.height / 2 + bs.height * 0.02f);
    unit->setAnchorPoint({0, 0.5f});
    unit->setPosition(bs.width / 2 - w / 2 + figure->getContentSize().width, bs.height / 2 + bs.height * 0.02f);
    box->addChild(figure);
    box->addChild(unit);
  }
  auto caption = [&](const char* text, float y) {
    auto* l = zge::LabelTTF::create(text, kBold, 28);
    l->setColor(kBrown);
    place(l, W * 0.462f, y);
  };
  caption("您送给", H * 0.71f);
  m_box1 = nameBox("请输入用户名");
  m_box1->setDelegate(this);
  m_box1->setName("ZVDaoJuBao.name");
  place(m_box1, W * 0.462f + W * 0.275f, H * 0.71f, 2);
  caption("请确认", H * 0.55f);
  m_box2 = nameBox("请确认用户名");
  m_box2->setDelegate(this);
  m_box2->setName("ZVDaoJuBao.again");
  place(m_box2, W * 0.462f + W * 0.275f, H * 0.55f, 2);
  m_giveMenu = zge::Menu::createWithItem(
      MyMenuItem::createMyMenuItem("ro_qdzs.png", "ro_qdzs.png", this, menu_selector(ZVDaoJuBao::giveGiftOpera)));
  place(m_giveMenu, W * 0.665f, H * 0.335f, 3);
  place(zge::Sprite::createWithSpriteFrame(spriteFrame("ro_fhlb.png")), W * 0.2f, H * 0.27f);
  place(zge::Sprite::createWithSpriteFrame(spriteFrame("rech_line.png")), W * 0.5f, H * 0.2f);
  auto* hint = zge::LabelTTF::create(matchText(g_GlobalUnits.m_szGiftHint), kBold, 22);
  hint->setColor(kBrown);
  place(hint, W * 0.5f, H * 0.125f);
}

void ZVDaoJuBao::prompt(int type, const std::string& text) {
  // The text is passed on only for types that can take one; for the others the box gets null. At
  // height 100 the prompt lies above the panel.
  PromptBox* box = shopdlg::centredPrompt(type, PromptBox::hasReplaceableText(type) ? &text : nullptr);
  if (box) addChild(box, 100);
}

void ZVDaoJuBao::giveGiftOpera(zge::Ref*) {
  ZV_Music::playButtonSound();
  const std::string first = m_box1->getText(), second = m_box2->getText();
  std::string text;
  const int type = checkEntries(first, second, &text);
  if (type != 0) {
    // A refused entry leaves the layer open with both names still in their boxes, and so does a
    // missing connection below.
    prompt(type, text);
    return;
  }
  MsgDispatch* dispatch = shopdlg::connectedDispatch();
  if (!dispatch) return;
  // checkEntries has already held the GB name to 31 bytes, so it fits this buffer with its closing
  // zero.
  char gb[255] = {};
  const std::string converted = utf::utf8ToGb(first);
  std::snprintf(gb, sizeof gb, "%s", converted.c_str());
  dispatch->sendScoreGiftPacket(gb, kGiftAmount);
  ZV_Music::playEffect("effect_kffk_gzsm.mp3", false);
  // Leaves at once, without the popOut that dismissLayer uses.
  removeFromParentAndCleanup(true);
}

void ZVDaoJuBao::onCloseOpera(zge::Ref*) { dismissLayer(); }

void ZVDaoJuBao::dismissLayer() {
  if (m_closing) return;
  m_closing = true;
  ZV_Music::playCloseDialog();
  shopdlg::popOut(this, m_panel, m_shade, m_rays);
}

void ZVDaoJuBao::onEnter() { shopdlg::enterTakingTouches(this); }

void ZVDaoJuBao::onExit() {
  // Cleared here and not in dismissLayer, so it also covers the direct removal after a gift was
  // sent.
  isShowed = false;
  shopdlg::exitTakingTouches(this);
}

void ZVDaoJuBao::keyBackClicked() { dismissLayer(); }

// Claims the touch even when nothing was hit, because ccTouchEnded must still see it to notice a
// tap beside the panel. While waiting or closing it is claimed but passed to no one.
bool ZVDaoJuBao::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  if (m_wait || m_closing) return true;
  m_took[0] = m_closeMenu->ccTouchBegan(touch, event);
  // Each target is asked only if none before it took the touch, so at most one flag is true; the
  // close menu comes first.
  m_took[1] = !m_took[0] && m_giveMenu->ccTouchBegan(touch, event);
  m_took[2] = !m_took[0] && !m_took[1] && m_box1->ccTouchBegan(touch, event);
  m_took[3] = !m_took[0] && !m_took[1] && !m_took[2] && m_box2->ccTouchBegan(touch, event);
  return true;
}

// Only the two menus follow a moving finger; the edit boxes get just the start and the end of a
// touch.
void ZVDaoJuBao::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  if (m_wait) return;
  if (m_took[0]) m_closeMenu->ccTouchMoved(touch, event);
  if (m_took[1]) m_giveMenu->ccTouchMoved(touch, event);
}

void ZVDaoJuBao::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  if (m_wait || m_closing) return;
  // Noted before the flags are cleared, since the outside tap below counts only when no target had
  // the touch.
  const bool any = m_took[0] || m_took[1] || m_took[2] || m_took[3];
  if (m_took[0]) m_closeMenu->ccTouchEnded(touch, event);
  if (m_took[1]) m_giveMenu->ccTouchEnded(touch, event);
  if (m_took[2]) m_box1->ccTouchEnded(touch, event);
  if (m_took[3]) m_box2->ccTouchEnded(touch, event);
  for (bool& t : m_took) t = false;
  // The panel's bounding box is in its parent's coordinates, that is this layer's, so the touch is
  // converted to the same space before the test.
  if (!any && !m_closing && getParent() && m_panel &&
      !m_panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
    dismissLayer();
}

void ZVDaoJuBao::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  if (m_took[0]) m_closeMenu->ccTouchCancelled(touch, event);
  if (m_took[1]) m_giveMenu->ccTouchCancelled(touch, event);
  // Cleared without the waiting or closing check, so that a cancelled touch leaves no owner
  // behind.
  for (bool& t : m_took) t = false;
}
