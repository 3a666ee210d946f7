/*
 * Shows the result of a hand: three boards with players and amounts, a win or loss banner, and a
 * bottom bar with a countdown. init lays out what needs no data, setData adds the rest from the
 * table state, and onEnter starts the slides and the timer, so setData belongs between create and
 * entering the scene. Touches, the back button and key, the countdown and two notifications all
 * lead out of the screen. The first departure sets m_leaving, which the others test, and m_exit
 * records the way taken.
 */
#include "table/GameJieSuan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/LocalConfig.h"
#include "core/ScreenRegistry.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/java/JavaPart.h"
#include "table/SceneControl.h"
#include "table/SceneView.h"
#include "table/TRQUserInfoFromSprite.h"
#include "table/TRQsound.h"
#include "table/UIRollNum.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

const char* const GameJieSuan::kDrawDialog = "TaskLuckDrawDialog";

namespace {
// The constructor and destructor use these names as keys, so both must pass the same ones.
const char kContinueGame[] = "MSG_UI_ANS_CONTINUEGAME";
const char kSdkReturnToLogin[] = "MSG_UI_ANS_SDK_RETURNTOLOGIN";
const char kLossDigits[] = "gjs_loser_num.png";
const char kCountDigits[] = "gjs_bomb_num.png";
const int kClockTag = 0x6a73;  // the countdown label's own animation

// Null when there is no entity manager, so each caller tests the result; room() below works the
// same way.
MsgDispatch* dispatch() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }
RoomFrame* room() {
  if (!EntityMgr::exists()) return nullptr;
  Actor* actor = EntityMgr::instance()->getActor();
  return actor ? actor->getRoomFrame() : nullptr;
}
// Closes the socket before resetting the room. Either step is skipped if its object doesn't exist,
// so this can be called at any stage of the connection.
void closeAndReset() {
  if (MsgDispatch* d = dispatch()) d->closeCurrentSocket();
  if (RoomFrame* r = room()) r->reset();
}

zge::Sprite* picture(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

// Digits grouped by three with the atlases' separator glyph '<', on 64 bits.
std::string groupedMagnitude(uint64_t magnitude) {
  const std::string digits = std::to_string(magnitude);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes in wherever the digits still to come form whole groups of three. For
    // 1234567 that is before the 2 and before the 5, giving 1<234<567.
    if (i > 0 && (n - i) % 3 == 0) out += '<';
    out += digits[i];
  }
  return out;
}
std::string grouped(int64_t value) {
  if (value >= 0) return groupedMagnitude(static_cast<uint64_t>(value));
  // Negating in unsigned arithmetic gives the lowest int64 value a magnitude too, where a signed
  // negation would overflow.
  return "-" + groupedMagnitude(0ULL - static_cast<uint64_t>(value));
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
int32_t toInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Gives 0 when nobody is signed in; the saved hand counter is then kept under user 0.
long signedInUserId() {
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  return user ? static_cast<long>(user->dwUserID) : 0;
}

std::tm localDate(int64_t seconds) {
  std::tm out{};
  const std::time_t t = static_cast<std::time_t>(seconds);
  // If the conversion fails, the result is all zeros rather than half filled.
  if (!localtime_r(&t, &out)) out = std::tm{};
  return out;
}

// The hub's result slot: the layer, given the table state.
struct ResultSlot {
  // Runs during static initialisation and installs a factory, so the table can open this screen
  // through the slot alone. The factory calls setData before it returns the layer, which is the
  // order onEnter relies on.
  ResultSlot() {
    tableLayerSlots().resultScreen = [](SceneData* data) -> zge::Node* {
      GameJieSuan* layer = GameJieSuan::create();
      if (layer) layer->setData(data);
      return layer;
    };
  }
} g_resultSlot;
}  // namespace

GameJieSuan* GameJieSuan::create() { return zge::createAndInit<GameJieSuan>(); }

// Wraps a bare layer without calling setData, so the boards, the player panels and the banner are
// absent.
zge::Scene* GameJieSuan::scene() {
  zge::Scene* s = zge::Scene::create();
  GameJieSuan* layer = create();
  if (!s || !layer) return nullptr;
  s->addChild(layer);
  return s;
}

