/*
 * Runs a paid draw among eight cards, from their entrance to the next deal. analysisData reads a
 * server reply into m_reply and m_cardData, initCards builds the cards from them, and readyToDraw
 * starts the per-frame update that moves the highlight. An accepted press starts the marquee;
 * where it stops a claim goes out, and a good answer leads through timed steps: the reward flies,
 * the cards leave, and ChongXin fetches a new deal that takes the same path. m_ready, m_drawable,
 * m_marqueeRunning and m_claiming together decide whether a press counts. A failed request or
 * refused claim ends in failClosed, which frees the frame and dismisses it.
 */
#include "rewards/JinBiChouJiangDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "core/HttpUrl.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/Texture.h"
#include "rewards/CoinXiaoDianBar.h"
#include "rewards/DrawDialogKit.h"
#include "rewards/DrawListTable.h"
#include "rewards/JinBiChouJiangCard.h"
#include "shop/ValuePackageDialog.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/PromptBox.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"

using zge::Vec2;

ShownCount JinBiChouJiangDialog::isShowed;
// Seconds since the epoch; a plain function pointer, so another clock can be put in its place.
// analysisData derives the prize's place from it.
int64_t (*JinBiChouJiangDialog::s_clock)() = [] { return static_cast<int64_t>(std::time(nullptr)); };

namespace {
const char kGiftPath[] = "/gameyw/getgiftbyuid1.asp";
const char kClaimPath[] = "/gameyw/updategift.asp";
const char kRefused[] = "金币不足，无法抽奖";
const char kNetFailed[] = "网络连接失败，请检查您的网络！";

using drawkit::dispatch;
using drawkit::messageBox;
using drawkit::pic;
using drawkit::urlOf;

// Cards drawn at 0.9 so both rows clear the balance bars and the draw button.
constexpr float kCardScale = 0.9f;
// Four columns 149.184 apart, cards 0 to 3 in the upper row and 4 to 7 in the lower. Card 5, for
// example, is at x = 100.32 + 149.184 = 249.504, y = 72.
Vec2 cardPlace(int i) {
  return {100.32f + static_cast<float>(i % 4) * 149.184f, i < 4 ? 240.0f : 72.0f};
}
// Half a card's size as drawn at kCardScale; placeHighlight adds it to cardPlace, so it must
// follow any change of the card scale.
const Vec2 kHighlightOffset(JinBiChouJiangCard::kWidth * kCardScale / 2, JinBiChouJiangCard::kHeight * kCardScale / 2);

// The constructor of the static object below registers the dialog while the program starts up. The
// factory has already shown the dialog when it returns it, and returns null if creation failed.
struct Registration {
  Registration() {
    DialogRegistry::set(
        "JinBiChouJiangDialog",
        [](const DialogArgs& a) -> zge::Node* {
          JinBiChouJiangDialog* d = JinBiChouJiangDialog::create(a.url);
          if (d) d->show();
          return d;
        },
        [] { return static_cast<bool>(JinBiChouJiangDialog::isShowed); });
  }
} s_registration;
}  // namespace

JinBiChouJiangDialog* JinBiChouJiangDialog::create(const std::string& url) {
  auto* d = new JinBiChouJiangDialog();
  // Autorelease comes after a successful init, so a failed dialog can be deleted here directly
  // without a second release later.
  if (d->initWithUrl(url)) {
    d->autorelease();
    return d;
  }
  delete d;
  return nullptr;
}

JinBiChouJiangDialog::JinBiChouJiangDialog() {
  // Counted in the constructor and taken back in the destructor, so a dialog whose init fails also
  // leaves the count as it was.
  isShowed.up();
  m_counted = true;
  auto* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(this, callfuncO_selector(JinBiChouJiangDialog::downLoadError), kHttpDownloadError);
  nc->addObserver(this, callfuncO_selector(JinBiChouJiangDialog::onSoonRechage), "MSG_UI_ANS_CHARGECONFIG");
}

