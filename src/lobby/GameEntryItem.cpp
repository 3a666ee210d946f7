/*
 * One lobby entry: a picture button, an optional badge with title and countdown, and moving
 * ornaments. The row's kind decides the pictures and what a click does: 0 opens the match hall
 * dialog, 1 posts a notification to continue a game, 2 opens the recreation hall dialog. setData
 * can be called again with a new row and reuses the nodes it made. The ornaments have a shorter
 * life: they are built on entering the stage and removed on leaving it.
 */
#include "lobby/GameEntryItem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/KvlLog.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"

// Keys under which itemClickCallBack asks DialogRegistry for its dialogs.
const char* const GameEntryItem::kMatchHall = "BiSaiChangDialog";
const char* const GameEntryItem::kRecreationHall = "RecreationHallDialog";

namespace {
zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

// Builds a frame animation; it lasts the number of names times delay, so three names at 0.1 give
// 0.3 s.
zge::Animate* frames(const std::vector<const char*>& names, float delay) {
  std::vector<zge::SpriteFrame*> list;
  for (const char* n : names) list.push_back(spriteFrame(n));
  return zge::Animate::create(zge::Animation::createWithSpriteFrames(list, delay));
}

struct Badge {
  const char *plate, *tip, *text;
  zge::Color3B colour;
};
// Ordered by badge number: badge 1 is the first row, 3 the last. setData checks the range before
// it indexes with badge - 1.
const Badge kBadges[] = {{"entry_img_titlebg_red.png", "entry_tip_img_red.png", "新", {255, 218, 51}},
                         {"entry_img_titlebg_orange.png", "entry_tip_img_orange.png", "热", {87, 1, 3}},
                         {"entry_img_titlebg_yellow.png", "entry_tip_img_yellow.png", "奖", {151, 45, 8}}};
}  // namespace

// The item is autoreleased, so the caller must add it to a parent or retain it. If init fails it
// is deleted at once and null is returned.
GameEntryItem* GameEntryItem::create(const GameEntryItemData& row) {
  auto* t = new GameEntryItem();
  if (t->init(row)) {
    t->autorelease();
    return t;
  }
  delete t;
  return nullptr;
}

bool GameEntryItem::init(const GameEntryItemData& row) {
  if (!zge::Layer::init()) return false;
  setData(row);
  // setData returns early when the button picture cannot be made; that is what makes create fail.
  return m_button != nullptr;
}

// Takes now as a parameter and touches no member, so the text depends on the row, the given time
// and the local time zone.
std::string GameEntryItem::countdownText(const GameEntryItemData& row, std::time_t now) {
  std::tm target{};
  // Starting from the local form of now fills the fields the row does not carry, such as tm_isdst.
  // The lines below overwrite date and time; tm counts years from 1900 and months from 0.
  localtime_r(&now, &target);
  target.tm_year = row.year - 1900;
  target.tm_mon = row.month - 1;
  target.tm_mday = row.day;
  target.tm_hour = row.hour;
  target.tm_min = row.minute;
  target.tm_sec = row.second;
  const std::time_t when = std::mktime(&target);
  // A date that mktime rejects and a moment already past both end as 00:00:00.
  long long remaining = when == static_cast<std::time_t>(-1) ? 0 : static_cast<long long>(when - now);
  if (remaining < 0) remaining = 0;
  std::string text = "点击进入\n倒计时：";
  char part[64];
  // The day part appears from one full day on. 93784 s is 1 day, 2 h, 3 min and 4 s, shown as
  // 1:02:03:04; 7384 s is shown as 02:03:04.
  const long long days = remaining / 86400;
  if (days >= 1) {
    std::snprintf(part, sizeof part, "%lld:", days);
    text += part;
  }
  std::snprintf(part, sizeof part, "%02lld:%02lld:%02lld", remaining % 86400 / 3600, remaining % 3600 / 60,
                remaining % 60);
  return text + part;
}