// Observers are tied to the object's lifetime, not to onEnter and onExit, so a notification can
// arrive before the screen is shown. The destructor removes both.
GameJieSuan::GameJieSuan() {
  zge::NotificationCenter* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(this, callfuncO_selector(GameJieSuan::onContinueGame), kContinueGame);
  nc->addObserver(this, callfuncO_selector(GameJieSuan::onReturnToLogin), kSdkReturnToLogin);
}

GameJieSuan::~GameJieSuan() {
  zge::NotificationCenter* nc = zge::NotificationCenter::getInstance();
  nc->removeObserver(this, kContinueGame);
  nc->removeObserver(this, kSdkReturnToLogin);
}

// The table fee is taken from each seat, winner or loser: 1000 gold with a score of -200 and a fee
// of 50 leaves 750.
int64_t GameJieSuan::newGold(int64_t gold, int64_t seatScore, int64_t tableFee) { return gold + seatScore - tableFee; }

// The leading ':' or ';' picks a glyph from the digit atlas, where these characters follow '9'.
// 1500 gives ":1<500", -1500 gives ";1<500" and 0 gives ";0".
std::string GameJieSuan::lossText(int64_t amount) {
  if (amount >= 1) return ":" + grouped(amount);
  // The magnitude in unsigned arithmetic so the most negative value has one too.
  return ";" + groupedMagnitude(0ULL - static_cast<uint64_t>(amount));
}

// The multiple is clamped so that the name stays within the numbered range of badges, however high
// the multiple goes.
std::string GameJieSuan::badgeName(int multiple) {
  char name[32];
  std::snprintf(name, sizeof name, "jiesuan_%d.png", std::clamp(multiple, kMinBadge, kMaxBadge));
  return name;
}

std::string GameJieSuan::loseTitleName(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "gea_lose_%d.png", std::clamp(level, kMinLoseTitle, kMaxLoseTitle));
  return name;
}

// Keeps a per-user count of hands for the day, which offerLuckDraw later spends. The first hand of
// a new day writes 0 and each further one adds 1. A user without a stamp reads as 1970 and so
// starts a new day.
void GameJieSuan::updateHandCount() {
  const long user = signedInUserId();
  const std::string handsKey = localConfigKey(user, kHandsSlot);
  const std::string lastKey = localConfigKey(user, kLastHandSlot);
  const int64_t last = readLocalConfigInt64(lastKey, 0);
  const int64_t now = zge::Clock::now();
  const std::tm then = localDate(last), today = localDate(now);
  // Month and year are needed beside the day: from 31 January to 1 February the day number falls
  // and only the month shows the change.
  const bool newDay = then.tm_mday < today.tm_mday || then.tm_mon < today.tm_mon || then.tm_year < today.tm_year;
  if (newDay) {
    writeLocalConfigInt(handsKey, 0);
  } else {
    const int hands = readLocalConfigInt(handsKey, 0);
    // Stops at the largest value, as adding to it would overflow.
    writeLocalConfigInt(handsKey, hands < INT32_MAX ? hands + 1 : hands);
  }
  // Stored after the comparison, which needs the stamp of the previous hand.
  writeLocalConfigInt64(lastKey, now);
}