JinBiChouJiangDialog::~JinBiChouJiangDialog() {
  // The notification centre would otherwise go on calling into a destroyed dialog.
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  if (m_counted) isShowed.down();
}

// Picks the card whose visits count as laps, never the prize index itself. The marquee's ring is
// 0, 4, 5, 6, 7, 3, 2, 1, so the distance left after the marker varies: index 3 gives marker 7,
// one step ahead of it; index 0 gives marker 4, seven steps ahead; indexes 4 to 7 give a marker
// four steps ahead.
int JinBiChouJiangDialog::lapMarker(int d) {
  if (d <= 3) return d + 4;
  if (d <= 7) return 7 - d;
  return 15 - d;
}

// Whole ten-thousands, rounded down: 9999 stays "9999", 10000 becomes "1" and 25000 becomes "2",
// both with the flag set. tenThousands may be null.
std::string JinBiChouJiangDialog::priceText(int64_t price, bool* tenThousands) {
  const bool wan = price >= 10000;
  if (tenThousands) *tenThousands = wan;
  return std::to_string(wan ? price / 10000 : price);
}

bool JinBiChouJiangDialog::initWithUrl(const std::string& url) {
  if (!zge::Layer::init()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  setScale(960 / win.width, 640 / win.height);
  m_frame = TaskAndActivityDialogBase::create(TAA_GOLD_DRAW);
  if (!m_frame) return false;
  m_frame->useStandardEntrance(this);
  const zge::Size bg = m_frame->getPanel()->getContentSize();
  setContentSize(bg);
  // The content is scaled by 960/1136 along X about its centre: its visible right edge.
  const float right = bg.width / 2 * (1 + 1136.0f / 960.0f) - 245 / 2.0f - 10;

  // List panel with its two tabs.
  auto* panel = zge::Scale9Sprite::createWithSpriteFrameName("share_img_list_bg.png");
  panel->setContentSize({245, 315});
  panel->setPosition(right, bg.height / 2 - 45);
  panel->setVisible(false);
  addChild(panel, 10000);
  m_listPanel = panel;
  m_list = DrawListTable::create({235, 290});
  m_list->setPosition(5, 10);
  panel->addChild(m_list);
  auto makeTab = [this](const char* bgName, const char* caption) {
    zge::Sprite* n = pic(bgName);
    zge::Sprite* s = pic(bgName);
    auto* item = zge::MenuItemSprite::create(n, s, this, menu_selector(JinBiChouJiangDialog::tabMenuClick));
    zge::Sprite* c = pic(caption);
    c->setPosition(58, 26);
    item->addChild(c, 1, 1);
    return item;
  };
  auto* t0 = makeTab("jbcj_img_tbbg0.png", "jbcj_btn_djwj0.png");
  auto* t1 = makeTab("jbcj_img_tbbg1.png", "jbcj_btn_cjjl1.png");
  // tabMenuClick reads these tags: 0 selects list2, which m_showList2 starts on, and 1 selects
  // list1.
  t0->setTag(0);
  t1->setTag(1);
  m_tabs = zge::Menu::create();
  m_tabs->addChild(t0);
  m_tabs->addChild(t1);
  m_tabs->alignItemsHorizontallyWithPadding(0);
  m_tabs->setTouchPriority(-201);
  m_tabs->setPosition(right, bg.height / 2 - 45 + 315 / 2.0f - 7 + 26);
  m_tabs->setVisible(false);
  addChild(m_tabs, 10002);
  for (zge::Node* n : {static_cast<zge::Node*>(panel), static_cast<zge::Node*>(m_tabs)})
    n->runAction(zge::Sequence::create(zge::DelayTime::create(1.0f), zge::Show::create()));

  // Gift shop button, hidden on the channels that sell elsewhere.
  static const char* const kNoShop[] = {"yingyongbao", "msdk", "360", "sms360", "huawei", "smshuawei",
                                        "gamebase", "meizu", "smsmeizu", "oppo", "smsoppo"};
  // A zero flag shows the button on every channel; the list below counts only when the flag is
  // set, and then a single match keeps the button hidden.
  bool shop = g_GlobalUnits.m_nlFlagInto == 0;
  if (!shop) {
    shop = true;
    for (const char* c : kNoShop) shop = shop && sSDKName != c;
  }
  if (ImageButton* gift = ImageButton::create("jbcj_btn_lqsc.png", "jbcj_btn_lqsc.png", this,
                                              menu_selector(JinBiChouJiangDialog::onDuiHuan), -2)) {
    gift->getNormalImage()->setName("jbcj_giftshop");
    const Vec2 bar = m_frame->getCouponBar()->getPosition();
    gift->setPosition(bar.x + 160, bar.y);
    gift->setVisible(false);
    m_frame->getPanel()->addChild(gift, 5);
    if (shop) gift->runAction(zge::Sequence::create(zge::DelayTime::create(1.0f), zge::Show::create()));
  }

  m_drawButton = ImageButton::create("jbcj_btn_sssq.png", "jbcj_btn_sssq.png", this,
                                     menu_selector(JinBiChouJiangDialog::jbcjBtnClickCallBack), -2);
  // The gift button may be missing, but later steps use the draw button without a check, so init
  // fails without it.
  if (!m_drawButton) return false;
  // The name goes on the picture: a button's touch area is centred on its origin.
  m_drawButton->getNormalImage()->setName("jbcj_draw");
  // Stays disabled until readyToDraw, when the cards have slid in and the reply is known to allow
  // a draw or not.
  m_drawButton->setDisabled(true);
  addChild(m_drawButton, 20);
  LayoutUtil::layoutParentBottom(m_drawButton, Vec2(0, 10 - m_drawButton->getContentSize().height));
  m_drawButton->setPositionY(std::max(20.0f, m_drawButton->getPositionY()));

  // Needs the list and the draw button made above, since it fills the one and puts the price on
  // the other. initCards comes after it because it builds from m_cardData.
  analysisData(url);
  initCards();
  return true;
}

void JinBiChouJiangDialog::show() { m_frame->attachContent(this); }

// True when the feature bit is set, a user is present and old enough by the minimum held in the
// same feature word, and the channel is not the excluded one. ChongXin asks again before each new
// deal, because these values can change while the dialog is open.
bool JinBiChouJiangDialog::gateHolds() const {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return (static_cast<uint32_t>(g_GlobalUnits.m_nFeatureWord) & FEATURE_GOLD_DRAW) && u &&
         u->lAge >= featureGoldDrawMinAge(g_GlobalUnits.m_nFeatureWord) && sSDKName != "jrtt";
}

void JinBiChouJiangDialog::analysisData(const std::string& url) {
  // Every read starts from empty cards: nothing of an earlier deal may be drawn again.
  m_reply = drawreply::readDrawReply(webreply::readCachedReply(url), 3);
  if (m_reply.parsed) {
    m_cardData = m_reply.cards;
    // The prize is moved within m_cardData before initCards copies the data into cards;
    // m_prizeIndex later chooses the lap marker.
    m_prizeIndex = drawreply::swapIndexForTime(s_clock());
    drawreply::placePrize(m_cardData, m_prizeIndex);
  } else {
    m_cardData = {};
    zge::log("JinBiChouJiangDialog: the draw reply is unusable; no draw offered");
  }
  m_list->setLines(m_showList2 ? m_reply.list2 : m_reply.list1);
  // An empty refusal text means the draw may be offered. The decision is kept in m_drawable, which
  // both the button state and the press check use.
  const std::string refusal = drawreply::goldDrawRefusal(m_reply);
  m_drawable = refusal.empty();
  // A missing or negative price is shown as 0. Whether a draw is possible does not rest on this
  // value but on m_drawable.
  m_giftScore = m_reply.giftScore && *m_reply.giftScore >= 0 ? *m_reply.giftScore : 0;
  if (!m_drawable) zge::log("JinBiChouJiangDialog: no draw: %s", refusal.c_str());
  setButtonContent();
}

void JinBiChouJiangDialog::setButtonContent() {
  // The holder is made once and its children are rebuilt on each call, so the price of a new deal
  // replaces the old one instead of being drawn over it.
  if (!m_buttonContent) {
    m_buttonContent = zge::Node::create();
    m_buttonContent->setPosition(55, 15);
    m_drawButton->addChild(m_buttonContent, 5);
  }
  m_buttonContent->removeAllChildren();
  bool wan = false;
  auto* digits = zge::LabelAtlas::create(priceText(m_giftScore, &wan), "box_number.png", 26, 33, '0');
  digits->setName("jbcj_price");
  digits->setScale(0.6f);
  m_buttonContent->addChild(digits);
  // The content size does not include the label's own scale, hence the factor. Three digits of 26
  // make 78, or 46.8 on the button, which puts the gold picture at 23.4.
  float x = digits->getContentSize().width * 0.6f;
  if (wan) {
    zge::Sprite* w = pic("UIRecharge_w1.png");
    w->setName("jbcj_price_wan");
    w->setPosition(x + 10, 10);
    m_buttonContent->addChild(w);
  }
  zge::Sprite* gold = pic("UIRecharge_lab_gold1.png");
  gold->setScale(0.8f);
  gold->setPosition(x / 2, -15);
  m_buttonContent->addChild(gold);
}

void JinBiChouJiangDialog::initCards() {
  // m_cards holds plain pointers to children of this layer, so the list is cleared as soon as the
  // cards are removed.
  for (JinBiChouJiangCard* c : m_cards) c->removeFromParentAndCleanup(true);
  m_cards.clear();
  for (int i = 0; i < 8; ++i) {
    JinBiChouJiangCard* c = JinBiChouJiangCard::create(m_cardData[i], this);
    if (!c) continue;
    c->setName("jbcj_card" + std::to_string(i));
    c->setScale(kCardScale);
    c->setPosition(cardPlace(i));
    // Hidden until slideCardsIn has moved the card to its starting point; otherwise the deal would
    // flash up in its final places.
    c->setVisible(false);
    addChild(c, 8 - i);
    m_cards.push_back(c);
  }
  m_list->setLines(m_showList2 ? m_reply.list2 : m_reply.list1);
}

void JinBiChouJiangDialog::slideCardsIn() {
  for (size_t i = 0; i < m_cards.size(); ++i) {
    // The offset shrinks by 10 less than the column pitch, so the columns start at x = 700.32,
    // 710.32, 720.32 and 730.32, bunched at the right. At 1200 units a second column 0 travels 600
    // in 0.5 s and column 3 travels 182.448 in about 0.15 s.
    const float d = 600 - 139.184f * static_cast<float>(i % 4);
    JinBiChouJiangCard* c = m_cards[i];
    c->setPosition(cardPlace(static_cast<int>(i)) + Vec2(d, 0));
    c->setVisible(true);
    c->runAction(zge::MoveBy::create(d / 1200, Vec2(-d, 0)));
  }
  ZV_Music::playEffect("kapaiyiru.mp3", false);
}

void JinBiChouJiangDialog::entranceReveal() {
  m_animStep = 3;
  slideCardsIn();
  // One second outlasts the longest slide of 0.5 s, so the highlight appears on cards that are at
  // rest.
  runAction(zge::Sequence::create(zge::DelayTime::create(1.0f),
                                  zge::CallFunc::create(this, callfunc_selector(JinBiChouJiangDialog::readyToDraw))));
}

// Does nothing before readyToDraw has made the highlight or for an index outside m_cards.
void JinBiChouJiangDialog::placeHighlight(int card) {
  if (!m_highlight || card < 0 || card >= static_cast<int>(m_cards.size())) return;
  m_highlight->setPosition(cardPlace(card) + kHighlightOffset);
}

void JinBiChouJiangDialog::readyToDraw() {
  m_animStep = 5;
  if (!m_highlight) {
    m_highlight = pic("jbcj_img_guangquan.png");
    m_highlight->setName("jbcj_highlight");
    m_highlight->setScale(0.85f);
    m_highlight->setOpacity(150);
    addChild(m_highlight, 100000);
  }
  placeHighlight(cardAtPosition(m_marqueePos));
  m_ready = true;
  // Without a prize to stop on the marquee would never end: no draw at all.
  m_drawButton->setDisabled(!m_drawable);
  m_stepInterval = 0.6f;
  // update now runs on each frame but returns at once until kaiShiChouJiang sets m_marqueeRunning.
  scheduleUpdate();
}

void JinBiChouJiangDialog::jbcjBtnClickCallBack(zge::Ref*) {
  ZV_Music::playButtonSound();
  // The button's disabled state is not relied on alone: a press during the entrance, the marquee
  // or an open claim, or on a deal without a draw, ends here.
  if (!m_ready || !m_drawable || m_marqueeRunning || m_claiming) {
    zge::log("JinBiChouJiangDialog: draw button refused (ready %d drawable %d)", m_ready, m_drawable);
    return;
  }
  tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  // A missing user is treated like too little gold and goes on to the recharge path below.
  if (u && m_giftScore <= u->lGold) {
    m_drawButton->setDisabled(true);
    m_drawButton->setVisible(false);
    // The frame must stay open while the marquee and claim run; failClosed lifts this before it
    // dismisses.
    m_frame->canDismiss(false);
    kaiShiChouJiang();
    // The price leaves the bar at once; the server takes it with the claim.
    bool wan = false;
    // In an atlas that starts at '0', ';' selects cell 11, the one after the ten digits and ':'.
    auto* label = zge::LabelAtlas::create(";" + priceText(m_giftScore, &wan), "box_number.png", 26, 33, '0');
    label->setScale(2);
    CoinXiaoDianBar* bar = m_frame->getGoldBar();
    label->setPosition(bar->getPosition() + Vec2(-100, 0));
    m_frame->getPanel()->addChild(label, 50);
    label->runAction(zge::Sequence::create(zge::Spawn::create(zge::MoveBy::create(0.4f, Vec2(0, 50)), zge::FadeIn::create(0.4f)),
                                           zge::DelayTime::create(1.6f), zge::RemoveSelf::create()));
    // This changes the displayed number only. lGold keeps its amount until chouJiangResult applies
    // the balances from the claim's answer.
    bar->setValue(bar->getValue() - static_cast<int>(m_giftScore));
    return;
  }
  MsgDispatch* d = dispatch();
  if (d && d->connectLoginServer()) {
    // Marks the coming answer as meant for this dialog; onSoonRechage makes no offer when the
    // origin is not 0. The button stays disabled until that answer arrives.
    g_GlobalUnits.m_nOfferOrigin = 0;
    m_drawButton->setDisabled(true);
    d->sendGetCZConfigPacket(0);
    return;
  }
  if (PromptBox* box = PromptBox::PromptBoxWith({568, 320}, 2)) addChild(box, 100);
}

// An interval of 0 makes update take one step per frame. m_marqueePos is left alone, so the run
// goes on from where the highlight last was.
void JinBiChouJiangDialog::kaiShiChouJiang() {
  m_lapCount = 0;
  m_stepInterval = 0;
  m_stepElapsed = 0;
  m_marqueeRunning = true;
  m_visited.clear();
}

// Steps the highlight along the ring, fast until the lap marker's third visit, then every 0.6 s
// until it meets a card with flag 1. With the prize card at index 2 the marker is 6: the third
// visit to 6 slows the run, and 7, 3 and 2 follow as slow steps.
void JinBiChouJiangDialog::update(float dt) {
  if (!m_marqueeRunning) return;
  m_stepElapsed += dt;
  if (m_stepElapsed < m_stepInterval) return;
  m_stepElapsed = 0;
  const int b = cardAtPosition(m_marqueePos);
  m_visited.push_back(b);
  // Laps count only at full speed, so once slowed the count stays at 3 and the check below holds
  // until the stop.
  if (b == lapMarker(m_prizeIndex) && m_stepInterval == 0) ++m_lapCount;
  placeHighlight(b);
  if (m_lapCount > 2) {
    m_stepInterval = 0.6f;
    if (b < static_cast<int>(m_cards.size()) && m_cards[b]->getData().flag == 1) {
      m_marqueeRunning = false;
      chouJiangFinish(b);
    }
  }
  // Positions count down and wrap from 0 to 7. This also happens on the stopping step, so the next
  // draw begins one position further on.
  if (--m_marqueePos < 0) m_marqueePos = 7;
  ZV_Music::playEffect(m_stepInterval >= 0.6f ? "effect_jbcj_kuang_move.mp3" : "effect_jbcj_kuang_move_fast.mp3", false);
}

// Records the stopped card and requests its claim by the id in its data. m_claiming blocks new
// presses until chouJiangResult or failClosed clears it; a failed download arrives through
// downLoadError instead.
void JinBiChouJiangDialog::chouJiangFinish(int b) {
  m_claimIndex = b;
  m_claiming = true;
  char path[96];
  std::snprintf(path, sizeof path, "%s?id=%lld&type=1", kClaimPath, static_cast<long long>(m_cards[b]->getData().id));
  DownLoadFileManager::instance()->downLoadFile(CGlobalUnits::serviceUrl(kOperatorHostKey, path), this,
                                                callfuncO_selector(JinBiChouJiangDialog::chouJiangResult));
}

// The state is cleared and canDismiss(true) set before dismiss, since a draw in progress has
// barred the frame from closing.
void JinBiChouJiangDialog::failClosed(const std::string& text) {
  m_claiming = false;
  m_marqueeRunning = false;
  m_frame->canDismiss(true);
  if (m_frame->getCloseItem()) m_frame->getCloseItem()->setEnabled(true);
  setKeypadEnabled(true);
  messageBox(text);
  m_frame->dismiss();
}

void JinBiChouJiangDialog::chouJiangResult(zge::Ref* url) {
  ZV_Music::playEffect("effect_jbcj_result.mp3", false);
  drawreply::ClaimAnswer a = drawreply::readClaimAnswer(webreply::readCachedReply(urlOf(url)));
  if (!a.ok()) {
    // The server kept the price and the prize: say what it said and let the player go.
    zge::log("JinBiChouJiangDialog: claim refused: %s", a.readable ? a.stats.c_str() : "unreadable answer");
    failClosed(a.readable && !a.stats.empty() ? a.stats : kNetFailed);
    return;
  }
  m_claiming = false;
  // Balances are written before the refresh notification, so its listeners read the new amounts.
  if (tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData()) drawreply::applyClaimBalances(*u, a);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_REFRESH_SCORE");
  m_highlight->stopAllActions();
  // The claimed card is the won one, wherever the server dealt it.
  JinBiChouJiangCard* won = m_cards[m_claimIndex];
  // Above the other cards, which have orders 8 down to 1, so the enlarged front is not covered;
  // the highlight at 100000 stays on top.
  reorderChild(won, 1000);
  if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("chuxianguang.plist")) {
    p->setScale(2.8f);
    p->setAutoRemoveOnFinish(true);
    p->setPosition(JinBiChouJiangCard::kWidth / 2, JinBiChouJiangCard::kHeight / 2);
    won->addChild(p, 101);
  }
  if (won->getFront()) won->getFront()->runAction(zge::ScaleTo::create(0.2f, 1.2f));
  m_highlight->runAction(zge::Sequence::create(zge::ScaleTo::create(0.2f, 1.05f), zge::DelayTime::create(1.5f), zge::Hide::create()));
  // First of three timed steps: the reward after 1 s, the cards' exit 2 s later and ChongXin 1.2 s
  // after that, 4.2 s in total.
  runAction(zge::Sequence::create(zge::DelayTime::create(1.0f),
                                  zge::CallFunc::create(this, callfunc_selector(JinBiChouJiangDialog::cardFadeOut))));
}

