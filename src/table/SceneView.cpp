/*
 * Acts as the hub of the table screen: it builds the layers, turns numbered logic messages into
 * calls on them, and passes their requests up to the parent scene. init() must succeed and
 * setSceneViewData() must supply the shared table state before messages have any effect, because
 * the router drops them without it. A message carries only its number, so the logic has to write
 * the new values into SceneData before sending it. A stage value moves from seating through the
 * deal to the ending and the departure, and decides whether seat updates and a hand end are still
 * accepted. The end of a hand runs as a chain of timed steps that finishes in the result screen.
 */
#include "table/SceneView.h"

#include <cstring>

#include "core/EntityMgr.h"
#include "core/GBEvent.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/java/JavaPart.h"
#include "table/CallBet.h"
#include "table/SceneControl.h"
#include "table/SceneLogic.h"
#include "table/TRQUserInfoFromSprite.h"
#include "table/TRQsound.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"
#include "zv_net/UserItem.h"

// The genders are static, so they can be read without a view at hand; SetUserState writes them
// together with the matching SceneData fields to keep both copies equal.
int SceneView::m_iSelfGender = 0;
int SceneView::m_iLeftPlayerGender = 0;
int SceneView::m_iRightPlayerGender = 0;
const char* const SceneView::kBackItemName = "back";

// One table of factories for the whole program, created on first use. Most slots are read during
// init(), so they must be filled before a view is created; breakThrough and resultScreen are read
// only at the end of the hand, and changeAccount on the way back to login.
TableLayerSlots& tableLayerSlots() {
  static TableLayerSlots slots;
  return slots;
}

namespace {

// ---- the hub's choices, in one place ----
// - The lost-connection prompt comes once per table: the 1 s check, the shut notice and every
//   refused send all report the same loss, and stacked prompts would each want a tap.
// - A seat update for a view chair above 2 (a chair the table does not have) is ignored: the
//   arrays of the table state have three rows.
// - The end-of-hand sequence runs once per table.
// - Without a result screen in the build the table stays after the hand, its back button shown
//   again, so the player is not stranded.
// - Layers of later classes are optional (an empty slot leaves them out); the card layer, the
//   bidding panel and the seat panels are not.

const char* const kReturnToLogin = "MSG_UI_ANS_SDK_RETURNTOLOGIN";
const char* const kKeyEndShow = "table-end-show";
const char* const kKeyEndWish = "table-end-wish";
const char* const kKeyEndBreak = "table-end-break";
const char* const kKeyLogin = "table-return-to-login";

// Where the layers sit (z), as the table is built.
constexpr int kZSelfSeat = 6;
constexpr int kZTips = 7;
// The auto-play overlay at 17 lies above the bidding panel (3), the timer (4), the own seat (6)
// and the tips (7).
constexpr int kZTrustee = 17;
constexpr int kZCallBet = 3;
constexpr int kZTimer = 4;

// The seat panels' face until a player sits: the eighth boy's.
constexpr unsigned kDefaultFaceId = 8;
constexpr unsigned kDefaultFaceGender = 1;
const char* const kLampNames[SceneView::kLamps] = {"game_table_times_1.png", "game_table_times_2.png",
                                                   "game_table_times_3.png", "game_table_times_4.png"};

// Null while there is no EntityMgr, so callers test the result before using it.
MsgDispatch* dispatch() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }

zge::Vec2 windowCentre() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  return zge::Vec2(win.width / 2, win.height / 2);
}

zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}

// A text of a fixed-size record, terminated within its field.
std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A player who drops offline still counts as seated, so the panel stays up. A status that is in
// neither this set nor the away set is ignored by SetUserState.
bool isSittingStatus(int status) {
  return status == US_SIT || status == US_READY || status == US_PLAY || status == US_OFFLINE;
}
bool isAwayStatus(int status) {
  return status == US_NULL || status == US_FREE || status == US_LOOKON || status == US_AGAIN_GAME ||
         status == US_LEFT;
}

}  // namespace

SceneView* SceneView::create() { return zge::createAndInit<SceneView>(); }

// Both registrations hold a raw pointer to this view, so the destructor has to undo each with the
// same key and handler.
SceneView::SceneView() {
  GBEvent::instance()->regist(GBEVENT_CANCEL_TRUSTEE, this, GBEVENT_NOARG_HANDLER(SceneView::cannelTuoGuan));
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(SceneView::onReturnToLogin),
                                                      kReturnToLogin);
}

