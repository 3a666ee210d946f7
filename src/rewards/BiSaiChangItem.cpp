/*
 * Builds one match card and drives its sign-up, quitting and sliding detail panel. setData copies
 * the match record into the card and rebuilds the pictures from that copy, while m_state decides
 * through refreshBiSaiState which button and marks are visible. A press on the open card is first
 * checked against the user's own figures; only if they suffice is a request sent, and only a sent
 * request changes the state. The detail button swaps the lower part between reward and conditions
 * and has the hall make room for the panel.
 */
#include "rewards/BiSaiChangItem.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/StringRef.h"
#include "rewards/BiSaiChangDialog.h"
#include "rewards/ConditionNode.h"
#include "rewards/MatchDetailTabLayer.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/PromptBox.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/MsgDispatch.h"

namespace {

using zge::Size;
using zge::Vec2;

const char kFont[] = "Arial";
const zge::Color3B kBrown{131, 23, 5};

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

// Three integers from "a<sep>b<sep>c"; all 0 unless there are exactly three parts.
void splitThree(const std::string& text, char sep, int out[3]) {
  out[0] = out[1] = out[2] = 0;
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == sep)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  if (parts.size() != 3) return;
  for (int i = 0; i < 3; ++i) {
    int v = 0;
    for (char c : parts[i]) {
      // A part with a non-digit counts as 0. The limit is tested before the multiplication, so six
      // digits pass (99999 grows to 999999 at most) and a seventh after a nonzero first digit
      // resets the part to 0, well before an int could overflow.
      if (c < '0' || c > '9' || v > 99999) {
        v = 0;
        break;
      }
      v = v * 10 + (c - '0');
    }
    out[i] = v;
  }
}

// -1, 0, 1; texts of unequal length compare equal.
int compareDigits(const std::string& a, const std::string& b) {
  // For zero-padded digits of equal length the text order is also the numeric order: "093000"
  // against "100000" gives -1.
  if (a.size() != b.size()) return 0;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string dateText(const char* text, size_t n) {
  int p[3];
  // strnlen stops at the field's size, so a text that fills its array without a terminator is
  // still read within bounds. "2030-3-9" becomes "20300309"; a text that does not split into three
  // becomes "00000", which is shorter than today's eight digits and therefore compares equal to
  // any day.
  splitThree(std::string(text, strnlen(text, n)), '-', p);
  char out[40];
  // The year as written: a short year makes a shorter text, which compares equal.
  std::snprintf(out, sizeof out, "%d%02d%02d", p[0], p[1], p[2]);
  return out;
}

std::string clockText(const char* text, size_t n) {
  int p[3];
  // "9:30:0" becomes "093000". Unlike a date, a text that does not split keeps the full six
  // digits, "000000", and so counts as midnight.
  splitThree(std::string(text, strnlen(text, n)), ':', p);
  char out[40];
  std::snprintf(out, sizeof out, "%02d%02d%02d", p[0], p[1], p[2]);
  return out;
}

const char* const kBoxTitleFail = "您报名失败";
const char* const kBoxTitleOk = "恭喜您报名成功";
const char* const kOkText = "请记得在比赛开始前回到游戏中，准备\n比赛~如果到到时间您还来不及比赛，那\n默认退赛啦~";

}  // namespace

BiSaiChangItem::BiSaiChangItem() {
  // Registered in the constructor and withdrawn in the destructor, so the centre holds no pointer
  // to a card that is gone.
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(BiSaiChangItem::onSignResult),
                                                      "MSG_UI_MATCH_SIGN_RESULT");
}

BiSaiChangItem::~BiSaiChangItem() {
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  // Gives back the reference that showBox took with retain.
  if (m_box) m_box->release();
}

BiSaiChangItem* BiSaiChangItem::create(const tagGameMatchServer* match, BiSaiChangDialog* hall) {
  return zge::createAndInit<BiSaiChangItem>(match, hall);
}

void BiSaiChangItem::onSignResult(zge::Ref* object) {
  // The cast yields null for a null object as well as for one of another type, and the log then
  // gets an empty text. The card's state is not touched here.
  auto* s = dynamic_cast<zge::String*>(object);
  zge::log("MSG_UI_MATCH_SIGN_RESULT: %s", s ? s->getCString() : "");
}