// Only the base class and the bottom bar are required. Other pieces may fail to load and leave a
// null member, so the later code tests each before use.
bool GameJieSuan::init() {
  if (!zge::Layer::init()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();

  m_bottom = picture("acount_back_bottom.png");
  if (!m_bottom) return false;
  m_bottom->setAnchorPoint(zge::Vec2(0, 0));
  if (static_cast<int>(win.width) == 1024) {
    m_bottom->setScaleX(1.07f);
    m_bottom->setScaleY(1.2f);
  } else if (static_cast<int>(win.width) == 1136) {
    m_bottom->setScaleX(1.184f);
  }
  const zge::Size bar = m_bottom->getContentSize();
  // Starts lowered by its own unscaled height; onEnter slides it up to 0.
  m_bottom->setPosition(zge::Vec2(0, -bar.height));
  addChild(m_bottom, 1);

  m_hint = picture("gjs_djpmjx.png");
  if (m_hint) {
    m_hint->setAnchorPoint(zge::Vec2(0, 0));
    m_hint->setPosition(zge::Vec2(380, 10));
    m_hint->setVisible(false);
    m_bottom->addChild(m_hint);
    // The blink starts after 2 s whether or not the hint is visible: 30 rounds of one second. tick
    // makes the hint visible later, when the counter gets to 20.
    if (zge::Repeat* blink = zge::Repeat::create(
            zge::Sequence::create(zge::FadeIn::create(0.5f), zge::FadeOut::create(0.5f)), 30))
      m_hint->runAction(zge::Sequence::create(zge::DelayTime::create(2.0f), blink));
  }
  m_counterLabel = zge::LabelAtlas::create(std::to_string(kCountStart), kCountDigits, 21, 27, '0');
  if (m_counterLabel) {
    m_counterLabel->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
    m_counterLabel->setPosition(zge::Vec2(bar.width / 1.6f, bar.height / 3.5f));
    m_counterLabel->setVisible(false);
    m_bottom->addChild(m_counterLabel);
  }
  m_counter = kCountStart;

  m_feeLabel = zge::LabelTTF::create("本局桌位消耗：0", "HelveticaNeue-Bold", 18);
  if (m_feeLabel) {
    m_feeLabel->setColor(zge::Color3B(200, 200, 200));
    m_feeLabel->setPosition(zge::Vec2(bar.width * 0.15f, bar.height / 2));
    m_bottom->addChild(m_feeLabel);
  }
  // One row per figure on the bar. x is a share of the bar's width used for both caption and
  // number, and out points at the member that receives the label so that setData can fill it.
  struct Figure {
    const char* caption;
    const char* digits;
    unsigned w, h;
    const char* text;
    zge::LabelAtlas** out;
    float x;
  } figures[] = {
      {"jiesuan_jiaofen.png", "smallJiaoFenNum.png", 22, 27, "0", &m_bidLabel, 0.35f},
      {"jiesuan_defen.png", "defen_number.png", 21, 27, "0", &m_pointsLabel, 0.5f},
      {"dangwsz.png", "ui_blsz1.png", 15, 20, "700", &m_valueLabel, 0.8f},
  };
  for (Figure& f : figures) {
    zge::Sprite* caption = picture(f.caption);
    if (caption) {
      caption->setPosition(zge::Vec2(bar.width * f.x, bar.height * 0.7f));
      m_bottom->addChild(caption);
    }
    *f.out = zge::LabelAtlas::create(f.text, f.digits, f.w, f.h, '0');
    // If creation failed the member is now null, which setData checks for.
    if (*f.out) {
      (*f.out)->setPosition(zge::Vec2(bar.width * f.x, bar.height * 0.3f));
      m_bottom->addChild(*f.out);
    }
  }

  zge::Sprite* normal = picture("zv_ui_back.png");
  // The pressed look is the same picture drawn through GraySprite, so no second image is needed.
  GraySprite* pressed = GraySprite::createWithSpriteFrame(spriteFrame("zv_ui_back.png"));
  if (normal && pressed) {
    m_backItem = zge::MenuItemSprite::create(normal, pressed, this, menu_selector(GameJieSuan::onBack));
    if (m_backItem) {
      m_backItem->setName(SceneView::kBackItemName);
      m_backItem->setAnchorPoint(zge::Vec2(0, 1));
      m_backItem->setPosition(zge::Vec2(0, win.height));
      m_backMenu = zge::Menu::create(m_backItem);
      if (m_backMenu) {
        m_backMenu->setPosition(zge::Vec2(0, 0));
        addChild(m_backMenu, 5);
      }
    }
  }
  // The hand is counted when the layer is built, not when data arrives: each successful init
  // counts one.
  updateHandCount();
  return true;
}

// Puts a seat's amount on its board in one of two forms. A winner gets a rolling number, kept in
// m_rolls, and the method returns null; a loser gets a fixed label, which is returned for
// m_amounts. Code that reads m_amounts must therefore expect null for winners.
zge::LabelAtlas* GameJieSuan::amountOn(zge::Sprite* board, int64_t amount, bool winner, const zge::Vec2& where,
                                        int index) {
  if (!board) return nullptr;
  if (winner) {
    UIRollNum* roll = UIRollNum::UIRollNumWith(amount, where, 36, 48);
    if (!roll) return nullptr;
    board->addChild(roll, 2);
    m_rolls[index] = roll;
    return nullptr;
  }
  const std::string text = lossText(amount);
  zge::LabelAtlas* label = zge::LabelAtlas::create(text, kLossDigits, 36, 48, '0');
  if (!label) return nullptr;
  label->setPosition(where);
  board->addChild(label, 2);
  return label;
}

void GameJieSuan::setData(SceneData* data) {
  // m_pData doubles as the mark that the screen is filled. A second call would add another set of
  // boards and panels on top of the first.
  if (!data || m_pData) return;
  m_pData = data;
  m_bankerWon = data->m_iBankerWin != 0;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // Board 0 belongs to the banker and boards 1 and 2 to the two opponents, who win or lose
  // together.
  const char* boards[3] = {"zhuangjia_win0.png", "xianjia_lose1.png", "xianjia_lose2.png"};
  if (!m_bankerWon) {
    boards[0] = "zhuangjia_lose0.png";
    boards[1] = "xianjia_win1.png";
    boards[2] = "xianjia_win2.png";
  }
  // Anchors put each board against its corner once it slid there.
  const zge::Vec2 anchorsWon[3] = {{0, 1}, {1, 1}, {1, 0}};
  const zge::Vec2 anchorsLost[3] = {{1, 0}, {0, 1}, {0, 0}};
  for (int i = 0; i < 3; ++i) {
    m_boards[i] = picture(boards[i]);
    if (!m_boards[i]) continue;
    m_boards[i]->setAnchorPoint(m_bankerWon ? anchorsWon[i] : anchorsLost[i]);
    // All boards start in the centre and onEnter slides them out. A winning banker's board has the
    // anchor (0, 1) and goes to the top left corner, so it ends up fully on the screen.
    m_boards[i]->setPosition(zge::Vec2(win.width / 2, win.height / 2));
    addChild(m_boards[i], 0);
  }

  if (m_feeLabel) m_feeLabel->setString("本局桌位消耗：" + std::to_string(data->m_iTableFee));
  if (m_valueLabel) m_valueLabel->setString(std::to_string(data->m_iEndValue));
  if (m_pointsLabel) m_pointsLabel->setString(std::to_string(data->m_iEndPoint));
  if (m_bidLabel) m_bidLabel->setString(std::to_string(data->m_ByteBankerScore));

  const uint16_t banker = data->m_WBanker;
  if (banker > 2) zge::log("result screen: no banker seat (%u)", static_cast<unsigned>(banker));
  MsgDispatch* d = dispatch();
  int next = 1;
  for (uint16_t view = 0; view < 3; ++view) {
    // The banker takes board 0 and the others fill 1 and 2 in seat order. With the banker in view
    // 1, views 0, 1 and 2 get boards 1, 0 and 2. Without a banker the first two views get 1 and 2,
    // and the third would get 3.
    const int index = view == banker ? 0 : next++;
    if (index > 2) break;  // no banker among the seats: the third seat has no board
    const tagUserData& user = data->m_UserData[view];
    const int64_t amount = data->m_iSeatScore[view];
    const int64_t gold = newGold(user.lGold, amount, data->m_iTableFee);
    // The buffers here have one zeroed byte more than the fields, so a field filled to its last
    // byte still ends in a terminator.
    char nickname[sizeof user.szNickName + 1] = {};
    std::memcpy(nickname, user.szNickName, sizeof user.szNickName);
    char location[sizeof user.szLocation + 1] = {};
    std::memcpy(location, user.szLocation, sizeof user.szLocation);
    // The level is looked up from the gold after this hand, clamped to 32 bits as in the panel;
    // without a dispatcher it is 0.
    const int level = d ? d->getLevelbyScore(toInt32(gold)) : 0;
    const std::string faceName = CGlobalMath::getUserFace(user.wFaceID, user.cbGender);
    TRQUserInfoFromSprite* p = TRQUserInfoFromSprite::TRQUserInfoFromSpriteWith(zge::Vec2(0, 0), faceName, index);
    if (!p) continue;
    m_panels[index] = p;
    p->setUserInfo(nickname, user.cbGender, toInt32(gold), location, level);
    p->setScale(0.8f);
    p->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
    p->resetTextColor();
    // True for the panels on the winning side: the banker's if the banker won, both others if not.
    const bool coloured = (index == 0) == m_bankerWon;
    if (p->getInfoBox()) GraySprite::setGray(p->getInfoBox(), coloured ? 0 : 1);
    // View 0 is the own seat. Its board index is remembered because onEnter makes that panel
    // pulse.
    if (view == 0) {
      p->setSelfIdentify();
      m_ownPanel = index;
    }
    zge::Sprite* board = m_boards[index];
    if (board) {
      const zge::Size s = board->getContentSize();
      p->setPosition(zge::Vec2(s.width * 0.25f, s.height * 0.55f));
      board->addChild(p, 1);
    }
    const bool winner = index == 0 ? m_bankerWon : !m_bankerWon;
    // The default spot for the amount; the two winning opponent boards need their own offsets.
    zge::Vec2 where(250, 90);
    if (index == 1 && !m_bankerWon) where = zge::Vec2(250, 65);
    if (index == 2 && !m_bankerWon) where = zge::Vec2(225, 95);
    m_amounts[index] = amountOn(board, amount, winner, where, index);
  }
  // Has to follow the loop that creates the boards, as the badges become their children.
  setCallBetTimes(data->m_iMultiple, m_bankerWon);
  buildBanner(data->m_iLastTurnWinner == -1 || !m_bankerWon, data->m_ByteResultLevel);
}

// Hangs the multiple's badge on winning boards only: one if the banker won, two if the opponents
// did. A multiple of 1 changes nothing and gets no badge.
void GameJieSuan::setCallBetTimes(int multiple, bool bankerWon) {
  if (multiple == 1) return;
  for (int i = 0; i < 3; ++i) {
    const bool winner = i == 0 ? bankerWon : !bankerWon;
    if (!winner || !m_boards[i]) continue;
    m_badges[i] = picture(badgeName(multiple).c_str());
    if (!m_badges[i]) continue;
    const zge::Size s = m_boards[i]->getContentSize();
    m_badges[i]->setPosition(zge::Vec2(s.width * 0.85f, s.height * 0.8f));
    m_boards[i]->addChild(m_badges[i], 3);
  }
}

// Builds the picture group in the middle of the screen. For a loss the level picks a numbered
// title; for a win, levels 3 and 2 have titles of their own and all other levels share the default
// pair.
void GameJieSuan::buildBanner(bool lost, int level) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_banner = zge::Node::create();
  if (!m_banner) return;
  m_banner->setPosition(zge::Vec2(win.width / 2, win.height / 2));
  addChild(m_banner, 2);
  m_light = picture("gea_light.png");
  m_goldBg = picture("gea_goldBG.png");
  m_circle = picture("gea_circle_light.png");
  m_ribbon = picture(lost ? "gea_lose_ribbon.png" : "gea_win_ribbon.png");
  m_face = picture(lost ? "gea_cry0.png" : "gea_smile.png");
  const char* title = "gea_win_guo.png";
  const char* subtitle = "gea_win_zhuang.png";
  if (level == 3) title = "gea_win_da.png", subtitle = "gea_win_guang.png";
  if (level == 2) title = "gea_win_xiao.png", subtitle = "gea_win_guang.png";
  // The string made by loseTitleName lives until the end of this statement, so its c_str() remains
  // valid during the call to picture.
  m_title = picture(lost ? loseTitleName(level).c_str() : title);
  m_subtitle = picture(lost ? "gea_lose_ji.png" : subtitle);
  if (lost) m_line = picture("gea_lose_blackline.png");
  // The children share one z order, so this list is also the drawing order, from the light at the
  // back to the subtitle in front. Pieces that are null are skipped, such as the line in a win.
  for (zge::Sprite* s : {m_light, m_goldBg, m_circle, m_ribbon, m_line, m_face, m_title, m_subtitle})
    if (s) m_banner->addChild(s);
  // A loss keeps the three light effects hidden and unanimated.
  if (lost) {
    if (m_light) m_light->setVisible(false);
    if (m_goldBg) m_goldBg->setVisible(false);
    if (m_circle) m_circle->setVisible(false);
    return;
  }
  // Begins at one end of the swing between -30 and 30 degrees that onEnter starts.
  if (m_face) m_face->setRotation(30);
  if (m_light) m_light->runAction(zge::RepeatForever::create(zge::RotateBy::create(1.0f, 90)));
  if (m_circle) {
    m_circle->setVisible(false);
    zge::Sprite* circle = m_circle;
    // Each pulse ends enlarged and transparent, so scale and opacity must be restored or later
    // rounds would show nothing. The action runs on the circle itself, so the captured pointer is
    // valid whenever this is called.
    auto reset = zge::CallFunc::create([circle] {
      circle->setScale(1.0f);
      circle->setOpacity(255);
    });
    // The pulse waits 3.5 s and then repeats every half second. A counted Repeat has an end and so
    // can stand inside a Sequence; 2^30 rounds of 0.5 s come to about 17 years.
    m_circle->runAction(zge::Sequence::create(
        zge::DelayTime::create(3.5f), zge::Show::create(),
        zge::Repeat::create(zge::Sequence::create(zge::Spawn::create(zge::ScaleTo::create(0.5f, 1.35f),
                                                                     zge::FadeOut::create(0.5f)),
                                                  reset),
                            1u << 30)));
  }
}

