/*
 * Takes the table's framework messages from the event hub, checks their bytes and shows the
 * result. A notice passes through readNotice to the owner's tip and, for broadcast types, to the
 * sliding banner; a task record is parsed by FrameTask and handed to the owner. Expressions take a
 * separate path: ExpressionDeal turns a server chair into a screen slot, and showExpression plays
 * the frames and a sound there. The registration made at the end of initWithOwner lasts until the
 * destructor.
 */
#include "table/GameGFMessageDeal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/UtfConvert.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "table/FrameTask.h"
#include "table/SceneView.h"
#include "table/TRQsound.h"
#include "zv_myclass/WidgetText.h"
#include "zv_net/RoomFrame.h"

namespace {
const char kFont[] = "HelveticaNeue-Bold";

// One expression's three animation frames and the word that goes into its sound file name.
// Expression numbers start at 1, so number n is entry n - 1.
struct Expression {
  const char* frames[3];
  const char* word;
};
const Expression kExpressions[6] = {
    {{"bq_ganga1.png", "bq_ganga2.png", "bq_ganga3.png"}, "xia"},
    {{"bq_shengqi1.png", "bq_shengqi2.png", "bq_shengqi3.png"}, "shengqi"},
    {{"bq_biaoyang1.png", "bq_biaoyang2.png", "bq_biaoyang3.png"}, "zan"},
    {{"bq_kaixin1.png", "bq_kaixin2.png", "bq_kaixin3.png"}, "mi"},
    {{"bq_cuimian1.png", "bq_cuimian2.png", "bq_cuimian3.png"}, "kun"},
    {{"bq_shangxin1.png", "bq_shangxin2.png", "bq_shangxin3.png"}, "ku"},
};

// Joins single bytes, so neither alignment nor the host's byte order matters: 0x2C, 0x01 gives
// 300.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Falls back to chair 0 when the actor, the room or the own user item is missing.
uint16_t ownServerChair() {
  Actor* actor = EntityMgr::instance()->createActor();
  RoomFrame* room = actor ? actor->getRoomFrame() : nullptr;
  IUserItem* me = room ? room->getMeUserItem() : nullptr;
  return me ? me->getChairID() : 0;
}
}  // namespace

GameGFMessageDeal* GameGFMessageDeal::create(FrameTask* owner) {
  auto* deal = new (std::nothrow) GameGFMessageDeal();
  if (deal && deal->initWithOwner(owner)) {
    deal->autorelease();
    return deal;
  }
  delete deal;
  return nullptr;
}

GameGFMessageDeal::~GameGFMessageDeal() {
  // Must name the same event, object and handler as the regist call. The hub would otherwise go on
  // holding a destroyed object.
  GBEvent::instance()->unregist(GBEVENT_FRAME_MESSAGE, this, GBEVENT_ARG_HANDLER(GameGFMessageDeal::onGameGFMessage));
}

bool GameGFMessageDeal::initWithOwner(FrameTask* owner) {
  if (!zge::Layer::init()) return false;
  m_owner = owner;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_banner = zge::Sprite::createWithSpriteFrameName("guangbo_back.png");
  if (!m_banner) return false;
  m_banner->setAnchorPoint(zge::Vec2(0.5f, 0));
  // With its anchor at the bottom middle, the banner rests just above the top edge, out of sight.
  m_banner->setPosition(win.width / 2, win.height);
  addChild(m_banner, kBannerZ);
  m_label = zge::LabelTTF::create("", kFont, 25);
  if (!m_label) return false;
  m_label->setColor(zge::Color3B(255, 255, 0));
  const zge::Size b = m_banner->getContentSize();
  m_label->setPosition(b.width / 2, b.height / 2);
  m_banner->addChild(m_label, 0, kLabelTag);

  const zge::Vec2 at[3] = {{win.width * 0.8f, win.height * 0.75f},  // slot 0: the right seat
                           {win.width * 0.65f, win.height * 0.5f},  // slot 1: the own seat
                           {win.width * 0.2f, win.height * 0.75f}};  // slot 2: the left seat
  for (int slot = 0; slot < 3; ++slot) {
    zge::Sprite* face = zge::Sprite::createWithSpriteFrameName(kExpressions[0].frames[0]);
    if (!face) return false;
    face->setPosition(at[slot]);
    face->setVisible(false);
    if (slot != 1) face->setScale(0.75f);
    if (zge::ParticleSystemQuad* glow = zge::ParticleSystemQuad::create("beiguang.plist")) {
      const zge::Size s = face->getContentSize();
      glow->setPosition(s.width / 2, s.height / 2);
      // As a child behind the face, the glow moves, scales and hides together with it.
      face->addChild(glow, -1);
    }
    addChild(face, kBannerZ);
    m_faces[slot] = face;
  }
  // Registered last, because a message may use the banner and its label as soon as it arrives.
  GBEvent::instance()->regist(GBEVENT_FRAME_MESSAGE, this, GBEVENT_ARG_HANDLER(GameGFMessageDeal::onGameGFMessage));
  return true;
}

std::optional<TableNoticeMessage> GameGFMessageDeal::readNotice(const uint8_t* body, size_t size) {
  // The header takes 4 bytes and the text must have at least one.
  if (!body || size < 5) {
    zge::log("game notice refused: %u bytes", static_cast<unsigned>(size));
    return std::nullopt;
  }
  const size_t length = le16(body + 2);
  // The declared length has to account for the whole body: a text of 10 needs exactly 14 bytes.
  // This keeps the read below inside the body.
  if (size != length + 4) {
    zge::log("game notice refused: %u bytes for a text of %u", static_cast<unsigned>(size),
             static_cast<unsigned>(length));
    return std::nullopt;
  }
  TableNoticeMessage m;
  m.type = le16(body);
  const std::string gb(reinterpret_cast<const char*>(body + 4), length);
  // Converted before cutting, because a two-byte GB character can take three bytes in UTF-8 and
  // the limit counts UTF-8 bytes.
  m.text = widgettext::utf8Prefix(widgettext::gbToUtf8(gb), kMaxText);
  return m;
}

