/*
 * Runs one draw from deal to payout as a chain of timed actions broken by two downloads: the deal
 * and the claim. A cached reply fills the card records, the cards slide in face up, the draw
 * button turns and shuffles them, and a tap claims a prize whose card is then opened and its
 * reward flown to the frame. The again button and the level tabs fetch a new deal and enter the
 * same chain at different points. m_giftTimes and m_allowClick decide whether a tap counts, while
 * the frame's dismiss flag, the close item and the back key are locked together during a claim.
 * Since steps are spaced by fixed delays, changing one animation's length can make the next step
 * start too early.
 */
#include "rewards/LuckDrawDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "core/HttpUrl.h"
#include "core/LocalConfig.h"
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
#include "rewards/LuckDrawCard.h"
#include "rewards/LuckDrawSidePanel.h"
#include "shop/ValuePackageDialog.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/MsgDispatch.h"

using zge::Vec2;

// Counts live dialogs: up in the constructor, down in the destructor. The registry's second
// callback reads it to tell whether one is open.
ShownCount LuckDrawDialog::isShowed;
// Time source for the prize's place and the shuffle's seed; as a replaceable pointer it lets a
// fixed time give a repeatable deal.
int64_t (*LuckDrawDialog::s_clock)() = [] { return static_cast<int64_t>(std::time(nullptr)); };

namespace {
// downLoadError recognises a failed request by the bare file name of these two paths, so renaming
// one here needs the same change there.
const char kGiftPath[] = "/gameyw/getgiftbyuid1.asp";
const char kClaimPath[] = "/gameyw/updategift.asp";
const char kNoDraws[] = "剩余次数不足！";
const char kPick[] = "请选择你看中的卡牌";
const char kNetFailed[] = "网络连接失败，请检查您的网络！";
const char kClaimFailed[] = "网络连接失败，请检查您的网络，重新进入抽奖！";

using drawkit::dispatch;
using drawkit::messageBox;
using drawkit::pic;
using drawkit::urlOf;

// Grows to 1.4 in `first` seconds, then settles at exactly 1.0, so it suits only nodes whose
// resting scale is 1.
void pop(zge::Node* n, float first) {
  n->runAction(zge::Sequence::create(zge::ScaleTo::create(first, 1.4f), zge::ScaleTo::create(0.2f, 1.0f)));
}

// The constructor of the static object below does the registering, before main code asks for a
// dialog by name.
struct Registration {
  Registration() {
    DialogRegistry::set(
        "LuckDrawDialog",
        [](const DialogArgs& a) -> zge::Node* {
          // Any kind other than CHOUJIANG_ROUNDS opens the login draw.
          LuckDrawDialog* d = LuckDrawDialog::create(a.kind == CHOUJIANG_ROUNDS ? CHOUJIANG_ROUNDS : CHOUJIANG_LOGIN, a.url);
          if (d) d->show();
          return d;
        },
        [] { return static_cast<bool>(LuckDrawDialog::isShowed); });
  }
} s_registration;
}  // namespace

// Two-step creation: when initWith fails, the delete runs the destructor, which takes back the
// count and the observer that the constructor had already set up.
LuckDrawDialog* LuckDrawDialog::create(int kind, const std::string& url) {
  auto* d = new LuckDrawDialog();
  if (d->initWith(kind, url)) {
    d->autorelease();
    return d;
  }
  delete d;
  return nullptr;
}

// The count goes up before initWith can fail; m_counted makes the destructor take it down once for
// each time it went up here.
LuckDrawDialog::LuckDrawDialog() {
  isShowed.up();
  m_counted = true;
  // A press left over from a dialog that went must not block this one.
  LuckDrawCard::s_otherCardCanTouch = true;
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(LuckDrawDialog::downLoadError),
                                                      kHttpDownloadError);
}

LuckDrawDialog::~LuckDrawDialog() {
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  if (m_counted) isShowed.down();
}

// Returns three passes, each giving for every card index the slot it stands in after that pass.
// The list carries over from pass to pass, so a pass starts from where the last one left the
// cards. The same seed gives the same passes.
std::vector<std::array<int, 8>> LuckDrawDialog::shufflePasses(long seed) {
  srand48(seed);
  std::array<int, 8> list{};
  for (int i = 0; i < 8; ++i) list[i] = i;
  std::vector<std::array<int, 8>> passes;
  for (int r = 0; r < 3; ++r) {
    std::array<int, 8> target{};  // target[card] = slot
    for (int s = 0; s <= 6; ++s) {
      // Slot s trades only with a later slot: at s = 0, k is 0..6 and the partner 1..7; at s = 6,
      // k is 0 and the partner 7. As a card cannot trade with itself, every card leaves its slot
      // in every pass; allowing k to reach s itself would let cards stand still.
      const long k = lrand48() % (8 - 1 - s);
      std::swap(list[s], list[s + 1 + k]);
      target[list[s]] = s;
    }
    // The loop settles slots 0 to 6; the card left over in slot 7 is recorded here.
    target[list[7]] = 7;
    passes.push_back(target);
  }
  return passes;
}