void GameJieSuan::onEnter() {
  zge::Layer::onEnter();
  setKeypadEnabled(true);
  if (zge::TouchDispatcher* td = zge::Director::getInstance()->getTouchDispatcher())
    td->addTargetedDelegate(this, -1, true);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  if (m_face)
    m_face->runAction(zge::RepeatForever::create(
        zge::Sequence::create(zge::RotateTo::create(0.75f, -30), zge::RotateTo::create(0.75f, 30))));
  // The own panel pulses once: after 0.5 s a sound plays, and the panel grows from the 0.8 set in
  // setData to 1.2 and settles at 0.9.
  if (TRQUserInfoFromSprite* own = m_panels[m_ownPanel])
    own->runAction(zge::Sequence::create(zge::DelayTime::create(0.5f),
                                         zge::CallFunc::create([] { TRQsound::playSound("sound_jiaofenqipao"); }),
                                         zge::ScaleTo::create(0.35f, 1.2f), zge::ScaleTo::create(0.15f, 0.9f)));
  // These corners go with the anchors in setData, index by index. Changing one table without the
  // other would slide a board off the screen.
  const zge::Vec2 won[3] = {{0, win.height}, {win.width, win.height}, {win.width, 0}};
  const zge::Vec2 lost[3] = {{win.width, 0}, {0, win.height}, {0, 0}};
  for (int i = 0; i < 3; ++i)
    if (m_boards[i]) m_boards[i]->runAction(zge::MoveTo::create(0.3f, m_bankerWon ? won[i] : lost[i]));
  if (m_bottom) m_bottom->runAction(zge::MoveTo::create(0.3f, zge::Vec2(0, 0)));
  schedule(schedule_selector(GameJieSuan::tick), kTickSeconds);
}