void GameGFMessageDeal::onGameGFMessage(const GameMessageArg& arg) {
  zge::log("===========游戏框架消息==========");
  // A size beyond the argument's own buffer becomes 0, which readNotice refuses.
  const size_t size = arg.size <= sizeof arg.data ? arg.size : 0;
  if (arg.wSubCmdID == 300)
    GFMessageDeal(arg.data, size);
  else if (arg.wSubCmdID == 411)
    SubTaskDeal(arg.data, size);
}

// Each well-formed notice reaches the owner with its text as received; only broadcast types go on
// to the banner.
int GameGFMessageDeal::GFMessageDeal(const uint8_t* body, size_t size) {
  zge::log("游戏活动信息!");
  const std::optional<TableNoticeMessage> m = readNotice(body, size);
  if (!m) return 0;
  if (m_owner) m_owner->setWinTipData(m->type, m->text);
  if (isBroadcast(m->type)) {
    // The replacement works on a copy, so it affects the banner alone.
    std::string text = m->text;
    CGlobalUnits::string_replace(text, "吊丝级", "屌丝级");
    m_label->setString(text);
    showGuangbo();
  }
  return 1;
}

int GameGFMessageDeal::SubTaskDeal(const uint8_t* body, size_t size) {
  zge::log("游戏任务信息!");
  const std::optional<TableTaskRecord> record = FrameTask::readTaskRecord(body, size);
  if (!record) return 0;
  if (m_owner) m_owner->setTaskData(*record);
  return 1;
}

// Starts over from the hidden position, so a new broadcast replaces a running one and gets its
// full stay. One run takes 0.2 s in, 3 s of rest and 0.4 s out.
void GameGFMessageDeal::showGuangbo() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const float h = m_banner->getContentSize().height;
  m_banner->stopAllActions();
  m_banner->setPosition(win.width / 2, win.height);
  // On a screen 640 high a banner of 60 comes to rest at y 580, its top flush with the edge.
  m_banner->runAction(zge::Sequence::create(zge::MoveTo::create(kBannerIn, zge::Vec2(win.width / 2, win.height - h)),
                                            zge::DelayTime::create(kBannerStay),
                                            zge::CallFunc::create([this] { hideGuangbo(); })));
}

void GameGFMessageDeal::hideGuangbo() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // Cancels a showGuangbo sequence that is still running, so the two moves don't compete when this
  // is called early.
  m_banner->stopAllActions();
  m_banner->runAction(zge::MoveTo::create(kBannerOut, zge::Vec2(win.width / 2, win.height)));
}

// Rotates server chairs so that the own one lands in slot 1. With own chair 2, chairs 2, 0 and 1
// give slots 1, 2 and 0. Adding 4 keeps the unsigned subtraction from going below zero.
int GameGFMessageDeal::switchViewChairID(unsigned chair) const {
  return static_cast<int>((chair + 4u - ownServerChair() % 3u) % 3u);
}

// The record holds three u16 values: a leading one that must be 1, the sender's chair and the
// expression number. The number's range is left to showExpression.
void GameGFMessageDeal::ExpressionDeal(const uint8_t* record, size_t size) {
  if (!record || size < 6) return;
  if (le16(record) != 1) return;
  showExpression(le16(record + 4), switchViewChairID(le16(record + 2)));
}

// For example 4, 1, 2, true gives "nc_sound_bq_n_mi2.mp3". A number or variant out of range gives
// an empty string.
std::string GameGFMessageDeal::expressionSound(int number, int gender, int variant, bool jiangXi) {
  if (number < 1 || number > 6 || variant < 0 || variant > 3) return {};
  char name[64];
  std::snprintf(name, sizeof name, "%ssound_bq_%s_%s%d.mp3", jiangXi ? "nc_" : "", gender == 1 ? "n" : "v",
                kExpressions[number - 1].word, variant);
  return name;
}

void GameGFMessageDeal::showExpression(int number, int slot) {
  if (number < 1 || number > 6 || slot < 0 || slot > 2) return;
  zge::Sprite* face = m_faces[slot];
  const Expression& e = kExpressions[number - 1];
  std::vector<zge::SpriteFrame*> frames;
  for (const char* name : e.frames)
    if (zge::SpriteFrame* f = zge::SpriteFrameCache::getInstance()->frameWithFallback(name)) frames.push_back(f);
  // Missing frames are skipped one by one; with none left there is neither picture nor sound.
  if (frames.empty()) return;
  // Also drops the Hide of an earlier run, which would cut the new one short.
  face->stopAllActions();
  face->setVisible(true);
  // Four loops of three frames at 0.2 s last 2.4 s, after which Hide removes the face.
  zge::Animation* animation = zge::Animation::createWithSpriteFrames(frames, kExpressionFrameSeconds, 4);
  face->runAction(zge::Sequence::create(zge::Animate::create(animation), zge::Hide::create()));
  // Slot 1 is the own seat, 2 the left and 0 the right.
  const int gender = slot == 1 ? SceneView::m_iSelfGender
                     : slot == 2 ? SceneView::m_iLeftPlayerGender
                                 : SceneView::m_iRightPlayerGender;
  // Picks one of the variants 0 to 3 at random, the range expressionSound accepts.
  const std::string sound = expressionSound(number, gender, std::rand() % 4, TRQsound::isInJiangXi);
  zge::log("play bq sound:%s", sound.c_str());
  ZV_Music::playEffect(sound.c_str(), false);
}