void JinBiChouJiangDialog::cardFadeOut() {
  if (m_claimIndex >= 0 && m_claimIndex < static_cast<int>(m_cards.size())) m_cards[m_claimIndex]->fadeOutAddWealth(m_frame);
  runAction(zge::Sequence::create(zge::DelayTime::create(2.0f),
                                  zge::CallFunc::create(this, callfunc_selector(JinBiChouJiangDialog::allCardMoveBy))));
}

void JinBiChouJiangDialog::rewardDone() {}

void JinBiChouJiangDialog::allCardMoveBy() {
  for (size_t i = 0; i < m_cards.size(); ++i) {
    // Sends the columns to one x, 100.32 + 750 = 850.32. Column 0 needs 0.7 s; column 3 moves
    // 302.448 in about 0.28 s after waiting 0.42 s, so they arrive together. The max keeps
    // rounding from giving a negative delay.
    const float x = 750 - 149.184f * static_cast<float>(i % 4);
    const float t = x / 1071.4286f;
    m_cards[i]->runAction(zge::Sequence::create(zge::DelayTime::create(std::max(0.0f, 0.7f - t)),
                                                zge::MoveBy::create(t, Vec2(x, 0)), zge::Hide::create()));
  }
  ZV_Music::playEffect("kapaiyichu.mp3", false);
  runAction(zge::Sequence::create(zge::DelayTime::create(1.2f),
                                  zge::CallFunc::create(this, callfunc_selector(JinBiChouJiangDialog::ChongXin))));
}