int BiSaiChangItem::timeStateAt(const tagGameMatchServer& m, const std::tm& now) {
  char today[32], clock[32];
  std::snprintf(today, sizeof today, "%04d%02d%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  std::snprintf(clock, sizeof clock, "%02d%02d%02d", now.tm_hour, now.tm_min, now.tm_sec);
  // The dates are tested first, then the clock, so the start and end times apply on each day of
  // the date range and not just on its first and last. With times from 10:00:00 to 12:00:00,
  // 09:59:59 gives 0, 12:00:00 still gives 1 and 12:00:01 gives 2.
  if (compareDigits(today, dateText(m.szStartDate, sizeof m.szStartDate)) < 0) return 0;
  if (compareDigits(today, dateText(m.szEndDate, sizeof m.szEndDate)) > 0) return 2;
  if (compareDigits(clock, clockText(m.szStartTime, sizeof m.szStartTime)) < 0) return 0;
  if (compareDigits(clock, clockText(m.szEndTime, sizeof m.szEndTime)) <= 0) return 1;
  return 2;
}

int BiSaiChangItem::getBiSaiTimeState() const {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, whereas localtime would return a shared static one.
  localtime_r(&t, &local);
  return timeStateAt(m_match, local);
}

BiSaiChangItem::SignUp BiSaiChangItem::signUpCheck(const tagGameMatchServer& m, int age, int gold, int coupons,
                                                   int level) {
  // The first unmet condition decides, so a user short of both age and gold is told about the age.
  // Meeting a limit exactly is enough: with lConditionA at 5000, 4999 gold is refused and 5000
  // passes. Gold and coupon conditions of zero or less ask for nothing.
  if (m.wMinAge > age) return SIGN_AGE;
  if (m.lConditionA > 0 && m.lConditionA > gold) return SIGN_GOLD;
  if (m.lConditionB > 0 && m.lConditionB > coupons) return SIGN_COUPONS;
  if (m.wLevel != 0 && m.wLevel > level) return SIGN_LEVEL;
  return SIGN_OK;
}

const char* BiSaiChangItem::refusalText(SignUp s) {
  switch (s) {
    case SIGN_AGE: return "亲！您的岁数不够！报名失败了啦~\n玩游戏可以提高岁数";
    case SIGN_GOLD: return "亲！您的金币不足！报名失败了啦~";
    case SIGN_COUPONS: return "亲！您的礼券不够！报名失败了啦~";
    case SIGN_LEVEL: return "亲！您的等级不够！报名失败了啦~";
    // SIGN_OK lands here too, so fillBox can ask for the text of an outcome without telling
    // success from refusal.
    default: return kOkText;
  }
}

bool BiSaiChangItem::init(const tagGameMatchServer* match, BiSaiChangDialog* hall) {
  if (!zge::Layer::init() || !match) return false;
  m_hall = hall;
  m_cardBg = frameSprite("entry_img_itembg.png");
  m_cardBg->setAnchorPoint({0, 0});
  m_cardBg->setPosition({20, 40});
  addChild(m_cardBg);
  // The extra 20 and 40 are the background's offset within the card: a 240 by 400 picture gives a
  // card of 260 by 440.
  setContentSize(Size(m_cardBg->getContentSize().width + 20, m_cardBg->getContentSize().height + 40));
  const Size cs = m_cardBg->getContentSize();
  m_inner = frameSprite("entry_img_bg.png");
  m_inner->setPosition({cs.width / 2, cs.height / 2});
  // Order 2 puts this picture above the detail panel, which is added at order 1 and so slides out
  // from behind it.
  m_cardBg->addChild(m_inner, 2);
  m_detailButton = ImageButton::create("entry_btn_xiang.png", "entry_btn_xiang.png", this,
                                       menu_selector(BiSaiChangItem::onDetailClickCallBack), -1);
  m_detailButton->setName("match-detail");
  m_detailButton->setPosition({cs.width - 10, cs.height / 2});
  m_cardBg->addChild(m_detailButton, 6);
  m_actionButton = ImageButton::create("entry_btn_baoming.png", "entry_btn_baoming.png", this,
                                       menu_selector(BiSaiChangItem::onBtnClickCallBack), -1);
  m_actionButton->setName("match-action");
  m_cardBg->addChild(m_actionButton, 6);
  m_signedMark = frameSprite("entry_img_yibaoming.png");
  m_signedMark->setPosition({45, 30});
  m_cardBg->addChild(m_signedMark, 6);
  m_finishedMark = frameSprite("entry_img_yijieshu.png");
  m_finishedMark->setPosition({cs.width / 2, 50});
  m_cardBg->addChild(m_finishedMark, 6);
  // Must come last: setData places its nodes on m_cardBg and ends in refreshBiSaiState, which uses
  // the action button and both marks without a null test.
  setData(match);
  return true;
}

void BiSaiChangItem::setData(const tagGameMatchServer* match) {
  if (!match) return;
  // The card works on its own copy from here on, so later presses do not depend on the caller's
  // record.
  m_match = *match;
  const Size cs = m_cardBg->getContentSize();
  for (zge::Node* n : {static_cast<zge::Node*>(m_kindTip), static_cast<zge::Node*>(m_kindCaption),
                       static_cast<zge::Node*>(m_titlePlate), m_timePanel})
    if (n) n->removeFromParent();
  // These stay for a wMatchType other than 1, 2, 4 and 8. They differ from type 2 in the tip
  // picture only.
  const char* tip = "entry_img_dstipbg.png";
  const char* caption = "entry_font_dingshi.png";
  const char* plate = "entry_img_titlebg_mrs.png";
  switch (m_match.wMatchType) {
    case 1: tip = "entry_tip_img_yellow.png", caption = "entry_font_changgui.png", plate = "entry_img_titlebg_cgs.png"; break;
    case 2: tip = "entry_tip_img_red.png", caption = "entry_font_dingshi.png", plate = "entry_img_titlebg_mrs.png"; break;
    case 4: tip = "entry_img_dstipbg.png", caption = "entry_font_dasai.png", plate = "entry_img_titlebg_djs.png"; break;
    case 8: tip = "entry_img_hktipbg.png", caption = "entry_font_huikui.png", plate = "entry_img_titlebg_hks.png"; break;
    default: break;
  }
  m_titlePlate = frameSprite(plate);
  m_titlePlate->setPosition({cs.width / 2, cs.height - 40});
  m_cardBg->addChild(m_titlePlate, 3);
  m_titleLabel = zge::LabelTTF::create(matchText(m_match.szMatchName), kFont, 20);
  m_titleLabel->setPosition({m_titlePlate->getContentSize().width / 2, m_titlePlate->getContentSize().height / 2});
  m_titlePlate->addChild(m_titleLabel);
  m_kindTip = frameSprite(tip);
  m_kindTip->setPosition({30, cs.height - 20});
  m_cardBg->addChild(m_kindTip, 4);
  m_kindCaption = frameSprite(caption);
  m_kindCaption->setPosition({m_kindTip->getContentSize().width / 2, m_kindTip->getContentSize().height / 2});
  m_kindTip->addChild(m_kindCaption);

  zge::Scale9Sprite* panel = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("entry_img_neikuang.png"));
  panel->setPreferredSize(Size(180, 80));
  panel->setPosition({cs.width / 2, cs.height - 110});
  m_cardBg->addChild(panel, 3);
  m_timePanel = panel;
  zge::Sprite* heading = frameSprite("entry_font_bisaishijian.png");
  heading->setPosition({90, 62});
  panel->addChild(heading);
  zge::Sprite* clock = frameSprite("entry_img_clock.png");
  clock->setPosition({20, 30});
  panel->addChild(clock);
  zge::LabelTTF* time = zge::LabelTTF::create(matchText(m_match.szTimeDesc), kFont, 18);
  time->setColor({131, 23, 3});
  time->setPosition({100, 30});
  panel->addChild(time);
  if (m_match.wRounds != 0) {
    char rounds[40];
    std::snprintf(rounds, sizeof rounds, "对局%d局", m_match.wRounds);
    zge::LabelTTF* r = zge::LabelTTF::create(rounds, kFont, 18);
    r->setPosition({cs.width / 2, 80});
    m_cardBg->addChild(r, 3);
  }
  refreshBottom();
  refreshBiSaiState();
}