// Whole records trade places, so id and flag travel with the prize. With flag 1 at index 5 and a
// tap on 2, records 2 and 5 swap and 5 is returned, telling the caller which other card to redraw.
// The -1 covers a bad index, a tap already on the prize and a list without a prize; in those cases
// the list is unchanged.
int LuckDrawDialog::exchangeCardData(std::vector<luckDrawCardData>& list, int tapped) {
  if (tapped < 0 || tapped >= static_cast<int>(list.size()) || list[tapped].flag == 1) return -1;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    if (list[i].flag != 1) continue;
    std::swap(list[i], list[tapped]);
    return i;
  }
  return -1;
}

// Level from the player's gold, held to 1..7, and 1 while there is no user or dispatcher. Levels
// count from 1 but side panel tabs from 0, hence the + 1 wherever the two meet.
int LuckDrawDialog::userLevel() const {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  MsgDispatch* d = dispatch();
  const int level = d && u ? d->getLevelbyScore(u->lGold) : 1;
  return std::clamp(level, 1, 7);
}

// The feature word is used twice: its bit switches the gold draw on, and the minimum age is also
// read from it.
bool LuckDrawDialog::goldDrawAllowed() const {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return (static_cast<uint32_t>(g_GlobalUnits.m_nFeatureWord) & FEATURE_GOLD_DRAW) && u &&
         u->lAge >= featureGoldDrawMinAge(g_GlobalUnits.m_nFeatureWord) && sSDKName != "jrtt";
}

// Sets the stored count for this user to 0, under user id 0 if there is none. It runs on opening
// and again on every claim answer, before that answer is checked, so a refused claim resets it
// too.
void LuckDrawDialog::resetRoundsCount() {
  if (m_kind != CHOUJIANG_ROUNDS) return;
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  writeLocalConfigInt(localConfigKey(u ? static_cast<long>(u->dwUserID) : 0, kRoundsSlot), 0);
}

// The cards sit between the ladder and the list, at 0.85 so the four columns fit there.
namespace {
constexpr float kCardScale = 0.85f;
}
// Slots 0..3 form the upper row and 4..7 the lower. On a panel 960 wide, left is 480 * (1 -
// 1.1833) = -88, so slot 0 stands at x = 202 and each column about 120.5 further right. It needs
// the content size, so initWith sets that first.
Vec2 LuckDrawDialog::slot(int i) const {
  const float left = getContentSize().width / 2 * (1 - 1136.0f / 960.0f);
  return {left + 290.0f + static_cast<float>(i % 4) * LuckDrawCard::kWidth * kCardScale * 1.14f, i < 4 ? 250.0f : 90.0f};
}

// The order matters: the frame's panel gives the size, slot() and the side panel need that size,
// analysisData hands its reply to the side panel, and initCards draws the records analysisData
// stored. A false return makes create() delete the dialog.
bool LuckDrawDialog::initWith(int kind, const std::string& url) {
  if (!zge::Layer::init()) return false;
  m_kind = kind;
  resetRoundsCount();
  m_frame = TaskAndActivityDialogBase::create(kind == CHOUJIANG_ROUNDS ? TAA_ROUNDS_DRAW : TAA_LOGIN_DRAW);
  if (!m_frame) return false;
  m_frame->useStandardEntrance(this);
  const zge::Size size = m_frame->getPanel()->getContentSize();
  setContentSize(size);
  m_side = LuckDrawSidePanel::create(kind, size, [this](int tag) { levelTabClicked(tag); });
  if (!m_side) return false;
  addChild(m_side, 1);
  analysisData(url);

  const float baseY = 38;
  m_drawButton = ImageButton::create("jbcj_btn_sssq.png", "jbcj_btn_sssq.png", this, menu_selector(LuckDrawDialog::btn), -2);
  m_againButton =
      ImageButton::create("jbcj_btn_sssq.png", "jbcj_btn_sssq.png", this, menu_selector(LuckDrawDialog::beginCardTouch), -2);
  m_toGold = ImageButton::create("taa_btn_tojbcj.png", "taa_btn_tojbcj.png", this, menu_selector(LuckDrawDialog::onToGoldDraw), -2);
  if (!m_drawButton || !m_againButton || !m_toGold) return false;
  // The names go on the pictures: a button's touch area is centred on its origin.
  m_drawButton->getNormalImage()->setName("ld_draw");
  m_againButton->getNormalImage()->setName("ld_again");
  m_toGold->getNormalImage()->setName("ld_tojbcj");
  for (ImageButton* b : {m_drawButton, m_againButton}) {
    // Both buttons start hidden and disabled; btnAnimation and beginOnce bring them out when draws
    // are left.
    b->setDisabled(true);
    b->setVisible(false);
    b->setPosition(slot(0).x + 2 * LuckDrawCard::kWidth * kCardScale * 1.14f - b->getContentSize().width / 2, baseY - 30);
  }
  addChild(m_drawButton, 6);
  addChild(m_againButton, 200);
  m_toGold->setPosition(slot(0).x, baseY - 30);
  m_toGold->setVisible(false);
  addChild(m_toGold, 6);
  m_hint = zge::LabelTTF::create(kPick, "HelveticaNeue-Bold", 30);
  m_hint->setName("ld_hint");
  m_hint->setColor(zge::Color3B(255, 215, 0));
  m_hint->setPosition(slot(0).x + 2 * LuckDrawCard::kWidth * kCardScale * 1.14f, baseY);
  m_hint->setVisible(false);
  addChild(m_hint, 6);
  setChouJiangCiShu(m_giftTimes);
  m_side->refreshDengJiTab(userLevel());
  initCards(true);
  return true;
}