void JinBiChouJiangDialog::ChongXin() {
  // When the gate has closed no new deal is fetched, and the frame is made closable so the player
  // can leave.
  if (!gateHolds()) {
    zge::log("JinBiChouJiangDialog: the gate no longer holds; no reload");
    m_frame->canDismiss(true);
    return;
  }
  // Blocks input while the new deal loads; jinBiChouJiangCallBack lifts the lock on success and
  // downLoadError on failure.
  LockSceneLayer::instance()->LockScene(10);
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  char path[96];
  std::snprintf(path, sizeof path, "%s?userid=%lu&type=%d", kGiftPath, static_cast<unsigned long>(u ? u->dwUserID : 0), 3);
  DownLoadFileManager::instance()->downLoadFile(CGlobalUnits::serviceUrl(kOperatorHostKey, path), this,
                                                callfuncO_selector(JinBiChouJiangDialog::jinBiChouJiangCallBack));
}

void JinBiChouJiangDialog::jinBiChouJiangCallBack(zge::Ref* url) {
  LockSceneLayer::instance()->UnLockScene();
  analysisData(urlOf(url));
  initCards();
  slideCardsIn();
  // A price of -1 is the server's refusal for lack of gold. The cards are still dealt, and the
  // message explains why no draw is offered.
  if (m_reply.parsed && m_reply.giftScore && *m_reply.giftScore == -1) messageBox(kRefused);
  runAction(zge::Sequence::create(zge::DelayTime::create(1.0f),
                                  zge::CallFunc::create(this, callfunc_selector(JinBiChouJiangDialog::resetGuangQuan))));
}