SceneView::~SceneView() {
  GBEvent::instance()->unregist(GBEVENT_CANCEL_TRUSTEE, this, GBEVENT_NOARG_HANDLER(SceneView::cannelTuoGuan));
  zge::NotificationCenter::getInstance()->removeObserver(this, kReturnToLogin);
  // The card layer and the bidding panel point back to this view. The links are cleared here so
  // that neither can call a hub that is being destroyed.
  if (m_pCards) m_pCards->setHost(nullptr);
  if (m_pCallBet) m_pCallBet->setHub(nullptr);
}

// Gives an optional layer its place in the tree. A null part, or one without a node, comes back as
// null and nothing is added, which is why the members filled from here are tested before each use.
template <typename Part>
Part* SceneView::adopt(Part* part, int z) {
  if (!part || !part->node()) return nullptr;
  addChild(part->node(), z);
  return part;
}

// Fails when the background, a seat panel, the card layer, the bidding panel, a lamp or the back
// button can't be made; the layers that come from slots may be absent. The seats and cards must
// exist before the timer, whose factory receives them.
bool SceneView::init() {
  if (!zge::Layer::init()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  TableLayerSlots& slots = tableLayerSlots();

  // 1. The table.
  m_pBackground = zge::Sprite::create("acount_back.jpg");
  if (!m_pBackground) return false;
  m_pBackground->setPosition(win.width / 2, win.height / 2);
  // Only the widths 1136 and 1024 stretch the picture; at any other width it keeps its natural
  // size.
  if (win.width == 1136) {
    m_pBackground->setScaleX(1.184f);
  } else if (win.width == 1024) {
    m_pBackground->setScaleX(1.07f);
    m_pBackground->setScaleY(1.2f);
  }
  addChild(m_pBackground, 0);

  // 2. Seat panels.
  if (!buildSeats()) return false;

  // 4, 5. Table tips and the auto-play overlay.
  m_pTips = adopt(slots.tableTips ? slots.tableTips() : nullptr, kZTips);
  m_pTrustee = adopt(slots.trusteeOverlay ? slots.trusteeOverlay() : nullptr, kZTrustee);
  // The overlay is built hidden and appears only when startTuoGuan() shows it.
  if (m_pTrustee) m_pTrustee->node()->setVisible(false);

  // 6. Card layer, banker marker, bidding panel.
  m_pCards = PlayerPokerManager::create();
  if (!m_pCards) return false;
  m_pCards->setHost(this);
  addChild(m_pCards, 0);
  m_pBanker = adopt(slots.bankerMarker ? slots.bankerMarker() : nullptr, 0);
  m_pCallBet = CallBet::create();
  if (!m_pCallBet) return false;
  m_pCallBet->setHub(this);
  addChild(m_pCallBet, kZCallBet);

  // 7. Multiplier lamps.
  if (!buildLamps()) return false;

  // 8. The turn timer on the seat panels and the card layer.
  m_pTimer = adopt(slots.turnTimer ? slots.turnTimer(m_pSeats[0], m_pSeats[1], m_pSeats[2], m_pCards) : nullptr,
                   kZTimer);

  // 9. The shuffle (it starts at once) and the end-of-hand animations.
  m_pShuffle = adopt(slots.shuffleAnim ? slots.shuffleAnim() : nullptr, 0);
  // The shuffle runs while the table waits for players; onDeal() or onRestore() stops it.
  if (m_pShuffle) m_pShuffle->showShuffleCardAnim();
  m_pEndAnims = adopt(slots.endAnimations ? slots.endAnimations() : nullptr, 0);

  // 10. Back button.
  return buildBackButton();
}

// Seats are indexed by view chair: 0 is the own player near the bottom centre, 1 the upper left
// and 2 the upper right. The indexes must match what switchViewChairID() returns, since all later
// seat calls use them directly.
bool SceneView::buildSeats() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const float selfY = win.width == 1024 ? 0.08f : 0.11f;
  const std::string defaultFace = CGlobalMath::getUserFace(kDefaultFaceId, kDefaultFaceGender);
  m_pSeats[1] = TRQUserInfoFromSprite::TRQUserInfoFromSpriteWith(zge::Vec2(0.08f * win.width, 0.85f * win.height),
                                                                   defaultFace, 1);
  m_pSeats[0] = TRQUserInfoFromSprite::TRQUserInfoFromSpriteWith(
      zge::Vec2(0.45f * win.width, selfY * win.height), defaultFace, 0);
  m_pSeats[2] = TRQUserInfoFromSprite::TRQUserInfoFromSpriteWith(zge::Vec2(0.91f * win.width, 0.85f * win.height),
                                                                   defaultFace, 2);
  if (!m_pSeats[0] || !m_pSeats[1] || !m_pSeats[2]) return false;
  // A panel stays hidden until SetUserState reports a seated player for it.
  for (TRQUserInfoFromSprite* seat : m_pSeats) seat->setVisible(false);
  addChild(m_pSeats[1], 0);
  addChild(m_pSeats[0], kZSelfSeat);
  addChild(m_pSeats[2], 0);
  return true;
}