// The frame takes this layer as its content. It was given the layer as its entrance in initWith,
// so entranceReveal and entranceAfterLight supply the cards and the button.
void LuckDrawDialog::show() { m_frame->attachContent(this); }

// Reads the cached reply of a finished download and replaces the records, the draws left and the
// side panel's data. Cards already on the table keep their old faces until initCards runs again.
void LuckDrawDialog::analysisData(const std::string& url) {
  // The server's type is 2 for rounds and 1 for login, the reverse of the CHOUJIANG values, so
  // m_kind must not be passed on directly. requestDraw makes the same conversion.
  m_reply = drawreply::readDrawReply(webreply::readCachedReply(url), m_kind == CHOUJIANG_ROUNDS ? 2 : 1);
  m_cardData = {};
  if (m_reply.parsed) {
    m_cardData = m_reply.cards;
    drawreply::placePrize(m_cardData, drawreply::swapIndexForTime(s_clock()));
    // A negative count from the server is treated as no draws.
    m_giftTimes = std::max(0, m_reply.giftTimes);
  } else {
    // Nothing of an earlier deal is drawn again: no cards, no draws.
    zge::log("LuckDrawDialog: the draw reply is unusable; no draw offered");
    m_giftTimes = 0;
  }
  m_side->setReply(m_reply);
}

void LuckDrawDialog::setDjBtnEnable(bool flag) { m_side->setTabsEnabled(flag); }

// The first call builds a counter under each button, so it hides and moves along with that button;
// later calls change only the digits, found by tag 1.
void LuckDrawDialog::setChouJiangCiShu(int n) {
  ImageButton* owners[2] = {m_drawButton, m_againButton};
  for (int k = 0; k < 2; ++k) {
    if (!owners[k]) continue;
    if (!m_counters[k]) {
      auto* node = zge::Node::create();
      zge::Sprite* a = pic("cj_font_shenyu.png");
      a->setName("shenyu");
      node->addChild(a);
      auto* digits = zge::LabelAtlas::create("0", "box_number.png", 26, 33, '0');
      digits->setName("ld_times");
      digits->setAnchorPoint({0, 0.5f});
      digits->setPosition(a->getContentSize().width / 2 + 4, 0);
      node->addChild(digits, 1, 1);
      zge::Sprite* ci = pic("cj_font_ci.png");
      ci->setPosition(a->getContentSize().width / 2 + 40, 0);
      node->addChild(ci, 1, 2);
      node->setPosition(owners[k]->getContentSize().width + 50, owners[k]->getContentSize().height / 2);
      owners[k]->addChild(node);
      m_counters[k] = node;
    }
    if (auto* l = dynamic_cast<zge::LabelAtlas*>(m_counters[k]->getChildByTag(1))) l->setString(std::to_string(n));
  }
}

// Removes the old cards from the layer before dropping their pointers, then builds a hidden card
// for each slot; slideIn makes them visible. A card that cannot be created is skipped, so m_cards
// may hold fewer than eight.
void LuckDrawDialog::initCards(bool faceUp) {
  for (LuckDrawCard* c : m_cards) c->removeFromParentAndCleanup(true);
  m_cards.clear();
  LuckDrawCard::s_otherCardCanTouch = true;
  for (int i = 0; i < 8; ++i) {
    LuckDrawCard* c = LuckDrawCard::create(m_cardData[i], this);
    if (!c) continue;
    c->setName("ld_card" + std::to_string(i));
    c->getContent()->setName("ld_card" + std::to_string(i) + "_face");
    c->setScale(kCardScale);
    c->setPosition(slot(i));
    c->setVisible(false);
    if (!faceUp) c->flipFace(false, false);
    // Earlier cards lie above later ones: card 0 gets order 8, card 7 gets 1.
    addChild(c, 8 - i);
    m_cards.push_back(c);
  }
}