// Undoes what the last draw left behind: the hidden button, and the highlight that was grown to
// 1.05 and then hidden.
void JinBiChouJiangDialog::resetGuangQuan() {
  m_drawButton->setVisible(true);
  m_drawButton->setDisabled(!m_drawable);
  m_marqueeRunning = false;
  if (m_highlight) {
    m_highlight->setVisible(true);
    m_highlight->setScale(0.85f);
  }
  m_stepElapsed = 0;
  m_lapCount = 0;
}

void JinBiChouJiangDialog::onSoonRechage(zge::Ref* record) {
  // The observer exists from construction, so the answer may come before the entrance is over;
  // until then the button stays disabled.
  if (m_ready) m_drawButton->setDisabled(!m_drawable);
  if (MsgDispatch* d = dispatch()) d->closeCurrentSocket();
  auto* r = dynamic_cast<tagGetCZinfoResultObj*>(record);
  if (!r || r->valid == 0 || g_GlobalUnits.m_nOfferOrigin != 0) return;
  auto* offer = new ValuePackageArgs();
  offer->autorelease();
  offer->body = std::string("您的金币不足，无法进行抽奖！礼包仅需10元，让您秒升\n土豪！如您有任何疑问，请拨打客服电话 ") +
                servicePhone();
  offer->titleImage = "vp_font_jbbz.png";
  offer->buttonImage = "cj_btn_hqjb.png";
  offer->gold = r->gold + r->bonusGold;
  offer->coupons = r->coupons;
  // strnlen stops at the field's size, so a name that fills it without a terminator is not read
  // past its end.
  offer->product = std::string(r->productName, strnlen(r->productName, sizeof r->productName));
  offer->gray = true;
  DialogArgs args;
  args.kind = 1;  // pay type
  args.record = offer;
  ZV_Music::playEffect("effect_show_leveldown.mp3", false);
  zge::Node* shown = DialogRegistry::create("ValuePackageDialog", args);
  // The factory may already have attached the dialog, as this file's own factory does; a node with
  // a parent must not be added again.
  if (shown && !shown->getParent()) addChild(shown, 200);
}