bool SceneView::buildLamps() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_pLampBg = frameSprite("game_table_times_bg.png");
  if (!m_pLampBg) return false;
  m_pLampBg->setPosition(0.5f * win.width, win.height - 30);
  m_pLampBg->setVisible(false);
  addChild(m_pLampBg, 0);
  for (int n = 1; n <= kLamps; ++n) {
    zge::Sprite* lamp = frameSprite(kLampNames[n - 1]);
    if (!lamp) return false;
    // The lamps stand 70 apart, centred on the window: the offsets from the middle are -105, -35,
    // 35 and 105, so a width of 1136 puts them at x 463, 533, 603 and 673.
    lamp->setPosition(0.5f * win.width - 105 + 70 * (n - 1), win.height - 38);
    lamp->setVisible(false);
    addChild(lamp, 0);
    m_pLamps[n - 1] = lamp;
  }
  return true;
}

// The normal and pressed pictures share one frame, the pressed one drawn through the gray sprite.
// The menu is kept apart from its item because hiding the menu is how the button disappears during
// a hand.
bool SceneView::buildBackButton() {
  zge::SpriteFrame* frame = zge::SpriteFrameCache::getInstance()->frameWithFallback("zv_ui_back.png");
  zge::Sprite* normal = zge::Sprite::createWithSpriteFrame(frame);
  GraySprite* pressed = GraySprite::createWithSpriteFrame(frame);
  if (!normal || !pressed) return false;
  pressed->setGray(2);
  zge::MenuItemSprite* item =
      zge::MenuItemSprite::create(normal, pressed, this, menu_selector(SceneView::onBackButton));
  if (!item) return false;
  item->setName(kBackItemName);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const zge::Size size = item->getContentSize();
  // Half the item's own size from the left and top edges puts it flush in the corner. The menu is
  // moved to 0,0 so that these are window coordinates.
  item->setPosition(size.width / 2, win.height - size.height / 2);
  zge::Menu* menu = zge::Menu::createWithItem(item);
  if (!menu) return false;
  menu->setPosition(0, 0);
  addChild(menu, kBackButtonZ);
  m_pBackMenu = menu;
  m_pBackItem = item;
  return true;
}

void SceneView::onEnter() {
  zge::Layer::onEnter();
  // The Back key is taken only while the view is on stage; onExit() gives it up again.
  setKeypadEnabled(true);
}

void SceneView::onExit() {
  setKeypadEnabled(false);
  zge::Layer::onExit();
}

// Hands the same state pointer to each layer that reads it, so all see one copy, and prepares the
// state last, when they are already attached. The pointer is only borrowed. Passing null detaches
// the layers and makes the router ignore messages.
void SceneView::setSceneViewData(SceneData* data) {
  m_pSceneData = data;
  if (m_pBanker) m_pBanker->setZZTViewData(data);
  if (m_pCallBet) m_pCallBet->setCBViewData(data);
  if (m_pEndAnims) m_pEndAnims->setAAViewData(data);
  if (m_pCards) m_pCards->setPPMViewData(data);
  if (data) prepareSceneDataForView(data);
  zge::log("setSceneViewData...");
}

uint16_t SceneView::switchViewChairID(unsigned chair) const {
  // Without a state the own chair is passed as kNoChair; callers treat a result above 2 as no
  // seat.
  return viewChairOf(chair, m_pSceneData ? m_pSceneData->m_WSelfChairID : kNoChair);
}

// ---- requests and sounds ----

int SceneView::sendViewMessage(int message) {
  // Requests work only while the view is a direct child of a SceneControl; under any other parent
  // the message is logged and 0 is returned.
  auto* scene = dynamic_cast<SceneControl*>(getParent());
  if (!scene) {
    zge::log("SceneView: no table scene for view message %d", message);
    return 0;
  }
  return scene->sendLogicMessage(message);
}

void SceneView::hidenCountDown() {
  if (m_pTimer) m_pTimer->hidenCountDown();
}

void SceneView::playSound(const char* name) {
  if (name) TRQsound::playSound(name);
}

void SceneView::playActionSound(const char* name, int gender) {
  if (name) TRQsound::playActionSound(name, gender);
}