void BiSaiChangItem::refreshBottom() {
  // The whole lower part is rebuilt on each call; removing the old node takes its children with
  // it, and m_bottom is replaced at once so that it does not point at the removed node. On the
  // first call it is still null.
  if (m_bottom) m_bottom->removeFromParent();
  const Size cs = m_cardBg->getContentSize();
  m_bottom = zge::Node::create();
  m_bottom->setPosition({cs.width / 2, cs.height - 190});
  m_cardBg->addChild(m_bottom, 3);
  if (!m_showConditions) {
    zge::Sprite* gift = frameSprite("entry_img_gift.png");
    gift->setPosition({-60, 0});
    m_bottom->addChild(gift);
    zge::LabelTTF* word = zge::LabelTTF::create("奖励", kFont, 18);
    word->setPosition({-60, -25});
    m_bottom->addChild(word);
    zge::LabelTTF* award = zge::LabelTTF::create(matchText(m_match.szAwardDesc), kFont, 16, Size(100, 40),
                                                 zge::TextHAlignment::Center);
    award->setColor(kBrown);
    award->setPosition({30, 0});
    m_bottom->addChild(award);
    return;
  }
  zge::Sprite* heading = frameSprite("entry_font_baomingtiaojian.png");
  heading->setPosition({0, 30});
  m_bottom->addChild(heading);
  std::vector<std::pair<int, int>> shown;
  if (m_match.wMinAge != 0) shown.push_back({CONDITION_AGE, m_match.wMinAge});
  if (m_match.lConditionA != 0) shown.push_back({CONDITION_GOLD, m_match.lConditionA});
  if (m_match.lConditionB != 0) shown.push_back({CONDITION_COUPONS, m_match.lConditionB});
  if (shown.empty()) {
    zge::LabelTTF* none = zge::LabelTTF::create("无", kFont, 20);
    none->setColor(kBrown);
    m_bottom->addChild(none);
    return;
  }
  // Centres the row around the node's origin at 50 per entry: two entries stand at -25 and 25,
  // three at -50, 0 and 50. The unsigned subtraction cannot wrap, because the empty list has
  // already returned.
  const float shift = 25.0f * (shown.size() - 1);
  for (size_t i = 0; i < shown.size(); ++i) {
    ConditionNode* c = ConditionNode::create(shown[i].first, shown[i].second);
    c->setPosition({50.0f * i - shift, 0});
    m_bottom->addChild(c);
  }
}