void GameEntryItem::setData(const GameEntryItemData& row) {
  m_row = row;
  // Stops the tick of the previous row first; a row without a badge must not keep counting, and
  // the badge branch starts it again.
  unschedule(schedule_selector(GameEntryItem::updateTime));
  if (!m_button) {
    m_button = ImageButton::create("entry_btn_xiuxianting.png", "entry_btn_xiuxianting.png", this,
                                   menu_selector(GameEntryItem::itemClickCallBack));
    if (!m_button) return;
    const zge::Size s = m_button->getContentSize();
    m_button->setPosition({s.width / 2 + 60, s.height / 2 + 30});
    addChild(m_button, 1);
  }
  static const char* const kButtons[] = {"entry_btn_bisaichang.png", "entry_btn_yuleshi.png",
                                         "entry_btn_xiuxianting.png"};
  // An unknown kind keeps the present picture, which on a new button is the one for kind 2.
  if (row.kind >= 0 && row.kind <= 2) m_button->setDisplayFrame(kButtons[row.kind], kButtons[row.kind]);
  m_button->getNormalImage()->setName(row.kind == 1 ? "entry-quick-start" : row.kind == 2 ? "entry-leisure-hall" : "entry-match-hall");
  // Kind 2 is hidden when sSDKName is "0"; decorate applies the same test to the ornaments, so
  // keep the two in step.
  m_button->setVisible(!(row.kind == 2 && sSDKName == "0"));
  if (row.badge >= 1 && row.badge <= 3) {
    const Badge& b = kBadges[row.badge - 1];
    // m_tip stands for four nodes made together: tip, tip label, plate and title. Once it is set,
    // the others can be used without a check.
    if (!m_tip) {
      m_tip = frameSprite(b.tip);
      m_tip->setPosition({60, 10});
      addChild(m_tip, 2);
      m_tipLabel = zge::LabelTTF::create(b.text, "Arial", 22);
      m_tipLabel->enableStroke({0, 0, 0}, 1);
      m_tipLabel->setPosition({m_tip->getContentSize().width / 2, m_tip->getContentSize().height / 2});
      m_tip->addChild(m_tipLabel);
      m_plate = frameSprite(b.plate);
      m_plate->setPosition({40, 40});
      addChild(m_plate, 2);
      m_title = zge::LabelTTF::create("", "Arial", 18);
      m_title->setPosition({m_plate->getContentSize().width / 2, m_plate->getContentSize().height / 2});
      m_plate->addChild(m_title);
    }
    // Reused nodes still show the previous row, so pictures, text and colour are all set again
    // here.
    m_plate->setDisplayFrameWithName(b.plate);
    m_tip->setDisplayFrameWithName(b.tip);
    m_tipLabel->setString(b.text);
    m_title->setColor(b.colour);
    m_title->setString(row.title ? row.title : "");
    m_plate->setVisible(true);
    m_tip->setVisible(true);
    // Has to come before updateTime, which returns at once while the label is hidden.
    if (m_countdown) m_countdown->setVisible(true);
    // Fills in the text now; the schedule's first tick is a second away.
    updateTime(0);
    schedule(schedule_selector(GameEntryItem::updateTime), 1.0f);
  } else {
    // Hidden rather than removed, so that a later row with a badge finds them again.
    if (m_plate) m_plate->setVisible(false);
    if (m_tip) m_tip->setVisible(false);
    if (m_countdown) m_countdown->setVisible(false);
  }
}

void GameEntryItem::updateTime(float) {
  if ((m_countdown && !m_countdown->isVisible()) || m_row.badge == 0) return;
  // The label is made on the first update of a row with a badge; entries that never had one go
  // without it.
  if (!m_countdown) {
    m_countdown = zge::LabelTTF::create("", "Arial", 18);
    m_countdown->setPosition({140, 5});
    m_countdown->setColor({255, 218, 51});
    addChild(m_countdown, 3);
  }
  // Worked out from the wall clock at each tick, not counted down, so a late or missed tick adds
  // no error.
  m_countdown->setString(countdownText(m_row, static_cast<std::time_t>(zge::Clock::source().wallSeconds())));
}

void GameEntryItem::itemClickCallBack(zge::Ref*) {
  // One press per 2 s: a double tap gives one quick start or one dialog.
  if (m_button->isDisabled() || isScheduled(schedule_selector(GameEntryItem::btnCanClick))) return;
  // The button is off and btnCanClick pending from here; the check above refuses a press while
  // either holds. The guard starts before the kind is looked at, so it covers all kinds.
  m_button->setEnable(false);
  scheduleOnce(schedule_selector(GameEntryItem::btnCanClick), kClickGuardSeconds);
  zge::Scene* scene = zge::Director::getInstance()->getRunningScene();
  if (m_row.kind == 1) {
    // Nothing is opened here; whoever observes this notification acts on it.
    zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CONTINUEGAME");
  } else if (m_row.kind == 2) {
    zge::Node* d = DialogRegistry::create(kRecreationHall);
    // With no dialog or no running scene the click has no further effect, and the button still
    // comes back when the timer fires.
    if (d && scene) scene->addChild(d, 105);
  } else if (m_row.kind == 0) {
    KvlLog::instance()->saveLog("比赛场按钮被点击！");
    zge::log("比赛场按钮被点击！");
    zge::Node* d = DialogRegistry::create(kMatchHall);
    if (d && scene) scene->addChild(d, 105);
  }
}

