/*
 * Builds a user panel from the global user record and keeps its labels, face and level badge up to
 * date. The factory runs initRoomUserInfoNew, which first copies the user into members and then
 * lays out the parts from those copies and from the live record. Later changes come in through
 * setValue, updateUserinfor or the score notification, and each rewrites only some of the parts.
 * Taps go out either as notifications or, for the profile button and the badge, as a dialog that
 * takes the panel's place in its parent.
 */
#include "lobby/RoomUserInfoNew.h"

#include <cstdio>
#include <cstring>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "zv_myclass/GraySprite.h"
#include "zv_net/MsgDispatch.h"

const char* const RoomUserInfoNew::kProfileDialog = "SetRoomUserInfoDlg";

namespace {
const zge::Color3B kInfoColor{136, 36, 4};

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

MsgDispatch* dispatch() { return EntityMgr::instance()->getDispatch(); }

// A button on the panel's background with its caption on a plate 15 px (plus lift) below it.
zge::Menu* panelButton(zge::Node* parent, const char* frame, const char* caption, float x, float lift,
                       zge::Ref* target, zge::SEL_MenuHandler selector, bool withCaption = true) {
  // The two states get a sprite each, because a node can have only one parent and the item takes
  // both as children.
  zge::MenuItemSprite* item = zge::MenuItemSprite::create(frameSprite(frame), frameSprite(frame), target, selector);
  if (!item) return nullptr;
  zge::Menu* menu = zge::Menu::create(item);
  // With the menu at the origin, the item's position below can be given in the parent's own
  // coordinates.
  menu->setPosition({0, 0});
  item->setPosition({x, item->getContentSize().height / 2 + 10});
  item->setName(frame);
  parent->addChild(menu, 2);
  if (!withCaption) return menu;
  zge::Sprite* plate = frameSprite("taa_img_btn_bg.png");
  // The button height cancels out: its lower edge is always at y 10, so the plate's centre lands
  // at 10 - 15 + lift. That is -5 for a lift of 0 and 0 for the gift button's lift of 5.
  plate->setPosition({x, item->getPosition().y - item->getContentSize().height / 2 - 15 + lift});
  zge::Sprite* text = frameSprite(caption);
  text->setPosition({plate->getContentSize().width / 2, plate->getContentSize().height / 2});
  plate->addChild(text);
  parent->addChild(plate, 3);
  return menu;
}
}  // namespace

RoomUserInfoNew::RoomUserInfoNew() {
  // Registered before any label exists; the destructor takes it back, which also covers a panel
  // that is deleted because its init failed.
  zge::NotificationCenter::getInstance()->addObserver(
      this, callfuncO_selector(RoomUserInfoNew::refreshCoinAndXiaoDian), "MSG_UI_ROOM_REFRESH_SCORE");
}

RoomUserInfoNew::~RoomUserInfoNew() { zge::NotificationCenter::getInstance()->removeAllObservers(this); }

RoomUserInfoNew* RoomUserInfoNew::RoomUserInfoNewWith() {
  auto* panel = new RoomUserInfoNew();
  if (panel->init() && panel->initRoomUserInfoNew()) {
    panel->autorelease();
    return panel;
  }
  delete panel;
  return nullptr;
}

// Picks the unit by size: 999999 stays a plain number, 1234567 becomes "123.46万" and 123456789
// becomes "1.235亿". From 1000000000 on, the 亿 form drops to two decimals, so 1234567890 reads
// "12.35亿".
std::string RoomUserInfoNew::goldTextAtBuild(int64_t gold) {
  char text[64];
  if (gold < 1000000) return addCommaToNumber(static_cast<long>(gold)) + " 金币";
  if (gold < 100000000) {
    std::snprintf(text, sizeof text, "%.2f万", static_cast<double>(gold) / 10000);
  } else {
    std::snprintf(text, sizeof text, gold < 1000000000 ? "%.3f亿" : "%.2f亿", static_cast<double>(gold) / 100000000);
  }
  return std::string(text) + " 金币";
}