void BiSaiChangItem::setBiSaiState(int state) {
  m_state = state;
  refreshBiSaiState();
}

void BiSaiChangItem::refreshBiSaiState() {
  const Size cs = m_cardBg->getContentSize();
  // Hidden up front, so only BS_FINISHED has to show it again. A state outside the enum changes
  // nothing else and leaves the button and the signed-up mark as they were.
  m_finishedMark->setVisible(false);
  switch (m_state) {
    case BS_OPEN:
      m_actionButton->setVisible(true);
      m_actionButton->setDisplayFrame("entry_btn_baoming.png", "entry_btn_baoming.png");
      m_actionButton->setPosition({cs.width / 2, 15});
      m_signedMark->setVisible(false);
      break;
    case BS_SIGNED_UP:
    case BS_MAY_ENTER: {
      m_signedMark->setVisible(true);
      // Both states share the layout with the mark on the left and the button beside it; only the
      // button's picture differs, quit or enter.
      const char* f = m_state == BS_SIGNED_UP ? "entry_btn_tuisai.png" : "entry_btn_entry.png";
      m_actionButton->setVisible(true);
      m_actionButton->setDisplayFrame(f, f);
      m_actionButton->setPosition({45 + 90, 30});
      break;
    }
    case BS_FINISHED:
      m_actionButton->setVisible(false);
      m_signedMark->setVisible(false);
      m_finishedMark->setVisible(true);
      break;
    default: break;
  }
}