// Undoes what onEnter registered, before the base class leaves. ccTouchEnded may already have
// removed the touch delegate and switched the keypad off.
void GameJieSuan::onExit() {
  setKeypadEnabled(false);
  if (zge::TouchDispatcher* td = zge::Director::getInstance()->getTouchDispatcher()) td->removeDelegate(this);
  zge::Layer::onExit();
}

// Drives the countdown. Zero is displayed for one whole tick, as leaving is decided at the start
// of the next.
void GameJieSuan::tick(float) {
  if (m_counter < 1) {
    if (g_GlobalUnits.m_nReturnCode == 6) g_GlobalUnits.m_nReturnCode = 0;
    goToLobby();
    return;
  }
  // The label becomes visible and is then set to 19 within this same call, so 20 is never seen.
  if (m_counter == 20) {
    if (m_hint) m_hint->setVisible(true);
    if (m_counterLabel) m_counterLabel->setVisible(true);
  }
  --m_counter;
  if (!m_counterLabel) return;
  m_counterLabel->setString(std::to_string(m_counter));
  // The fade of the previous tick left the label transparent, so it is made opaque again before
  // the new number shows.
  m_counterLabel->setOpacity(255);
  if (m_counter > 9) return;
  // Only the last numbers are coloured and animated: 9 to 5 in yellow, 4 to 0 in red.
  m_counterLabel->setColor(m_counter >= 5 ? zge::Color3B(255, 240, 20) : zge::Color3B(255, 50, 10));
  m_counterLabel->stopAllActions();
  // Undoes the growth to 1.3 from the previous tick; otherwise the number would stay enlarged.
  m_counterLabel->setScale(1.0f);
  m_counterLabel->runAction(zge::Sequence::create(
      zge::DelayTime::create(0.8f), zge::Spawn::create(zge::ScaleTo::create(0.15f, 1.3f), zge::FadeOut::create(0.15f))));
}