// Unlike the text at build, this one has no 亿 step and cuts the remainder off instead of rounding:
// 1239999 / 10000 gives 123, shown as "123万 金币".
std::string RoomUserInfoNew::goldTextAfterRefresh(int64_t gold) {
  if (gold < 1000000) return addCommaToNumber(static_cast<long>(gold)) + " 金币";
  return addCommaToNumber(static_cast<long>(gold / 10000)) + "万 金币";
}

// Without a signed-in user the old copies stay as they were. The nickname is copied as a full
// 32-byte block, so the source field must be at least that long; the last byte is then forced to
// zero, leaving at most 31 bytes of text.
void RoomUserInfoNew::resetInformationStruct() {
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  if (!user) return;
  m_userId = user->dwUserID;
  std::memcpy(m_nick, user->szNickName, sizeof m_nick);
  m_nick[sizeof m_nick - 1] = '\0';
  m_gender = user->cbGender;
  m_faceId = user->wFaceID;
}

bool RoomUserInfoNew::initRoomUserInfoNew() {
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  if (!user) {
    zge::log("RoomUserInfoNew: nobody is signed in");
    return false;
  }
  // Must come before the layout: the face, the nickname label and the badge all read the members
  // set here.
  resetInformationStruct();
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  setContentSize({kWidth, kHeight});
  setPosition({43, win.height * 0.7f});

  zge::Scale9Sprite* back = zge::Scale9Sprite::createWithSpriteFrameName("box_red_back.png");
  back->setContentSize({kWidth, kHeight});
  // Anchored at its top left corner on the layer's origin, the background hangs downwards, from y
  // 0 to -294. The positions of the other direct children are counted from that same top edge.
  back->setAnchorPoint({0, 1});
  back->setPosition({0, 0});
  addChild(back);
  m_background = back;

  zge::Sprite* chair = frameSprite("lm_chair.png");
  chair->setAnchorPoint({0.5f, 0});
  chair->setPosition({145, 0});
  back->addChild(chair, -1);
  m_face = frameSprite(CGlobalMath::getUserFace(m_faceId, m_gender).c_str());
  m_face->setAnchorPoint({0.5f, 0});
  m_face->setPosition({chair->getContentSize().width / 2, 20});
  chair->addChild(m_face);

  zge::Scale9Sprite* levelBack = zge::Scale9Sprite::createWithSpriteFrameName("kvl_levelback.png");
  levelBack->setContentSize({316, 76});
  levelBack->setAnchorPoint({0, 1});
  // The strip is 316 wide on a 290 panel, so starting at -13 lets it stick out 13 px on both
  // sides. It reaches from y 25 down to -51, exactly where the info box begins.
  levelBack->setPosition({-13, 25});
  addChild(levelBack, 1);
  m_nickname = zge::LabelTTF::create(m_nick, "HelveticaNeue-Bold", 28);
  m_nickname->setColor({254, 248, 188});
  m_nickname->setPosition({158, 38});
  levelBack->addChild(m_nickname);
  char age[16];
  // A negative age is shown as 0, since the digit picture is indexed from '0' and a minus sign
  // lies outside it.
  std::snprintf(age, sizeof age, "%d", user->lAge > 0 ? user->lAge : 0);
  zge::LabelAtlas* ageLabel = zge::LabelAtlas::create(age, "taa_img_baishuzi.png", 20, 23, '0');
  ageLabel->setAnchorPoint({1, 0.5f});
  // The age ends 26 px left of the nickname, so the nickname label has to exist first. A nickname
  // 100 px wide gives 158 - 50 - 26 = 82 as the age's right edge, and 岁 then sits at 94, inside
  // the gap.
  ageLabel->setPosition({m_nickname->getPosition().x - m_nickname->getContentSize().width / 2 - 26, 38});
  levelBack->addChild(ageLabel);
  zge::LabelTTF* sui = zge::LabelTTF::create("岁", "Arial", 20);
  sui->setPosition({ageLabel->getPosition().x + 12, 38});
  levelBack->addChild(sui);

  // The badge gets a menu that outlives it: setLevelBadge swaps the item inside this menu, so the
  // menu must be in place before the first call.
  m_levelMenu = zge::Menu::create();
  m_levelMenu->setPosition({0, 0});
  levelBack->addChild(m_levelMenu, 2);
  setLevelBadge();

  zge::Scale9Sprite* info = zge::Scale9Sprite::createWithSpriteFrameName("kvl_inforback.png");
  info->setContentSize({272, 153});
  info->setAnchorPoint({0, 1});
  info->setPosition({9, -51});
  addChild(info, 1);
  // Three rows of 153 / 3 = 51 px each, with y at the middle of the row: 25.5, 76.5 and 127.5. The
  // texts further down repeat these values and must move together with the icons.
  const struct {
    const char* icon;
    float y;
  } rows[] = {{"userinfo_place.png", 127.5f}, {"userinfo_coins.png", 76.5f}, {"userinfo_point.png", 25.5f}};
  for (const auto& r : rows) {
    zge::Sprite* icon = frameSprite(r.icon);
    icon->setPosition({26, r.y});
    info->addChild(icon);
  }
  char location[33];
  // The precision stops the read after 31 bytes, so a location field that fills its space without
  // a terminator is not read past that point.
  std::snprintf(location, sizeof location, "%.*s", 31, user->szLocation);
  zge::LabelTTF* place = zge::LabelTTF::create(location, "Arial", 22);
  place->setColor(kInfoColor);
  place->setAnchorPoint({0, 0.5f});
  place->setPosition({52, 127.5f});
  info->addChild(place);

  zge::Sprite* goldBg = frameSprite("gold_bg.png");
  goldBg->setAnchorPoint({0, 0.5f});
  goldBg->setPosition({48, 76.5f});
  info->addChild(goldBg);
  m_goldBg = goldBg;
  zge::ProgressTimer* bar = zge::ProgressTimer::create(frameSprite("gold_ep_line.png"));
  bar->setType(zge::ProgressTimerType::Bar);
  // A midpoint at the left edge and a change rate in x only make the bar grow from left to right
  // at full height; at 40 percent the left 40 percent of the line shows.
  bar->setMidpoint({0, 0.5f});
  bar->setBarChangeRate({1, 0});
  bar->setPercentage(dispatch()->getEPPercent());
  bar->setPosition({goldBg->getContentSize().width / 2, goldBg->getContentSize().height / 2});
  goldBg->addChild(bar);
  m_goldLabel = zge::LabelTTF::create(goldTextAtBuild(user->lGold), "Arial", 22);
  m_goldLabel->setColor(kInfoColor);
  m_goldLabel->setAnchorPoint({0, 0.5f});
  m_goldLabel->setPosition({52, 76.5f});
  // Order 1 keeps the text above the gold strip and its bar, which are in the same box at order 0.
  info->addChild(m_goldLabel, 1);
  m_couponLabel = zge::LabelTTF::create(addCommaToNumber(user->lCoupons) + " 礼券", "Arial", 22);
  m_couponLabel->setColor(kInfoColor);
  m_couponLabel->setAnchorPoint({0, 0.5f});
  m_couponLabel->setPosition({52, 25.5f});
  info->addChild(m_couponLabel);

  // On channel "0" the exchange button is hidden and the other two move closer, to x 85 and 205;
  // otherwise the three stand at 45, 145 and 245. The caption is left out as well, because its
  // plate is a child of the background and would stay visible when only the menu is hidden.
  const bool channel0 = sSDKName == "0";
  const float step = channel0 ? 60 : 100;
  m_exchange = panelButton(back, "taa_btn_duihuan.png", "taa_font_duihuan.png", 145, 0, this,
                           menu_selector(RoomUserInfoNew::onDuiHuan), !channel0);
  if (channel0 && m_exchange) m_exchange->setVisible(false);
  m_profile = panelButton(back, "taa_btn_xgzl.png", "taa_font_xgzl.png", 145 + step, 0, this,
                          menu_selector(RoomUserInfoNew::xxxxOpt));
  m_gift = panelButton(back, "taa_btn_dj.png", "taa_font_dj.png", 145 - step, 5, this,
                       menu_selector(RoomUserInfoNew::onDaoJu));
  setKeypadEnabled(true);
  return true;
}