void SceneView::countDown(int seconds) {
  // The clock goes to the seat in m_WCurrentUser, so the state must already name the new player
  // when a handler calls this.
  if (m_pTimer && m_pSceneData) m_pTimer->playerCountDown(m_pSceneData->m_WCurrentUser, seconds, false);
}

// ---- seats ----

void SceneView::SetUserState(int status, uint16_t viewChair, const std::string& face, const tagUserData* user,
                             uint32_t userId) {
  // Seats are frozen from the deal on: a player who leaves during the hand keeps the panel and the
  // stored record, which the play still needs.
  if (m_stage != Stage::Seating) return;
  // A chair above 2 is no seat of this table (switchViewChairID gives 0xFFFF for it).
  if (viewChair > 2) {
    zge::log("SetUserState: user %u without a seat here (view chair %u)", userId, viewChair);
    return;
  }
  TRQUserInfoFromSprite* panel = m_pSeats[viewChair];
  if (isAwayStatus(status)) {
    // The own panel is never hidden here, even when the own status turns to an away value.
    if (viewChair != 0 && panel) panel->setVisible(false);
    return;
  }
  if (!isSittingStatus(status) || !user || !m_pSceneData) return;

  // The whole record is copied, so the state does not depend on how long the caller's user object
  // lives.
  std::memcpy(&m_pSceneData->m_UserData[viewChair], user, sizeof(tagUserData));
  const int gender = user->cbGender;
  switch (viewChair) {
    case 0:
      m_iSelfGender = m_pSceneData->m_iSelfGender = gender;
      break;
    case 1:
      m_iLeftPlayerGender = m_pSceneData->m_iLeftGender = gender;
      break;
    default:
      m_iRightPlayerGender = m_pSceneData->m_iRightGender = gender;
      break;
  }
  MsgDispatch* d = dispatch();
  // Without a dispatcher the level falls back to 0.
  const int level = d ? d->getLevelbyScore(user->lGold) : 0;
  setUserInfo(fieldText(user->szNickName, sizeof user->szNickName), gender, user->lGold,
              fieldText(user->szLocation, sizeof user->szLocation), level, viewChair);
  // The own panel shows coupons on its gold line instead of the gold. This has to follow
  // setUserInfo(), which is given the gold for the same panel.
  if (viewChair == 0 && panel) {
    const tagGlobalUserData* me = g_GlobalUnits.getGolbalUserData();
    if (zge::LabelTTF* line = panel->getGoldLabel()) line->setString(addCommaToNumber(me ? me->lCoupons : 0) + " 礼券");
  }
  setUserFaceID(viewChair, face);
  showUserInfo(viewChair, true);
  // The arrival sound is for other players sitting down; ready, playing and offline updates
  // refresh the panel silently.
  if (viewChair != 0 && status == US_SIT) {
    zge::log("sound_wanjiadaowei %d", viewChair);
    TRQsound::playSound("sound_wanjiadaowei");
  }
}

void SceneView::setUserInfo(const std::string& nickname, int gender, int gold, const std::string& location, int level,
                            uint16_t viewChair) {
  if (TRQUserInfoFromSprite* panel = seatPanel(viewChair)) panel->setUserInfo(nickname, gender, gold, location, level);
}

void SceneView::setUserFaceID(uint16_t viewChair, const std::string& face) {
  if (TRQUserInfoFromSprite* panel = seatPanel(viewChair)) panel->setFace(face);
}

void SceneView::showUserInfo(uint16_t viewChair, bool shown) {
  if (TRQUserInfoFromSprite* panel = seatPanel(viewChair)) panel->setVisible(shown);
}

void SceneView::setLabelColor(uint16_t viewChair, const zge::Color3B& nickname, const zge::Color3B& gold,
                              const zge::Color3B& location) {
  if (TRQUserInfoFromSprite* panel = seatPanel(viewChair)) panel->setLabelColor(nickname, gold, location);
}

void SceneView::actionMoveDoneAndRemove(zge::Node* node) {
  if (node) node->removeFromParent();
}

// ---- lamps ----

void SceneView::setTimes(int level) {
  // A level outside 0 to kLamps changes nothing. Level 0 passes and shows the strip without
  // lighting a lamp.
  if (level < 0 || level > kLamps) return;
  if (m_pLampBg) m_pLampBg->setVisible(true);
  for (int n = 1; n <= kLamps; ++n)
    if (m_pLamps[n - 1] && n <= level) m_pLamps[n - 1]->setVisible(n == level);
}

// ---- the router ----