void GameJieSuan::stopCountdown() { unschedule(schedule_selector(GameJieSuan::tick)); }

// Claims each touch wherever it lands, so ccTouchEnded follows for the whole screen.
bool GameJieSuan::ccTouchBegan(zge::Touch*, zge::Event*) { return true; }

void GameJieSuan::ccTouchEnded(zge::Touch*, zge::Event*) {
  // Touches have no effect until the counter is at 19, which is the moment the hint appears.
  if (m_counter > 19 || m_leaving) return;
  setKeypadEnabled(false);
  // Removed before playOn, so a second tap can't start another exit while a prompt or a scene
  // change is under way.
  if (zge::TouchDispatcher* td = zge::Director::getInstance()->getTouchDispatcher()) td->removeDelegate(this);
  playOn();
}

// Chooses where a tap leads. Return codes 6 and 7 go to the lobby; otherwise the lucky draw is
// offered first, and the next hand starts only if no prompt was put up.
void GameJieSuan::playOn() {
  stopCountdown();
  const int code = g_GlobalUnits.m_nReturnCode;
  if (code == 6 || code == 7) {
    m_leaving = true;
    m_exit = Exit::Lobby;
    TRQsound::SceneCutMusic();
    zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LobbyScene));
    closeAndReset();
    return;
  }
  // When a prompt is up, its callback carries on from here, so nothing more may happen now.
  if (!offerLuckDraw()) continueGame();
}