// Cards come in from the right at one speed, 1200 units a second. Column 0 travels 600 in 0.5 s
// and column 3 about 182 in 0.15 s, so the right columns arrive first and the whole deal is in
// place after half a second.
void LuckDrawDialog::slideIn(bool) {
  for (size_t i = 0; i < m_cards.size(); ++i) {
    const float m = static_cast<float>(i % 4);
    const float d = 600 - m * 149.184f + m * 10;
    LuckDrawCard* c = m_cards[i];
    c->setVisible(true);
    c->setPosition(slot(static_cast<int>(i)) + Vec2(d, 0));
    c->runAction(zge::MoveBy::create(d / 1200, Vec2(-d, 0)));
  }
  ZV_Music::playEffect("kapaiyiru.mp3", false);
}

void LuckDrawDialog::entranceReveal() { slideIn(true); }

void LuckDrawDialog::entranceAfterLight() {
  runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::CallFunc::create([this] { btnAnimation(); })));
}

// Closing state of a draw without tries: covered cards, the message and, where allowed, the way to
// the gold draw.
void LuckDrawDialog::showNoDraws() {
  for (LuckDrawCard* c : m_cards) c->showCover(true);
  m_hint->setString(kNoDraws);
  m_hint->setVisible(true);
  if (goldDrawAllowed()) {
    m_toGold->setVisible(true);
    m_toGold->setScale(0);
    m_toGold->runAction(zge::Sequence::create(zge::ScaleTo::create(0.5f, 1.2f), zge::ScaleTo::create(0.2f, 1.0f)));
    // Puts the hint to the right of the gold button with a gap of 10. The text has to be set
    // before this, because half of its width goes into the position.
    m_hint->setPositionX(m_toGold->getPositionX() + m_toGold->getContentSize().width / 2 + m_hint->getContentSize().width / 2 + 10);
  }
}

// The fork after a face-up deal: the draw button when draws are left, the no-draws state
// otherwise. The level tabs open in both cases.
void LuckDrawDialog::btnAnimation() {
  setDjBtnEnable(true);
  if (m_giftTimes > 0) {
    m_drawButton->setDisabled(false);
    m_drawButton->setVisible(true);
    pop(m_drawButton, 0.4f);
    ZV_Music::playEffect("anniuchuxian.mp3", false);
  } else {
    showNoDraws();
  }
}

// Starts the turn and shuffle for the selected level. The guard also drops a second press, as the
// button is disabled as soon as a draw begins.
void LuckDrawDialog::btn(zge::Ref*) {
  if (m_drawButton->isDisabled() || m_giftTimes < 1) return;
  const int L = userLevel();
  // With user level 3, tab index 3 stands for level 4 and leads to the offer. That branch returns
  // before anything is locked, so the button stays usable and no draw is spent.
  if (m_side->getSelected() + 1 > L) {
    // A higher level's prizes are bought, not drawn.
    ZV_Music::playEffect("effect_libao.mp3", false);
    auto* offer = new ValuePackageArgs();
    offer->autorelease();
    offer->body = m_reply.czinfo1.info2;
    offer->titleImage = "vp_font_djbg.png";
    offer->buttonImage = "vp_btn_lq.png";
    offer->gold = m_reply.czinfo1.score;
    offer->coupons = m_reply.czinfo1.hfd;
    offer->product = m_reply.czinfo1.tcname;
    offer->gray = true;
    DialogArgs args;
    args.kind = 1;
    args.record = offer;
    zge::Node* shown = DialogRegistry::create("ValuePackageDialog", args);
    // A factory may already have put its dialog on screen, as this dialog's own does through
    // show(), and a node can have only one parent.
    if (shown && !shown->getParent()) addChild(shown, 300);
    return;
  }
  setDjBtnEnable(false);
  m_drawButton->setDisabled(true);
  for (size_t i = 0; i < m_cards.size(); ++i) {
    LuckDrawCard* c = m_cards[i];
    // Card i turns after 0.5 + 0.1 * i seconds, the last at 1.2 s, and its back has settled by 1.8
    // s. The shuffle below starts at 2.0 s, so longer delays here must move it as well.
    c->runAction(zge::Sequence::create(zge::DelayTime::create(0.5f + 0.1f * static_cast<float>(i)), zge::CallFunc::create([this, c] {
      // Raised so the back, growing to 1.2, is drawn above its neighbours.
      reorderChild(c, c->getZOrder() + 10);
      c->flipFace(false, true);
      c->getBack()->runAction(zge::Sequence::create(zge::ScaleTo::create(0.4f, 1.2f), zge::ScaleTo::create(0.2f, 1.0f)));
      if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("luodi2.plist")) {
        p->setScale(1.5f);
        p->setAutoRemoveOnFinish(true);
        p->setPosition(LuckDrawCard::kWidth / 2, LuckDrawCard::kHeight / 2);
        c->addChild(p, 50);
      }
    })));
  }
  m_hint->setString(kPick);
  // Zero opacity first, so that Show does not flash the text before the fade.
  m_hint->setOpacity(0);
  m_hint->runAction(zge::Sequence::create(zge::DelayTime::create(1.5f), zge::Show::create(), zge::FadeIn::create(0.3f)));
  runAction(zge::Sequence::create(zge::DelayTime::create(0.5f),
                                  zge::CallFunc::create([] { ZV_Music::playEffect("kapaifanzhuan.mp3", false); }),
                                  zge::DelayTime::create(1.5f), zge::CallFunc::create([this] { shuffleCardAnimation(); })));
  // Drops out of view, hides, then goes back up the same 150, so the next time it is shown it is
  // in its usual place.
  m_drawButton->runAction(zge::Sequence::create(zge::DelayTime::create(0.1f), zge::MoveBy::create(0.2f, Vec2(0, -150)),
                                                zge::DelayTime::create(0.2f), zge::Hide::create(),
                                                zge::MoveBy::create(0, Vec2(0, 150))));
  ZV_Music::playEffect("wubiankuanganniu.mp3", false);
}