void SceneView::onLogicUpdata(int message) {
  // The handlers below use the state without testing it, so this check is their precondition; call
  // them only through here or after the same test.
  if (!m_pSceneData) {
    zge::log("SceneView: message %d without a table state", message);
    return;
  }
  switch (message) {
    case LV_DEAL: onDeal(); break;
    case LV_BID_TURN: onBidTurn(); break;
    case LV_BANKER: onBanker(); break;
    case LV_TRUMP: onTrump(); break;
    case LV_BURIED: onBuried(); break;
    case LV_PLAY_BEGINS: onPlayBegins(); break;
    case LV_PLAYED: onPlayed(); break;
    case LV_THROW_CUT: onThrowCut(); break;
    case LV_POINTS: onPoints(); break;
    case LV_LAST_TRICK: onLastTrick(); break;
    case LV_HAND_END: onHandEnd(); break;
    case LV_TRUSTEE: onTrustee(); break;
    case LV_RESTORED: onRestore(); break;
    case LV_CONNECTION_LOST: onConnectionLost(); break;
    default: break;  // 1, 2, 3, 13, 16: nothing; 19 and above are no message
  }
}

void SceneView::onDeal() {
  // Leaving the seating stage here is what makes SetUserState refuse later updates.
  m_stage = Stage::Dealt;
  if (m_pBackMenu) m_pBackMenu->setVisible(false);
  TRQsound::endBackMusic();
  TRQsound::gameBegain();
  // The waiting shuffle is stopped before the card layer starts the deal.
  if (m_pShuffle) m_pShuffle->stopShuffleCardAnim();
  if (m_pCards) m_pCards->showGameStart();
  if (m_pTips) {
    if (m_pTips->hasTaskToShow()) m_pTips->showTask();
    m_pTips->delayOpera();
  }
}

void SceneView::onBidTurn() {
  countDown(kBidSeconds);
  if (m_pCallBet) m_pCallBet->updateBet();
  showTimes();
}

void SceneView::onBanker() {
  countDown(kTurnSeconds);
  if (m_pBanker) m_pBanker->showZhuangJiaTag();
  if (m_pCallBet) m_pCallBet->delayChooseFaceCard();
  if (m_pCards) m_pCards->updateJiaoFen();
}

void SceneView::onTrump() {
  // m_WCurrentUser is a view chair, so 0 means the own player. Both branches give the same time,
  // but the own turn uses the timer's separate trump countdown.
  if (m_pSceneData->m_WCurrentUser != 0)
    countDown(kBurySeconds);
  else if (m_pTimer)
    m_pTimer->dingZhuCountDown(kBurySeconds);
  if (m_pCallBet) m_pCallBet->dingZhu();
  if (m_pCards) m_pCards->showDingZhuAnim();
}

void SceneView::onBuried() {
  removeBiddingPanel();
  if (m_pCards) m_pCards->showDiPai();
}

void SceneView::onPlayBegins() {
  // The first lead belongs to the banker, so the clock is aimed at m_WBanker rather than through
  // countDown(), which would follow m_WCurrentUser. Only the own player as banker gets the button
  // for the first lead.
  if (m_pSceneData->m_WBanker != 0) {
    if (m_pTimer) m_pTimer->playerCountDown(m_pSceneData->m_WBanker, kTurnSeconds, false);
    return;
  }
  if (m_pTimer) m_pTimer->dingZhuCountDown(kTurnSeconds);
  if (m_pCards) m_pCards->showFirstOutCardBTN();
}

// Shows the play buttons only when the turn is the own player's. It relies on m_WCurrentUser
// already naming the next player, not the one who has just played.
void SceneView::followButtons() {
  if (!m_pCards) return;
  if (m_pSceneData->m_WCurrentUser != 0)
    m_pCards->hidenOutCardBTN();
  else
    m_pCards->showOutCardBTN();
}

// Two seats matter here: m_WOutCardUser has just played and gets the cards shown, while
// m_WCurrentUser is next and gets the clock and perhaps the buttons. The old buttons go first, and
// the history is recorded before the new cards are laid out.
void SceneView::onPlayed() {
  SceneData* d = m_pSceneData;
  const uint16_t seat = d->m_WOutCardUser;
  if (m_pTimer) m_pTimer->updateTimerPosition();
  countDown(kTurnSeconds);
  if (!m_pCards) return;
  m_pCards->hidenAllBtn();
  m_pCards->setHistoryData();
  // A play without a valid seat skips only the drawing; the end of the trick or the next turn's
  // buttons are still handled below.
  if (seat > 2) {
    zge::log("SceneView: a play of no seat (%u) not shown", seat);
  } else {
    if (seat != 0)
      m_pCards->showPlayerOutCards(seat, d->m_ByteOutCardCount, d->m_OutCardData);
    else
      m_pCards->selfOutCardsFlush(0, d->m_ByteOutCardCount, d->m_OutCardData);
    m_pCards->baozhu(seat, d->m_BIsBaoZhu, d->m_BZhuNum, d->m_BZhuDuiBun);
  }
  // A finished trick is cleared up and offers the history buttons; the play buttons come up here
  // only while the trick goes on.
  if (d->m_bTurnOver) {
    m_pCards->turnOverOpera();
    m_pCards->showHistoryCardBTNs();
  } else {
    followButtons();
  }
}