// Returns true only if the prompt is really on the screen. That takes the feature bit, enough
// hands for the player's level, an SDK name other than "0" and a dialog the registry could build.
bool GameJieSuan::offerLuckDraw() {
  if (!(static_cast<uint32_t>(g_GlobalUnits.m_nFeatureWord) & FEATURE_ROUNDS_DRAW)) return false;
  const long user = signedInUserId();
  const std::string handsKey = localConfigKey(user, kHandsSlot);
  const int hands = readLocalConfigInt(handsKey, 0);
  const tagGlobalUserData* me = g_GlobalUnits.getGolbalUserData();
  MsgDispatch* d = dispatch();
  const int level = d && me ? d->getLevelbyScore(me->lGold) : 0;
  const int needed = drawRoundsForLevel(g_GlobalUnits.m_nDrawRounds, level);
  // Moves the stamp that updateHandCount compares with. If midnight passed while the screen was
  // up, the next hand that day adds to the count instead of resetting it.
  writeLocalConfigInt64(localConfigKey(user, kLastHandSlot), zge::Clock::now());
  if (hands < needed || sSDKName == "0") return false;
  char text[128];
  std::snprintf(text, sizeof text, "已经完成%d局游戏，可以去抽奖啦！", needed);
  DialogArgs args;
  args.text1 = text;
  // The prompt is this layer's child, so the layer outlives every answer.
  args.callback = [this](int go) {
    if (go)
      luckDrawOK(nullptr);
    else
      luckDrawCancel(nullptr);
  };
  zge::Node* dialog = DialogRegistry::create(kDrawDialog, args);
  if (!dialog) return false;
  addChild(dialog, kDrawPromptZ);
  // Paid only once the dialog exists, so a failed prompt costs nothing. With 12 hands and 10
  // needed, 2 remain for the next draw.
  writeLocalConfigInt(handsKey, hands - needed);
  ZV_Music::playEffect("effect_keyichoujiang.mp3", false);
  m_exit = Exit::DrawPrompt;
  return true;
}