// Moves the cards through the passes and then puts m_cards in the order they have on screen.
void LuckDrawDialog::shuffleCardAnimation() {
  std::vector<Vec2> pos;
  for (size_t i = 0; i < m_cards.size(); ++i) {
    m_cards[i]->setTag(static_cast<int>(i));
    pos.push_back(slot(static_cast<int>(i)));
  }
  // The passes index exactly eight cards and slots, so a shorter deal is not shuffled.
  if (m_cards.size() != 8) return;
  const auto passes = shufflePasses(static_cast<long>(s_clock()));
  std::vector<LuckDrawCard*> order(8);
  for (int card = 0; card < 8; ++card) {
    std::vector<zge::FiniteTimeAction*> moves;
    for (const auto& target : passes) {
      moves.push_back(zge::Spawn::create(zge::MoveTo::create(0.2f, pos[target[card]]),
                                         zge::CallFunc::create([] { ZV_Music::playEffect("kapaidaluan.mp3", false); })));
    }
    m_cards[card]->runAction(zge::Sequence::create(moves));
    // If the last pass sends card 3 to slot 6, it becomes m_cards[6]. Later slide-outs take a
    // card's column from its index, so the list must match the table.
    order[passes.back()[card]] = m_cards[card];
  }
  m_cards = order;
  // Three passes of 0.2 s end at 0.6 s, well before taps are accepted.
  runAction(zge::Sequence::create(zge::DelayTime::create(1.0f), zge::CallFunc::create([this] { cardTouch(); })));
}

// Cards take presses even with no draws left; m_allowClick is what makes cardTapped ignore them.
void LuckDrawDialog::cardTouch() {
  m_allowClick = m_giftTimes > 0;
  for (LuckDrawCard* c : m_cards) c->setTouchable(true);
  setDjBtnEnable(true);
}

// The first accepted tap closes the gate for all cards and locks the window until the claim has
// been answered. unlockAll opens it after a failure, rewardsLanded after the reward has flown.
void LuckDrawDialog::cardTapped(LuckDrawCard* card) {
  if (!m_allowClick) return;
  m_allowClick = false;
  for (LuckDrawCard* c : m_cards) c->setTouchable(false);
  m_frame->canDismiss(false);
  if (m_frame->getCloseItem()) m_frame->getCloseItem()->setEnabled(false);
  setKeypadEnabled(false);
  setDjBtnEnable(false);
  // The server's prize goes under the finger.
  std::vector<luckDrawCardData> list;
  int tapped = -1;
  for (size_t i = 0; i < m_cards.size(); ++i) {
    list.push_back(m_cards[i]->getData());
    if (m_cards[i] == card) tapped = static_cast<int>(i);
  }
  const int gave = exchangeCardData(list, tapped);
  // The cards are face down here, so rebuilding the two faces does not show. With -1 nothing was
  // traded and the tapped card keeps its record.
  if (gave >= 0) {
    m_cards[gave]->setData(list[gave]);
    card->setData(list[tapped]);
  }
  m_won = card;
  // Read after the trade: taken earlier, the id would be that of the record the tapped card has
  // just given away.
  m_claimedId = card->getData().id;
  char path[96];
  std::snprintf(path, sizeof path, "%s?type=1&id=%lld", kClaimPath, static_cast<long long>(m_claimedId));
  DownLoadFileManager::instance()->downLoadFile(CGlobalUnits::serviceUrl(kOperatorHostKey, path), this,
                                                callfuncO_selector(LuckDrawDialog::luckDrawResult));
}