// Works out the level from the current gold and replaces the whole badge item, with a grey copy as
// its pressed picture. A level without a picture falls back to that of level 0, while m_level
// keeps the computed value.
void RoomUserInfoNew::setLevelBadge() {
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  const int gold = user ? user->lGold : 0;
  m_level = dispatch()->getLevelbyScore(gold);
  std::string badge = CGlobalMath::getUserLevel(m_level, m_gender);
  if (badge.empty()) badge = CGlobalMath::getUserLevel(0, m_gender);
  if (m_levelItem) m_levelItem->removeFromParentAndCleanup(true);
  GraySprite* grey = GraySprite::createWithSpriteFrame(spriteFrame(badge.c_str()));
  if (grey) {
    grey->setGray(1);
    grey->setScale(1.05f);
  }
  m_levelItem = zge::MenuItemSprite::create(frameSprite(badge.c_str()), grey, this, menu_selector(RoomUserInfoNew::xxxxOpt));
  // Keeps the badge's right edge 4 px inside the 316 px strip whatever its width: a badge 60 px
  // wide is centred at 282 and ends at 312.
  m_levelItem->setPosition({316 - m_levelItem->getContentSize().width / 2 - 4, 38});
  m_levelItem->setName("level-badge");
  m_levelMenu->addChild(m_levelItem);
}