// Goes to the lobby as goToLobby does, but leaves Exit::LuckDraw in m_exit to tell the two apart.
void GameJieSuan::luckDrawOK(zge::Ref* item) {
  // The prompt's callback passes null, for which the cast gives null too; only a real menu item
  // gets disabled.
  if (auto* mi = dynamic_cast<zge::MenuItem*>(item)) mi->setEnabled(false);
  if (m_leaving) return;
  m_leaving = true;
  stopCountdown();
  m_exit = Exit::LuckDraw;
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LobbyScene));
  closeAndReset();
}

void GameJieSuan::luckDrawCancel(zge::Ref* item) {
  if (auto* mi = dynamic_cast<zge::MenuItem*>(item)) mi->setEnabled(false);
  continueGame();
}

void GameJieSuan::onContinueGame(zge::Ref*) {
  // Stopped first, or the countdown could run out and lead to the lobby while the next hand is
  // being entered.
  stopCountdown();
  continueGame();
}

// Asks SceneControl for the next hand and acts on its answer. m_leaving is set only if the table
// is coming, so after the other answers the back button still works.
void GameJieSuan::continueGame() {
  if (m_leaving) {
    zge::log("result screen: already leaving, continue ignored");
    return;
  }
  switch (SceneControl::enterFromResult()) {
    case SceneControl::ResultEntry::Entered:
    // An entry already under way counts as success, because the table will come without a second
    // request.
    case SceneControl::ResultEntry::AlreadyPending:
      m_leaving = true;
      m_exit = Exit::NextHand;
      ++m_continues;
      break;
    case SceneControl::ResultEntry::ConnectionDown: {
      // m_exit serves as the mark that the prompt is shown, so repeated attempts don't pile up
      // boxes.
      if (m_exit == Exit::ConnectionLost) break;  // the prompt is up already
      m_exit = Exit::ConnectionLost;
      const zge::Size win = zge::Director::getInstance()->getWinSize();
      if (PromptBox* box = PromptBox::PromptBoxWith(zge::Vec2(win.width / 2, win.height / 2), kConnectionLostPrompt))
        addChild(box, kPromptZ);
      break;
    }
    case SceneControl::ResultEntry::NotBuilt:
      zge::log("result screen: no table scene, staying");
      break;
  }
}

// The common way to the lobby for the back button, the back key and the expired countdown.
// m_leaving makes a second call harmless, for instance a key press just after a tap on the button.
void GameJieSuan::goToLobby() {
  if (m_leaving) return;
  m_leaving = true;
  stopCountdown();
  m_exit = Exit::Lobby;
  closeAndReset();
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LobbyScene));
}

void GameJieSuan::onBack(zge::Ref*) { goToLobby(); }

void GameJieSuan::keyBackClicked() {
  setKeypadEnabled(false);
  goToLobby();
}

// Leaves for the login screen in two steps. The connection is closed and the account hook is run
// if one is installed; the scene itself changes after a delay. m_leaving is set at the start, so
// no other exit can replace the scene in between.
void GameJieSuan::onReturnToLogin(zge::Ref*) {
  if (m_leaving) return;
  m_leaving = true;
  stopCountdown();
  m_exit = Exit::Login;
  closeAndReset();
  if (tableLayerSlots().changeAccount) tableLayerSlots().changeAccount();
  // loginLater runs on this layer's own scheduler, so the layer has to stay on the scene until the
  // delay is over.
  scheduleOnce(schedule_selector(GameJieSuan::loginLater), SceneView::kReturnToLoginDelay);
}

void GameJieSuan::loginLater(float) {
  zge::log("returnToLoginLayer");
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LoginScene));
  if (sSDKName == "baidu") zjava::JavaPart::get()->showFuChuang();
}