// Lifts the locks of cardTapped and beginCardTouch after a failed request, and re-enables the
// again button so a new deal can be asked for once more. It runs before dismiss() on the paths
// that close the window.
void LuckDrawDialog::unlockAll() {
  setDjBtnEnable(true);
  m_frame->canDismiss(true);
  if (m_frame->getCloseItem()) m_frame->getCloseItem()->setEnabled(true);
  m_againButton->setDisabled(false);
  setKeypadEnabled(true);
}

// Answer to the claim. Only an accepted one costs a draw, changes balances and opens the card; a
// refusal shows a message and closes the window.
void LuckDrawDialog::luckDrawResult(zge::Ref* url) {
  resetRoundsCount();
  drawreply::ClaimAnswer a = drawreply::readClaimAnswer(webreply::readCachedReply(urlOf(url)));
  if (!a.ok()) {
    // The server's text, then closed as after a failed claim download.
    zge::log("LuckDrawDialog: claim refused: %s", a.readable ? a.stats.c_str() : "unreadable answer");
    m_allowClick = true;
    unlockAll();
    messageBox(a.readable && !a.stats.empty() ? a.stats : kClaimFailed);
    m_frame->dismiss();
    return;
  }
  m_giftTimes = std::max(0, m_giftTimes - 1);
  setChouJiangCiShu(m_giftTimes);
  // The balances are written before the notification goes out, so whoever refreshes on it reads
  // the new values.
  if (tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData()) drawreply::applyClaimBalances(*u, a);
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_REFRESH_SCORE");
  wonCardShow();
}

// Opens the tapped card: shake, turn at 0.7 s, sparks at 1.4 s, back to size by 2.1 s, and the
// other cards from 2.9 s.
void LuckDrawDialog::wonCardShow() {
  LuckDrawCard* c = m_won;
  if (!c) return;
  m_hint->setVisible(false);
  c->setTag(12);
  reorderChild(c, 100);
  ZV_Music::playEffect("kapaidoudong.mp3", false);
  // The content is moved and scaled, not the card, so the card keeps its slot and its 0.85. The
  // four shakes add up to zero, and s brings back the starting scale.
  zge::Node* content = c->getContent();
  const float s = content->getScale();
  content->runAction(zge::Sequence::create(
      zge::DelayTime::create(0.1f), zge::MoveBy::create(0.1f, Vec2(5, -5)), zge::MoveBy::create(0.1f, Vec2(-5, 5)),
      zge::MoveBy::create(0.1f, Vec2(-5, -5)), zge::MoveBy::create(0.1f, Vec2(5, 5)), zge::ScaleTo::create(0.2f, s * 1.5f),
      zge::CallFunc::create([c] {
        ZV_Music::playEffect("kapaifankai1.mp3", false);
        c->flipFace(true, true);
      }),
      zge::DelayTime::create(0.7f), zge::CallFunc::create([c] {
        if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("chuxianguang.plist")) {
          p->setScale(2.8f);
          p->setAutoRemoveOnFinish(true);
          p->setPosition(LuckDrawCard::kWidth / 2, LuckDrawCard::kHeight / 2);
          c->addChild(p, 101);
        }
      }),
      zge::DelayTime::create(0.6f), zge::ScaleTo::create(0.1f, s), zge::CallFunc::create([this] {
        ZV_Music::playEffect("kapailouxia.mp3", false);
        zge::Node* panel = m_frame->getPanel();
        panel->runAction(zge::Sequence::create(zge::MoveBy::create(0.1f, Vec2(-10, 10)), zge::MoveBy::create(0.1f, Vec2(10, -10))));
      }),
      zge::DelayTime::create(0.8f), zge::CallFunc::create([this] { cardTurnOver(); })));
}

// Turns up the seven others and covers them, so the won card stands out. k counts only those,
// giving delays of 0.1 to 0.7 s, done before beginOnce at 1.0 s; the reward flies at 2.0 s.
void LuckDrawDialog::cardTurnOver() {
  ZV_Music::playEffect("kapaifanzhuan.mp3", false);
  int k = 0;
  for (LuckDrawCard* c : m_cards) {
    if (c == m_won) {
      c->showCover(false);
      continue;
    }
    ++k;
    c->runAction(zge::Sequence::create(zge::DelayTime::create(0.1f * static_cast<float>(k)), zge::CallFunc::create([c] {
      c->flipFace(true, true);
      c->showCover(true);
    })));
  }
  m_againButton->setVisible(false);
  if (m_won) m_won->rewardsPending = true;
  runAction(zge::Sequence::create(zge::DelayTime::create(1.0f), zge::CallFunc::create([this] { beginOnce(); }),
                                  zge::DelayTime::create(1.0f), zge::CallFunc::create([this] { flyRewards(); })));
}