void SceneView::onThrowCut() {
  SceneData* d = m_pSceneData;
  const uint16_t seat = d->m_WOutCardUser;
  zge::log("throw card...");
  countDown(kTurnSeconds);
  if (!m_pCards) return;
  if (seat > 2) {
    zge::log("SceneView: a cut-down lead of no seat (%u) not shown", seat);
    return;
  }
  // For another seat the forced lead is shown and the turn passes on through followButtons().
  if (seat != 0) {
    m_pCards->setHistoryData();
    m_pCards->showPlayerOutCards(seat, d->m_ByteOutCardCount, d->m_OutCardData);
    followButtons();
  } else {
    // The flag is cleared before setHistoryData() reads the state, so the own forced lead is not
    // recorded as the end of a trick.
    d->m_bTurnOver = 0;
    m_pCards->setHistoryData();
    m_pCards->selfOutCardsFlush(0, d->m_ByteOutCardCount, d->m_OutCardData);
  }
  m_pCards->baozhu(seat, d->m_BIsBaoZhu, d->m_BZhuNum, d->m_BZhuDuiBun);
}

void SceneView::onPoints() {
  // Once the last trick has been laid out, further point messages no longer change the score
  // display.
  if (!m_finalTrick && m_pCards) m_pCards->updateDeFen();
}

void SceneView::onLastTrick() {
  SceneData* d = m_pSceneData;
  m_finalTrick = true;
  if (!m_pCards) return;
  // The last cards are stored by server chair but drawn by view chair, so each index is converted
  // first. A chair that maps to no seat is skipped, and lastOutCard() runs once after all hands
  // are out.
  for (unsigned chair = 0; chair < 3; ++chair) {
    const uint16_t view = switchViewChairID(chair);
    if (view > 2) continue;
    if (view != 0)
      m_pCards->showPlayerOutCards(view, d->m_ByteLastTurnCount, d->m_ByteLastTurnCard[chair]);
    else
      m_pCards->selfOutCardsFlush(0, d->m_ByteLastTurnCount, d->m_ByteLastTurnCard[chair]);
  }
  m_pCards->lastOutCard();
}

void SceneView::onTrustee() {
  // The flag lets a repeated message pass without restarting the overlay. It is cleared by
  // cannelTuoGuan() or the hand end, after which the next message shows the overlay again.
  if (!m_autoPlay) {
    if (m_pCards) m_pCards->tuoGuanOpera();
    startTuoGuan();
    zge::log("show trustee layer...");
  }
  zge::log("logic_trustee...");
}

void SceneView::onConnectionLost() {
  // The card layer hears of each report, even when the prompt is already up.
  if (m_pCards) m_pCards->onConnectionLost();
  // The periodic check, the shut notice and every refused send all report the same loss.
  if (m_link == Link::LostShown) return;
  PromptBox* box = PromptBox::PromptBoxWith(windowCentre(), 22);
  if (!box) return;
  // Marked only once the box exists, so if it can't be made the next report tries again.
  m_link = Link::LostShown;
  addChild(box, kPromptZ);
}

// ---- restore ----

void SceneView::setRestoringLayers(bool callBet, bool cards) {
  if (callBet && m_pCallBet) m_pCallBet->setRestoring(true);
  if (cards && m_pCards) m_pCards->setRestoring(true);
}