void JinBiChouJiangDialog::downLoadError(zge::Ref* url) {
  const std::string u = urlOf(url);
  // Done before the url is examined, so a failed reload cannot leave the screen locked even when
  // the url is empty.
  LockSceneLayer::instance()->UnLockScene();
  if (u.empty()) return;
  // The lobby's pictures fail too; only this dialog's own requests close it.
  const std::string stem = zvhttp::urlStem(u);
  if (stem != kStemDraw && stem != kStemClaim) return;
  zge::log("JinBiChouJiangDialog: %s failed; closing", stem.c_str());
  failClosed(kNetFailed);
}

void JinBiChouJiangDialog::tabMenuClick(zge::Ref* item) {
  auto* mi = dynamic_cast<zge::Node*>(item);
  if (!mi) return;
  ZV_Music::playButtonSound();
  m_showList2 = mi->getTag() == 0;
  m_list->setLines(m_showList2 ? m_reply.list2 : m_reply.list1);
}

void JinBiChouJiangDialog::onDuiHuan(zge::Ref*) { ZV_Music::playButtonSound(); }

void JinBiChouJiangDialog::onEnter() {
  zge::Layer::onEnter();
  setKeypadEnabled(true);
}

void JinBiChouJiangDialog::keyBackClicked() {
  // Keys are off while the frame closes, so a second press cannot dismiss it twice. If the frame
  // refuses, as during a draw, they are turned on again.
  setKeypadEnabled(false);
  m_frame->dismiss();
  if (!m_frame->isClosing()) setKeypadEnabled(true);
}

void JinBiChouJiangDialog::onExit() {
  setKeypadEnabled(false);
  unscheduleAllSelectors();
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROMM_TANKUANG_PROGRESS");
  zge::Layer::onExit();
}