// The button stays disabled while it pops, so it takes a press only after 0.6 s.
void LuckDrawDialog::beginOnce() {
  if (m_giftTimes > 0) {
    m_againButton->setVisible(true);
    m_againButton->setDisabled(true);
    m_againButton->runAction(zge::Sequence::create(zge::ScaleTo::create(0.4f, 1.4f), zge::ScaleTo::create(0.2f, 1.0f),
                                                   zge::CallFunc::create([this] { m_againButton->setDisabled(false); })));
    ZV_Music::playEffect("anniuchuxian.mp3", false);
  } else {
    showNoDraws();
  }
}

// Does nothing without a won card that has a reward pending. Closing is locked during the flight,
// and rewardsLanded lifts the lock at its end.
void LuckDrawDialog::flyRewards() {
  if (!m_won || !m_won->rewardsPending) return;
  m_frame->canDismiss(false);
  setKeypadEnabled(false);
  m_won->fadeOutAddWealth(m_frame, [this] { rewardsLanded(); });
}

void LuckDrawDialog::rewardsLanded() {
  setDjBtnEnable(true);
  // redealCheck waits for this flag, so the won card is not replaced while its reward is still in
  // the air.
  m_redealPending = true;
  m_frame->canDismiss(true);
  if (m_frame->getCloseItem()) m_frame->getCloseItem()->setEnabled(true);
  setKeypadEnabled(true);
}

// Sends both the player's own level and the wanted one (slevel), which differ when another level's
// tab was clicked. The answer goes to the given callback; a failure goes to downLoadError.
void LuckDrawDialog::requestDraw(int slevel, zge::SEL_CallFuncO answer) {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  char path[160];
  std::snprintf(path, sizeof path, "%s?userid=%lu&type=%d&level=%d&slevel=%d", kGiftPath,
                static_cast<unsigned long>(u ? u->dwUserID : 0), m_kind == CHOUJIANG_ROUNDS ? 2 : 1, userLevel(), slevel);
  DownLoadFileManager::instance()->downLoadFile(CGlobalUnits::serviceUrl(kOperatorHostKey, path), this, answer);
}

// Asks for the next deal at the player's own level, whatever tab is selected. The scene lock is
// lifted by getLuckDrawCallBack or downLoadError.
void LuckDrawDialog::beginCardTouch(zge::Ref*) {
  if (m_againButton->isDisabled()) return;
  m_againButton->setDisabled(true);
  ZV_Music::playButtonSound();
  m_frame->canDismiss(false);
  if (m_frame->getCloseItem()) m_frame->getCloseItem()->setEnabled(false);
  setKeypadEnabled(false);
  LockSceneLayer::instance()->LockScene(10);
  requestDraw(userLevel(), callfuncO_selector(LuckDrawDialog::getLuckDrawCallBack));
}

void LuckDrawDialog::getLuckDrawCallBack(zge::Ref* url) {
  LockSceneLayer::instance()->UnLockScene();
  analysisData(urlOf(url));
  setChouJiangCiShu(m_giftTimes);
  // The old cards leave only after the button has dropped away; it returns to its place while
  // hidden.
  m_againButton->runAction(zge::Sequence::create(zge::ScaleTo::create(0.2f, 1.4f), zge::ScaleTo::create(0.2f, 1.0f),
                                                 zge::DelayTime::create(0.1f), zge::MoveBy::create(0.2f, Vec2(0, -150)),
                                                 zge::Hide::create(), zge::MoveBy::create(0, Vec2(0, 150)),
                                                 zge::CallFunc::create([this] { cardMove(); })));
}

// Clears the table for the next deal. A reward that has not flown yet is sent off first, and the
// won card stays put until initCards removes it.
void LuckDrawDialog::cardMove() {
  if (m_won && !m_won->rewardsFlown) {
    m_won->rewardsPending = true;
    flyRewards();
  }
  for (size_t i = 0; i < m_cards.size(); ++i) {
    LuckDrawCard* c = m_cards[i];
    if (c == m_won) continue;
    const float x = 750 - static_cast<float>(i % 4) * 149.184f;
    // Each card waits 0.7 - t, so all finish together: column 0 travels 750 in 0.7 s without
    // waiting, column 3 about 302 in 0.28 s after waiting 0.42 s.
    const float t = x / 1071.4286f;
    reorderChild(c, 100 - static_cast<int>(i));
    c->setVisible(true);
    c->runAction(zge::Sequence::create(zge::DelayTime::create(std::max(0.0f, 0.7f - t)), zge::MoveBy::create(t, Vec2(x, 0))));
  }
  ZV_Music::playEffect("kapaiyichu.mp3", false);
  // Checks every 1.2 s: the first check comes after the slide-out has ended, and further ones
  // follow only while the reward is still flying.
  schedule(schedule_selector(LuckDrawDialog::redealCheck), 1.2f);
}

void LuckDrawDialog::redealCheck(float) {
  if (!m_redealPending) return;
  // Cleared and unscheduled before dealing, so one landing gives one new deal.
  m_redealPending = false;
  unschedule(schedule_selector(LuckDrawDialog::redealCheck));
  ChongXin();
}