// Rebuilds the table from a reconnection snapshot. The common part clears the waiting state and
// sets the multiplier; then the status decides: bidding, banker and trump stages prepare their
// panels and end with the own cards, while play goes on to rebuild the trick.
void SceneView::onRestore() {
  SceneData* d = m_pSceneData;
  const int status = d->m_iGameStatus;
  if (m_pBackMenu) m_pBackMenu->setVisible(false);
  TRQsound::endBackMusic();
  if (m_pShuffle) m_pShuffle->stopShuffleCardAnim();
  if (m_pCards) m_pCards->showBeiLvAnim();
  setTimes(d->m_bPublicLevel);
  if (m_pTips) m_pTips->delayOpera();

  if (status == GS_BID) {
    // The layers are put into restoring mode before the calls that update them, here and in the
    // branches below.
    setRestoringLayers(true, false);
    if (m_pCallBet) m_pCallBet->updateBet();
  }
  if (status == GS_BANKER || status == GS_TRUMP) {
    setRestoringLayers(true, true);
    if (m_pCallBet) m_pCallBet->hideUIOperator(status);
  }
  // Outside play there is no trick to rebuild, so showing the own hand completes the restore.
  if (status != GS_PLAY) {
    if (m_pCards) m_pCards->showSelfPokers();
    return;
  }
  setRestoringLayers(true, true);
  removeBiddingPanel();
  if (m_pBanker) m_pBanker->showZhuangJiaTag();
  if (m_pTimer) m_pTimer->updateTimerPosition();
  countDown(kTurnSeconds);
  if (m_pCards) m_pCards->reconnectOpera();
  if (m_pTips && m_pTips->hasTaskToShow()) m_pTips->showTask();
  // The trick is replayed before the buttons are chosen, so the own play buttons come up over a
  // finished table.
  restoreTrick();
  followButtons();
}

// Replays the cards lying on the table, chair by chair, as if each had just been played.
// setHistoryData() takes no arguments, so each turn is first written into the "last play" fields
// of the state, which end up holding the last chair replayed.
void SceneView::restoreTrick() {
  SceneData* d = m_pSceneData;
  for (unsigned chair = 0; chair < 3; ++chair) {
    const uint8_t count = d->m_ByteTurnCount[chair];
    if (count == 0) continue;
    const uint16_t view = switchViewChairID(chair);
    // The count is checked against the buffer because the card layer is later told to show that
    // many cards; such a row, or one with no seat, is left out.
    if (view > 2 || count > sizeof d->m_OutCardData) continue;
    d->m_WOutCardUser = view;
    d->m_ByteOutCardCount = count;
    std::memcpy(d->m_OutCardData, d->m_ByteTurnCard[chair], sizeof d->m_OutCardData);
    const uint8_t plays = d->m_ByteOutHandCnt;
    // A total divisible by 3 means the trick is complete, so its last record must count as the end
    // of a trick. With 6 plays the flag is 1 for chair 2 alone; with 5, or with 0, it stays 0. It
    // is cleared right after recording so that the table does not act on it.
    if (plays > 2 && plays % 3 == 0 && chair == 2) d->m_bTurnOver = 1;
    if (m_pCards) m_pCards->setHistoryData();
    d->m_bTurnOver = 0;
    // When the turn is back with the seat that led, the cards go only into the history and are not
    // laid on the table.
    if (d->m_WCurrentUser != d->m_WFirstOut && m_pCards) m_pCards->showPlayerOutCards(view, count, d->m_ByteTurnCard[chair]);
  }
}

// ---- end of the hand ----

void SceneView::removeBiddingPanel() {
  if (!m_pCallBet) return;
  m_pCallBet->setHub(nullptr);
  m_pCallBet->removeFromParent();
  m_pCallBet = nullptr;
}

void SceneView::onHandEnd() {
  // Starts the end sequence once: a repeated hand end, or one arriving while the view is leaving,
  // would otherwise run the timed steps twice.
  if (m_stage == Stage::Ending || m_stage == Stage::Leaving) {
    zge::log("SceneView: the hand already ended");
    return;
  }
  m_stage = Stage::Ending;
  m_endStep = EndStep::Show;
  // Automatic play is switched off locally, without the request that cannelTuoGuan() sends, as the
  // hand is over.
  m_autoPlay = false;
  if (m_pTimer) m_pTimer->setTuoGuan(false);
  if (m_pTrustee) m_pTrustee->node()->setVisible(false);
  removeBiddingPanel();
  if (m_pCards) m_pCards->hidenOutCardBTN();
  if (m_pTimer) m_pTimer->hidenCountDown();
  if (m_pCards) m_pCards->gameEndZhanPai();
  if (m_pEndAnims) m_pEndAnims->showGameResult();
  // A winner of -1 marks a conceded hand, which has its own waiting time before the next step.
  const float wait = m_pSceneData->m_iLastTurnWinner == -1 ? kEndConcededSeconds : kEndShowSeconds;
  scheduleOnce([this](float dt) { endAfterShow(dt); }, wait, kKeyEndShow);
}