// Ends the click guard; scheduleOnce makes it run a single time per accepted press.
void GameEntryItem::btnCanClick(float) {
  if (m_button) m_button->setEnable(true);
}

void GameEntryItem::onEnter() {
  zge::Layer::onEnter();
  // Runs at each entry to the stage, after the base class, and uses the kind that m_row holds at
  // that moment.
  decorate();
}

void GameEntryItem::onExit() {
  unschedule(schedule_selector(GameEntryItem::updateTime));
  // Removing with cleanup also ends the endless actions on the ornaments. The pointer must become
  // null, or decorate would take the ornaments as present and build none at the next entry.
  if (m_decoration) {
    m_decoration->removeFromParentAndCleanup(true);
    m_decoration = nullptr;
  }
  zge::Layer::onExit();
}

// Lets a node float up and down forever. One way takes 1.4 to 1.8 s and covers 5 to 10 units, with
// a random first direction, so neighbours move out of step. The second move undoes the first, so
// the node does not drift away.
void GameEntryItem::piaoFu(zge::Node* node) {
  (void)lrand48();
  const float sign = lrand48() % 2 ? -1.0f : 1.0f;
  const float seconds = static_cast<float>(lrand48() % 5 + 14) / 10;
  const float distance = static_cast<float>(lrand48() % 6 + 5) * sign;
  node->runAction(zge::RepeatForever::create(zge::Sequence::create(zge::MoveBy::create(seconds, {0, distance}),
                                                                   zge::MoveBy::create(seconds, {0, -distance}))));
}