bool BiSaiChangItem::matchRankingSignupSignOutReq(int sub) {
  // The lock is requested before the connection attempt, and the failure path has to lift it
  // again. The success path returns without lifting it.
  LockSceneLayer::instance()->LockScene(10);
  MsgDispatch* d = EntityMgr::instance() ? EntityMgr::instance()->getDispatch() : nullptr;
  // A missing entity manager or dispatcher is handled like a failed connection.
  if (!d || !d->connectLoginServer()) {
    zge::Size win = zge::Director::getInstance()->getWinSize();
    if (PromptBox* p = PromptBox::PromptBoxWith(Vec2(win.width / 2, win.height / 2), 2)) addChild(p, 100);
    LockSceneLayer::instance()->UnLockScene();
    return false;
  }
  // The true that follows means that the packet was handed over, not that the server agreed to it.
  d->sendMatchPacket(static_cast<uint16_t>(sub), static_cast<int>(m_match.dwMatchID));
  return true;
}

void BiSaiChangItem::onBtnClickCallBack(zge::Ref*) {
  // While the frame is closing the cards can still receive presses; these are dropped before they
  // can send a request or dismiss the frame again.
  if (m_hall && m_hall->getFrame() && m_hall->getFrame()->isClosing()) return;
  ZV_Music::playButtonSound();
  switch (m_state) {
    case BS_OPEN: baoMing(); break;
    case BS_SIGNED_UP:
      // Quitting counts only once the request went out.
      if (matchRankingSignupSignOutReq(kSubQuit)) setBiSaiState(BS_OPEN);
      break;
    case BS_MAY_ENTER:
      if (m_hall && m_hall->getFrame()) m_hall->getFrame()->dismiss();
      break;
    default: break;
  }
}

void BiSaiChangItem::baoMing() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  if (!u) return;
  // The level is not read from the user record but worked out from the gold and the thresholds, so
  // it changes with the balance.
  const int level = levelByScore(g_GlobalUnits.levelThresholds(), u->lGold);
  const SignUp s = signUpCheck(m_match, u->lAge, u->lGold, u->lCoupons, level);
  // A refusal ends here: nothing is sent and the state stays as it is.
  if (s != SIGN_OK) {
    showBox(s);
    return;
  }
  // Success only once the sign-up was sent.
  if (!matchRankingSignupSignOutReq(kSubSignUp)) return;
  setBiSaiState(BS_SIGNED_UP);
  showBox(SIGN_OK);
}

void BiSaiChangItem::showBox(SignUp s) {
  // The card holds a reference to one box at a time; that of the previous box is returned before
  // the pointer is overwritten.
  if (m_box) {
    m_box->release();
    m_box = nullptr;
  }
  // Has to be set before show, since fillBox reads it to choose title and text, and onBoxButton
  // reads it to decide about the shop.
  m_boxKind = s;
  m_box = UIMessageBox::create(true, Size(505, 330));
  if (!m_box) return;
  // Keeps m_box valid after the box has been dismissed, until the next showBox or the destructor.
  m_box->retain();
  // With the close item hidden, the button that fillBox adds is the one that dismisses the box.
  if (m_box->getCloseItem()) m_box->getCloseItem()->setVisible(false);
  m_box->show(this, callfuncN_selector(BiSaiChangItem::fillBox));
}