// The wish step is inserted only when the tips layer reports its task complete; otherwise the
// chain goes straight on to the break-through check.
void SceneView::endAfterShow(float) {
  if (m_pTips && m_pTips->getTaskComplete()) {
    m_endStep = EndStep::Wish;
    m_pTips->showWishAction();
    scheduleOnce([this](float dt) { endAfterWish(dt); }, kWishSeconds, kKeyEndWish);
    return;
  }
  endBreakThrough();
}

void SceneView::endAfterWish(float) { endBreakThrough(); }

void SceneView::endBreakThrough() {
  if (m_pEndAnims) m_pEndAnims->node()->removeFromParent();
  // Cleared along with the removal, since the animations may be freed by it.
  m_pEndAnims = nullptr;
  int seat = -1;
  // Takes the lowest view chair with a special count: if seats 1 and 2 both have one, seat 1 is
  // shown. With none, seat stays -1, the factory is not called and the result opens at once.
  for (int view = 0; view < 3 && seat < 0; ++view)
    if (m_pSceneData->m_SeatEnd[view].cbSpecialCount != 0) seat = view;
  const auto& factory = tableLayerSlots().breakThrough;
  IBreakThrough* show = seat >= 0 && factory ? factory(seat) : nullptr;
  if (!show || !show->node()) {
    if (seat >= 0) zge::log("no ChongGuan in this build");
    openResult();
    return;
  }
  m_endStep = EndStep::BreakThrough;
  m_pBreakThrough = show;
  show->showAnim(m_pSceneData);
  adopt(show, 0);
  scheduleOnce([this](float dt) { endAfterBreakThrough(dt); }, kBreakThroughSeconds, kKeyEndBreak);
}

void SceneView::endAfterBreakThrough(float) { openResult(); }

void SceneView::openResult() {
  m_endStep = EndStep::Result;
  TRQsound::SceneCutMusic();
  const auto& factory = tableLayerSlots().resultScreen;
  // The factory gets the live state, so the result is built while this view and its data still
  // exist.
  zge::Node* result = factory ? factory(m_pSceneData) : nullptr;
  zge::Scene* scene = result ? zge::Scene::create() : nullptr;
  if (!scene) {
    // The table stays: its back button leaves it.
    zge::log("no GameJieSuan in this build");
    if (m_pBackMenu) m_pBackMenu->setVisible(true);
    return;
  }
  // Set before the scene is replaced, so a late hand end or seat update is refused while the view
  // goes away.
  m_stage = Stage::Leaving;
  scene->addChild(result);
  m_pResult = result;
  zge::Director::getInstance()->replaceScene(scene);
}

// ---- Back ----

void SceneView::showLeavePrompt() {
  if (PromptBox* box = PromptBox::PromptBoxWith(windowCentre(), 24)) addChild(box, kPromptZ);
}

void SceneView::onBackButton(zge::Ref*) { showLeavePrompt(); }

void SceneView::keyBackClicked() {
  // The key can be pressed again while a prompt is up; this keeps a second press from stacking
  // another one.
  if (PromptBox::isShowed) return;
  showLeavePrompt();
}

// ---- back to the login screen ----

void SceneView::onReturnToLogin(zge::Ref*) {
  if (MsgDispatch* d = dispatch()) d->closeCurrentSocket();
  if (EntityMgr::exists() && EntityMgr::instance()->getActor())
    EntityMgr::instance()->getActor()->getRoomFrame()->reset();
  if (tableLayerSlots().changeAccount) tableLayerSlots().changeAccount();
  m_stage = Stage::Leaving;
  scheduleOnce([this](float dt) { returnToLogin(dt); }, kReturnToLoginDelay, kKeyLogin);
}

void SceneView::returnToLogin(float) {
  zge::log("returnToLoginLayer");
  if (zge::Scene* login = ScreenRegistry::create(ScreenRegistry::LoginScene))
    zge::Director::getInstance()->replaceScene(login);
  if (sSDKName == "baidu") zjava::JavaPart::get()->showFuChuang();
}

// ---- automatic play ----

void SceneView::startTuoGuan() {
  m_autoPlay = true;
  if (m_pTrustee) {
    m_pTrustee->node()->setVisible(true);
    m_pTrustee->resert();
  }
  if (m_pTimer) m_pTimer->setTuoGuan(true);
}

// Runs when the cancel event fires. The local state is undone first without waiting for an answer,
// then the request to leave automatic play goes out through the parent scene.
void SceneView::cannelTuoGuan() {
  m_autoPlay = false;
  if (m_pTimer) m_pTimer->setTuoGuan(false);
  if (m_pTrustee) m_pTrustee->node()->setVisible(false);
  sendViewMessage(VL_LEAVE_TRUSTEE);
}