void GameEntryItem::decorate() {
  // One set per stay on the stage; onExit clears the pointer.
  if (m_decoration) return;
  // Parent of all ornaments: their positions are relative to it, and hiding or removing it takes
  // them all along.
  m_decoration = zge::Node::create();
  m_decoration->setPosition({145, 110});
  addChild(m_decoration, 2);
  // Adds one picture and returns it, so that callers can attach actions. The card back is scaled
  // to a width of 30: a picture 120 wide gets a scale of 0.25.
  auto put = [&](const char* frame, float x, float y) {
    zge::Sprite* s = frameSprite(frame);
    // The card back is a task card's whole picture; the tiles scatter small copies of it.
    if (std::strcmp(frame, "taa_img_kb.png") == 0 && s->getContentSize().width > 0)
      s->setScale(30 / s->getContentSize().width);
    s->setPosition({x, y});
    m_decoration->addChild(s);
    return s;
  };
  if (m_row.kind == 0) {
    if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("guwen.plist")) m_decoration->addChild(p);
    // Makes a new action at each call, because a running action belongs to one node and cannot be
    // shared. Turn and lift go out in 0.3 s and back in 0.3 s, ending where they began.
    auto swing = [] {
      return zge::RepeatForever::create(zge::Sequence::create(
          zge::Spawn::create(zge::RotateBy::create(0.3f, 20), zge::MoveBy::create(0.3f, {0, 3})),
          zge::Spawn::create(zge::RotateBy::create(0.3f, -20), zge::MoveBy::create(0.3f, {0, -3}))));
    };
    put("entry_img_gubang.png", -25, -5)->runAction(swing());
    zge::Sprite* second = put("entry_img_gubang.png", 25, -5);
    second->setFlipX(true);
    // Starts 0.3 s late, half of the 0.6 s swing, so the two sprites move in opposite directions.
    // An endless action has no duration to fit into a Sequence, so a callback starts it. The
    // callback runs after decorate has returned and therefore holds its own copy of swing.
    second->runAction(zge::Sequence::create(zge::DelayTime::create(0.3f),
                                            zge::CallFuncN::create([swing](zge::Node* n) { n->runAction(swing()); })));
    put("entry_img_zuojian.png", -55, 25);
    put("entry_img_youjian.png", 55, 25);
    put("dialog_title_bisaichang.png", 0, 60);
    put("entry_font_gzbsnjp.png", 0, 35);
  } else if (m_row.kind == 1) {
    put("entry_img_yls_hezi.png", 0, 0);
    // The first goes to x 65, the second, mirrored, to x -65.
    for (int i = 0; i < 2; ++i) {
      zge::Sprite* speaker = put("entry_img_yls_lb1.png", i ? -65.0f : 65.0f, 90);
      speaker->setFlipX(i == 1);
      // After 5 s of rest, three frames of 0.1 s play alongside a nudge of 0.15 s out and 0.15 s
      // back. Both take 0.3 s, so they end together before the callback adds the particles.
      speaker->runAction(zge::RepeatForever::create(zge::Sequence::create(
          zge::DelayTime::create(5.0f),
          zge::Spawn::create(frames({"entry_img_yls_lb1.png", "entry_img_yls_lb2.png", "entry_img_yls_lb1.png"}, 0.1f),
                             zge::Sequence::create(zge::MoveBy::create(0.15f, {10, 0}), zge::MoveBy::create(0.15f, {-10, 0}))),
          zge::CallFuncN::create([](zge::Node* n) {
            // Tag 123 finds the particles of the previous round. Without this removal another
            // system would pile up on the sprite about every 5.3 s.
            if (zge::Node* old = n->getChildByTag(123)) old->removeFromParentAndCleanup(true);
            if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("yinbo.plist")) {
              p->setPosition({0, 90});
              n->addChild(p, 1, 123);
            }
          }))));
    }
    const char* floaters[] = {"entry_img_yls_lanxing.png", "entry_img_yls_lvxing.png", "entry_img_yls_fsxing.png",
                              "entry_img_yls_huangxing.png", "entry_img_yls_hyrin.png", "entry_img_yls_xiaoxin.png"};
    // Six sprites spaced 36 apart, from x -90 to 90; odd ones sit at y 60, even ones at y -50.
    for (int i = 0; i < 6; ++i) piaoFu(put(floaters[i], -90.0f + 36 * i, i % 2 ? 60.0f : -50.0f));
    if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("xshanguang.plist")) m_decoration->addChild(p);
    zge::Sprite* face = put("entry_img_yls_xiao_1.png", 0, 20);
    face->runAction(zge::RepeatForever::create(frames({"entry_img_yls_xiao_1.png", "entry_img_yls_xiao_2.png"}, 0.3f)));
    put("entry_font_yls_gyb.png", 0, -70);
    put("entry_font_yls_qqssddp.png", 0, -95);
    put("taa_img_kb.png", 70, -40);
  } else if (m_row.kind == 2) {
    // Card backs at x -70, 0 and 70, each with its own random float.
    for (int i = 0; i < 3; ++i) piaoFu(put("taa_img_kb.png", -70.0f + 70 * i, 90));
    put("dialog_title_xiuxianting.png", 0, 60);
    put("entry_fong_xxt_sssqcgj.png", 0, -95);
    zge::Sprite* machine = put("entry_img_xxt_sbbj.png", 0, -10);
    // Hides what was added so far and leaves before the moving parts are made. m_decoration stays
    // set, so onExit still removes it.
    if (sSDKName == "0") {
      m_decoration->setVisible(false);
      return;
    }
    // The list starts and ends with the same frame, so at the repeat that frame stays for 0.2 s.
    zge::Sprite* reels = put("entry_img_xxt_sb1.png", 0, -10);
    reels->runAction(zge::RepeatForever::create(frames({"entry_img_xxt_sb1.png", "entry_img_xxt_sb2.png",
                                                        "entry_img_xxt_sb1.png", "entry_img_xxt_sb2.png",
                                                        "entry_img_xxt_sb1.png"},
                                                       0.1f)));
    // The machine is centred at x 0, so half its width plus 10 places the lever just beyond its
    // right edge.
    zge::Sprite* lever = put("entry_img_xxt_yaogan.png", machine->getContentSize().width / 2 + 10, 10);
    // Down 60, flip, up 60, then 2 s of rest. There is one flip per round, at the bottom, so the
    // mirrored look lasts from one low point to the next.
    lever->runAction(zge::RepeatForever::create(zge::Sequence::create(
        zge::MoveBy::create(0.2f, {0, -60}), zge::CallFuncN::create([](zge::Node* n) {
          if (auto* s = dynamic_cast<zge::Sprite*>(n)) s->setFlipX(!s->isFlipX());
        }),
        zge::MoveBy::create(0.2f, {0, 60}), zge::DelayTime::create(2.0f))));
    for (int i = 0; i < 2; ++i) {
      zge::Sprite* lamp = put("entry_img_xxt_deng1.png", i ? 60.0f : -60.0f, 30);
      // Drawn once per lamp, 0.1 to 0.8 s, and kept for all its rounds. With 0.6 s of frames a
      // round lasts 0.7 to 1.4 s, so the two lamps usually blink out of step.
      const float wait = static_cast<float>(lrand48() % 8 + 1) / 10;
      lamp->runAction(zge::RepeatForever::create(zge::Sequence::create(
          zge::DelayTime::create(wait),
          frames({"entry_img_xxt_deng1.png", "entry_img_xxt_deng2.png", "entry_img_xxt_deng1.png"}, 0.2f))));
    }
  }
}