// Hangs a menu supplied by the caller on the right end of the gold strip, at half its height.
// Nothing happens for a null menu or before the panel has been laid out.
void RoomUserInfoNew::setSoonRechargeBtn(zge::Node* menu) {
  if (!menu || !m_goldBg) return;
  menu->setPosition({m_goldBg->getContentSize().width, m_goldBg->getContentSize().height / 2});
  m_goldBg->addChild(menu, 2);
}

void RoomUserInfoNew::setValue(int64_t gold, int64_t coupons) {
  m_goldLabel->setString(addCommaToNumber(static_cast<long>(gold)));
  setLevelBadge();
  m_couponLabel->setString(addCommaToNumber(static_cast<long>(coupons)));
}

void RoomUserInfoNew::updateUserinfor(bool withNickname) {
  resetInformationStruct();
  const CMD_GP_ModifyIndividual& own = g_GlobalUnits.m_modifyIndividual;
  if (withNickname) {
    // One byte longer than the field and zeroed, so the name is terminated even when it fills the
    // field completely.
    char nick[sizeof own.szNickName + 1] = {};
    std::memcpy(nick, own.szNickName, sizeof own.szNickName);
    m_nickname->setString(nick);
  }
  if (m_face) m_face->setDisplayFrame(spriteFrame(CGlobalMath::getUserFace(static_cast<unsigned>(own.nFaceID), static_cast<unsigned>(own.nGender)).c_str()));
  setLevelBadge();
}

// Changes the two texts only; the badge is rebuilt by setValue and updateUserinfor.
void RoomUserInfoNew::refreshCoinAndXiaoDian(zge::Ref*) {
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  if (!user) return;
  m_goldLabel->setString(goldTextAfterRefresh(user->lGold));
  m_couponLabel->setString(addCommaToNumber(user->lCoupons) + " 礼券");
}

void RoomUserInfoNew::xxxxOpt(zge::Ref*) {
  ZV_Music::playButtonSound();
  // The panel hides only for a dialog that was built: an empty slot would leave it hidden for good.
  zge::Node* dialog = DialogRegistry::create(kProfileDialog);
  if (!dialog || !getParent()) return;
  setVisible(false);
  dialog->setTag(kProfileDialogTag);
  // The dialog becomes a sibling with the panel's own z-order, not a child, because a child would
  // be hidden along with the panel.
  getParent()->addChild(dialog, getZOrder());
}

void RoomUserInfoNew::onDaoJu(zge::Ref*) { zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_DAOJU"); }

void RoomUserInfoNew::onDuiHuan(zge::Ref*) {
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_DUIHUAN");
}