void BiSaiChangItem::fillBox(zge::Node* content) {
  const Size cs = content->getContentSize();
  const zge::Color3B colour{206, 45, 7};
  zge::LabelTTF* title = zge::LabelTTF::create(m_boxKind == SIGN_OK ? kBoxTitleOk : kBoxTitleFail, kFont, 30);
  title->setColor(colour);
  title->setPosition({cs.width / 2, cs.height - 50});
  content->addChild(title);
  // The text keeps 30 free on either side: content 505 wide gives lines of up to 445.
  zge::LabelTTF* text = zge::LabelTTF::create(refusalText(m_boxKind), kFont, 20, Size(cs.width - 60, 0),
                                              zge::TextHAlignment::Center);
  text->setColor(colour);
  text->setPosition({cs.width / 2, cs.height / 2 + 10});
  content->addChild(text);
  zge::Sprite* icon = frameSprite("UIMessageBox_kefu_icon.png");
  icon->setAnchorPoint({0, 0});
  icon->setPosition({10, 10});
  content->addChild(icon);
  ImageButton* know = ImageButton::create("UIMessageBox_btn_know.png", "UIMessageBox_btn_know.png", this,
                                          menu_selector(BiSaiChangItem::onBoxButton), -20);
  know->setName("match-box-know");
  know->setPosition({cs.width / 2, 50});
  content->addChild(know, 5);
}

void BiSaiChangItem::onBoxButton(zge::Ref*) {
  UIMessageBox* box = m_box;
  // True for a lack of gold and for too low a level, which baoMing derives from the gold. The
  // other outcomes just close the box.
  const bool shop = refusalOpensShop(m_boxKind);
  if (box) box->dismiss();
  if (!shop) return;
  // The shop opens only once the hall's frame is going: over it the shop's buttons are dead.
  if (m_hall && m_hall->getFrame()) m_hall->getFrame()->dismiss();
  DialogArgs args;
  args.kind = 1;
  zge::Node* shopLayer = DialogRegistry::create("RechargeLayer", args);
  zge::Scene* scene = zge::Director::getInstance()->getRunningScene();
  if (!shopLayer) {
    zge::log("BiSaiChangItem: the shop is not there");
  } else if (!shopLayer->getParent() && scene) {
    scene->addChild(shopLayer, 100000);
  }
}

void BiSaiChangItem::onDetailClickCallBack(zge::Ref*) {
  if (m_hall && m_hall->getFrame() && m_hall->getFrame()->isClosing()) return;
  zge::log("详情点击回调");
  // Blocks a second press during the slide, which would toggle the card again halfway. The last
  // action of either sequence below enables the button again.
  m_detailButton->setDisabled(true);
  m_showConditions = !m_showConditions;
  refreshBottom();
  // The panel is created on the first press and then kept; later presses only slide and show or
  // hide it.
  if (!m_detail) {
    m_detail = MatchDetailTabLayer::create(this);
    if (!m_detail) {
      // No slide will run on this path, so the button has to be enabled here or it would stay
      // dead.
      m_detailButton->setDisabled(false);
      return;
    }
    m_detail->setPosition({30, 20});
    m_detail->setVisible(false);
    m_cardBg->addChild(m_detail, 1);
    char title[96];
    std::snprintf(title, sizeof title, "人数上限%d，满%d人开赛！", m_match.wMaxPlayers, m_match.wMinPlayers);
    m_detail->setTitle(title);
    m_detail->setQualifications(QUALIFY_PRELIMINARY);
  }
  const float w = m_cardBg->getContentSize().width;
  ImageButton* button = m_detailButton;
  m_detailOpen = !m_detailOpen;
  if (m_detailOpen) {
    button->setDisplayFrame("entry_btn_jian.png", "entry_btn_jian.png");
    m_detail->setVisible(true);
    // On a 240 wide card the panel slides from x 30 to x 210, so its left edge remains 30 inside
    // the card.
    m_detail->runAction(zge::Sequence::create(zge::MoveTo::create(0.2f, {w - 30, 20}),
                                              zge::CallFunc::create([button] { button->setDisabled(false); })));
  } else {
    button->setDisplayFrame("entry_btn_xiang.png", "entry_btn_xiang.png");
    // Hide comes after the move, so the panel stays visible until it is back behind the card.
    m_detail->runAction(zge::Sequence::create(zge::MoveTo::create(0.2f, {30, 20}), zge::Hide::create(),
                                              zge::CallFunc::create([button] { button->setDisabled(false); })));
  }
  // The hall moves the following cards by the card's full width in the same 0.2 seconds, so they
  // travel together with the panel.
  if (m_hall) m_hall->cardDetailToggled(this, w, m_detailOpen);
}