// Deals the next round face down and goes straight to picking, with no draw button and no shuffle.
// m_won is dropped first because initCards removes the card it points to. The slide takes 0.5 s,
// so cardTouch at 1.0 s finds the cards at rest.
void LuckDrawDialog::ChongXin() {
  zge::log("chongxin");
  m_won = nullptr;
  initCards(false);
  slideIn(false);
  m_allowClick = m_giftTimes > 0;
  m_hint->setString(kPick);
  m_hint->setOpacity(255);
  m_hint->setVisible(true);
  runAction(zge::Sequence::create(zge::DelayTime::create(1.0f), zge::CallFunc::create([this] { cardTouch(); })));
}

// The flag tells downLoadError that a failed deal request came from a tab, whose selection must
// then be put back.
void LuckDrawDialog::levelTabClicked(int tag) {
  m_levelInFlight = true;
  LockSceneLayer::instance()->LockScene(10);
  requestDraw(tag + 1, callfuncO_selector(LuckDrawDialog::rearrangeCardDataCallBack));
}

// Answer to a level tab: the old cards slide out together within 0.5 s, and the new deal starts at
// 1.0 s.
void LuckDrawDialog::rearrangeCardDataCallBack(zge::Ref* url) {
  m_levelInFlight = false;
  LockSceneLayer::instance()->UnLockScene();
  analysisData(urlOf(url));
  setChouJiangCiShu(m_giftTimes);
  for (size_t i = 0; i < m_cards.size(); ++i) {
    LuckDrawCard* c = m_cards[i];
    c->setTouchable(false);
    const float x = 750 - static_cast<float>(i % 4) * 149.184f;
    c->runAction(zge::Sequence::create(zge::DelayTime::create(std::max(0.0f, 0.5f - x / 1500)),
                                       zge::MoveBy::create(x / 1500, Vec2(x, 0)), zge::RemoveSelf::create()));
  }
  ZV_Music::playEffect("kapaiyichu.mp3", false);
  // These cards remove themselves after sliding out. Emptying the list now keeps initCards from
  // touching them again.
  m_cards.clear();
  LuckDrawCard::s_otherCardCanTouch = true;
  m_drawButton->setVisible(false);
  m_hint->setVisible(false);
  m_againButton->setVisible(false);
  runAction(zge::Sequence::create(zge::DelayTime::create(1.0f), zge::CallFunc::create([this] { rearrangeCard(); })));
}

// Deals the new level face up and waits for the draw button, so taps stay closed until the shuffle
// has ended.
void LuckDrawDialog::rearrangeCard() {
  initCards(true);
  slideIn(true);
  m_allowClick = false;
  runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::CallFunc::create([this] { btnAnimation(); })));
}

void LuckDrawDialog::onToGoldDraw(zge::Ref*) {
  // Set before dismiss(), so that onExit does not post its own notification when the gold draw is
  // to open next.
  m_postChain = false;
  ZV_Music::playButtonSound();
  m_frame->canDismiss(true);
  m_frame->dismiss();
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LUCKDRAWDIALOG_JBCJ");
}

// Failures of other downloads arrive here too; they lift the scene lock but are otherwise ignored.
// A failed deal leaves the window open for another try, a failed claim closes it.
void LuckDrawDialog::downLoadError(zge::Ref* url) {
  LockSceneLayer::instance()->UnLockScene();
  const std::string u = urlOf(url);
  if (u.empty()) return;
  const std::string stem = zvhttp::urlStem(u);
  if (stem == "getgiftbyuid1") {
    messageBox(kNetFailed);
    // A level tab whose prizes never came is not the selected one.
    if (m_levelInFlight) m_side->restoreTab();
    m_levelInFlight = false;
    unlockAll();
  } else if (stem == "updategift") {
    messageBox(kClaimFailed);
    m_allowClick = true;
    unlockAll();
    m_frame->dismiss();
  }
}

void LuckDrawDialog::onEnter() {
  zge::Layer::onEnter();
  setKeypadEnabled(true);
  m_postChain = true;
}

// The back key closes the window only when the frame allows it, so it cannot cut off a claim or a
// flying reward.
void LuckDrawDialog::keyBackClicked() {
  if (!m_frame->isDismissAllowed()) return;
  ZV_Music::playButtonSound();
  m_frame->dismiss();
}

// Stops sounds and timers, among them redealCheck, and tells the lobby to go on unless
// onToGoldDraw has turned that off. With the observers removed, later download errors no longer
// reach this dialog.
void LuckDrawDialog::onExit() {
  ZV_Music::stopAllSound();
  setKeypadEnabled(false);
  unscheduleAllSelectors();
  if (m_postChain) zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROMM_TANKUANG_PROGRESS");
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  zge::Layer::onExit();
}
