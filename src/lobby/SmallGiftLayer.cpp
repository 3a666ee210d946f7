/*
 * Shows a small gift pack from a web reply and opens an offer dialog when it is tapped. On
 * creation the layer takes the cached reply if an earlier one was usable, and otherwise downloads
 * it; either way setData parses it and showPack builds or hides the pictures. A tap downloads the
 * reply again, and clickCallBack then decides between the dialog and removing the layer. Both
 * answers bring only the address, by which the stored reply is read, and they meet in
 * analysisData, which fills m_pack.
 */
#include "lobby/SmallGiftLayer.h"

#include <cstdio>
#include <cstring>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ReplyReader.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/Touch.h"
#include "platform/java/JavaPart.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/UIMessageBox.h"

const char* const SmallGiftLayer::kPath = "/gameyw/10gift.asp";
const char* const SmallGiftLayer::kOfferDialog = "UISoonRechageDlg";
// Shared by all layers of this type: once one of them has read a usable reply, later ones may
// start from the cached file.
bool SmallGiftLayer::s_needRequestData = true;

namespace {
zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

// A null pointer or an object of another type gives an empty text, so callers need no check of
// their own.
std::string urlOf(zge::Ref* object) {
  auto* s = dynamic_cast<zge::String*>(object);
  return s ? s->getCString() : std::string();
}

// Text longer than the field is cut to size - 1 bytes and always terminated; size must be at least
// 1.
void copyText(char* out, size_t size, const std::string& text) {
  std::snprintf(out, size, "%.*s", static_cast<int>(size - 1), text.c_str());
}
}  // namespace

std::optional<SmallGiftPack> SmallGiftPack::read(const std::string& url) {
  webreply::Reply reply = webreply::readCachedReply(url);
  if (!reply.ok()) {
    if (reply.error == webreply::ReplyError::NoFile) zge::log("读取文件失败，文件不存在");
    return std::nullopt;
  }
  return fromReply(reply.root);
}

std::optional<SmallGiftPack> SmallGiftPack::fromReply(const Json::Value& root) {
  const Json::Value* gift = webreply::objectMember(root, "10gift");
  if (!gift) {
    zge::log("10gift: no \"10gift\" object in the reply");
    return std::nullopt;
  }
  SmallGiftPack p;
  // A missing or unusable figure leaves the field at its default and counts as a failure only when
  // it is required. The upper bound given to numberMember is what makes the narrowing cast
  // lossless.
  auto num = [&](const char* key, int32_t& out, bool required) {
    std::optional<int64_t> v = webreply::numberMember(*gift, key, 0, INT32_MAX);
    if (v) out = static_cast<int32_t>(*v);
    return v.has_value() || !required;
  };
  // The figures the pack shows and sells must be there; the rest may be absent.
  if (!num("flag", p.flag, true) || !num("price", p.price, true) || !num("score", p.score, true) ||
      !num("addscore", p.addscore, true)) {
    zge::log("10gift: a figure of the pack is missing or not a number");
    return std::nullopt;
  }
  // The results are ignored on purpose of being optional: an absent figure keeps its default and
  // the pack is still accepted.
  num("nettype", p.nettype, false);
  num("feevalue", p.feevalue, false);
  num("days", p.days, false);
  p.name = webreply::textMember(*gift, "name").value_or("");
  p.tcname = webreply::textMember(*gift, "tcname").value_or("");
  p.memo = webreply::textMember(*gift, "memo").value_or("");
  p.memo1 = webreply::textMember(*gift, "memo1").value_or("");
  return p;
}

SmallGiftLayer::SmallGiftLayer() = default;
SmallGiftLayer::~SmallGiftLayer() { zge::NotificationCenter::getInstance()->removeAllObservers(this); }

SmallGiftLayer* SmallGiftLayer::create() { return zge::createAndInit<SmallGiftLayer>(); }

// The address carries the network type and the user id, with 0 as the id when nobody is signed in.
std::string SmallGiftLayer::requestUrl() {
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  char path[128];
  std::snprintf(path, sizeof path, "%s?nettype=%d&userid=%lu", kPath, zjava::JavaPart::get()->getYunYingShang(),
                static_cast<unsigned long>(user ? user->dwUserID : 0));
  return CGlobalUnits::serviceUrl(kOperatorHostKey, path);
}

bool SmallGiftLayer::init() {
  if (!zge::Layer::init()) return false;
  // Both conditions count: the flag alone would fail if the cached file had been deleted since. On
  // this path setData runs inside init, so the pack is already shown or hidden when init returns.
  if (!s_needRequestData && zge::FileUtils::getInstance()->isFileExist(cachePathForUrl(kPath))) {
    zge::String* url = zge::String::create(requestUrl());
    setData(url);
  } else {
    requestData(callfuncO_selector(SmallGiftLayer::setData));
  }
  return true;
}

void SmallGiftLayer::onExit() {
  // A reply that comes after the lobby has gone calls no one.
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  zge::Layer::onExit();
}

void SmallGiftLayer::requestData(zge::SEL_CallFuncO answer) {
  DownLoadFileManager::instance()->downLoadFile(requestUrl(), this, answer);
}

// The old pack is replaced only by a complete new one; after a failed read m_pack still holds the
// previous values.
bool SmallGiftLayer::analysisData(const std::string& url) {
  std::optional<SmallGiftPack> p = SmallGiftPack::read(url);
  if (!p) return false;
  m_pack = p;
  return true;
}

std::string SmallGiftLayer::priceText(int64_t fen) {
  if (fen < 0) return {};
  // Whole fen, not a float division: 1190 fen must read 11.9, not 11.8.
  const int64_t whole = fen / 100;
  const int64_t tenth = (fen % 100) / 10;
  // The colon stands for the decimal point: it follows '9' in ASCII, so a digit strip starting at
  // '0' draws its eleventh cell for it. 1190 gives "11:9", 50 gives "0:5" and 600 just "6". Single
  // fen are dropped, so 1195 also gives "11:9", and an amount below 10 gives an empty text.
  if (tenth >= 1) return std::to_string(whole) + ":" + std::to_string(tenth);
  if (whole > 0) return std::to_string(whole);
  return {};
}

void SmallGiftLayer::setData(zge::Ref* url) {
  if (!analysisData(urlOf(url))) {
    zge::log("SmallGiftLayer: the pack's reply is unusable; the pack stays hidden");
    return;
  }
  // Cleared only after a usable reply, so a bad one makes the next layer download again.
  s_needRequestData = false;
  showPack();
}

// Can run more than once: the sprites are created the first time only, while price, coins and
// touch are set on each call that has a pack on offer. A flag of 0 hides the layer and turns its
// touches off.
void SmallGiftLayer::showPack() {
  if (!m_pack || m_pack->flag == 0) {
    setTouchEnabled(false);
    setVisible(false);
    return;
  }
  setVisible(true);
  if (!m_packSprite) {
    m_packSprite = frameSprite("taa_img_xhb.png");
    m_packSprite->setAnchorPoint({0.5f, 0});
    m_packSprite->setScale(0.6f);
    m_packSprite->setPosition({0, 5});
    addChild(m_packSprite, 1);
    // The two moves cancel out, so the pack bobs 10 px in a two-second cycle without drifting.
    m_packSprite->runAction(zge::RepeatForever::create(zge::Sequence::create(
        zge::MoveBy::create(1.0f, {0, 10}), zge::MoveBy::create(1.0f, {0, -10}))));
    m_target = frameSprite("taa_img_sd.png");
    m_target->setAnchorPoint({0.5f, 0});
    m_target->setName("small-gift");
    addChild(m_target, 2);
    zge::ParticleSystemQuad* stars = zge::ParticleSystemQuad::create("shanshanxingguang.plist");
    if (stars) {
      stars->setPosition({0, m_target->getContentSize().height + 40});
      addChild(stars, 3);
    }
  }
  setMoney(m_pack->price);
  // Widened before adding, because two large 32-bit amounts could overflow. The sum is shown in
  // units of 10000, cut down: 60000 + 25000 gives 8.
  setCoin((static_cast<int64_t>(m_pack->score) + m_pack->addscore) / 10000);
  setTouchEnabled(true);
}

// The first call builds the node and later ones only change the digits. It comes after the pack
// sprite is made, since the height is taken from it.
void SmallGiftLayer::setMoney(int64_t priceFen) {
  const std::string text = priceText(priceFen);
  if (m_priceNode) {
    m_priceLabel->setString(text);
    return;
  }
  m_priceNode = zge::Node::create();
  m_priceLabel = zge::LabelAtlas::create(text, "rec_price_number.png", 20, 25, '0');
  m_priceLabel->setAnchorPoint({0, 0});
  m_priceNode->addChild(m_priceLabel);
  zge::Sprite* yuan = frameSprite("rec_img_yuan.png");
  yuan->setAnchorPoint({0, 0});
  yuan->setPosition({m_priceLabel->getContentSize().width + 2, 0});
  m_priceNode->addChild(yuan);
  m_priceNode->setContentSize({m_priceLabel->getContentSize().width + 34, 30});
  m_priceNode->setAnchorPoint({0.5f, 0.5f});
  // 0.6 repeats the scale given to the pack sprite, because the content size ignores scaling. A
  // picture 200 px high counts as 120, which puts the price at 60 + 55 = 115.
  const float packHeight = m_packSprite ? m_packSprite->getContentSize().height * 0.6f : 0;
  m_priceNode->setPosition({0, packHeight / 2 + 55});
  addChild(m_priceNode, 4);
}

void SmallGiftLayer::setCoin(int64_t tenThousands) {
  const std::string text = std::to_string(tenThousands < 0 ? 0 : tenThousands);
  if (m_coinNode) {
    m_coinLabel->setString(text);
    return;
  }
  m_coinNode = zge::Node::create();
  m_coinLabel = zge::LabelAtlas::create(text, "num_pochan.png", 20, 23, '0');
  m_coinLabel->setAnchorPoint({0, 0});
  m_coinNode->addChild(m_coinLabel);
  zge::Sprite* wan = frameSprite("rec_font_w.png");
  wan->setAnchorPoint({0, 0});
  // Each picture starts where the one before it ends, so the digits must be created first; one
  // digit is 20 px wide and puts this sprite at x 20.
  wan->setPosition({m_coinLabel->getContentSize().width, 0});
  m_coinNode->addChild(wan);
  zge::Sprite* jinbi = frameSprite("rec_font_jinbi.png");
  jinbi->setAnchorPoint({0, 0});
  jinbi->setPosition({wan->getPosition().x + wan->getContentSize().width, 0});
  m_coinNode->addChild(jinbi);
  m_coinNode->setContentSize({m_coinLabel->getContentSize().width + 73, 25});
  m_coinNode->setAnchorPoint({0.5f, 0});
  m_coinNode->setScale(0.6f);
  m_coinNode->setPosition({0, 10});
  addChild(m_coinNode, 4);
}

void SmallGiftLayer::registerWithTouchDispatcher() {
  // Lower numbers are asked first, so -128 lets this layer see a touch before delegates registered
  // at 0.
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, -128, true);
}

bool SmallGiftLayer::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  // m_asking lets one request run at a time; it is cleared by the reply or by a failed download.
  if (!m_target || !isVisible() || m_asking) return false;
  // Measured in the target's own space, so its anchor and position don't matter; the edges count
  // as hits.
  const zge::Vec2 p = m_target->convertToNodeSpace(touch->getLocation());
  const zge::Size s = m_target->getContentSize();
  if (p.x < 0 || p.y < 0 || p.x > s.width || p.y > s.height) return false;
  m_asking = true;
  // A failed request must not leave the pack deaf to the next tap.
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(SmallGiftLayer::onDownloadError),
                                                      kHttpDownloadError);
  LockSceneLayer::instance()->LockScene(10);
  requestData(callfuncO_selector(SmallGiftLayer::clickCallBack));
  // False even for a hit: the request has already started at touch-down and no later event of this
  // touch is needed.
  return false;
}

void SmallGiftLayer::onDownloadError(zge::Ref* url) {
  // The notification is shared by all downloads, so a failure of some other address must not end
  // this request.
  if (urlOf(url).find(kPath) == std::string::npos) return;
  m_asking = false;
  zge::NotificationCenter::getInstance()->removeObserver(this, kHttpDownloadError);
}

void SmallGiftLayer::clickCallBack(zge::Ref* url) {
  // A bought pack removes itself below.
  zge::RefPtr<SmallGiftLayer> keep(this);
  // Reset before the reply is examined, so that each early return below leaves the layer ready for
  // another tap.
  m_asking = false;
  zge::NotificationCenter::getInstance()->removeObserver(this, kHttpDownloadError);
  LockSceneLayer::instance()->UnLockScene();
  if (!analysisData(urlOf(url))) {
    zge::log("SmallGiftLayer: the pack's reply to the tap is unusable");
    return;
  }
  // The flag comes from the new reply, not from the one the layer was drawn with, so a pack that
  // has closed in the meantime is noticed here.
  if (m_pack->flag == 0) {
    if (UIMessageBox* box = UIMessageBox::create("已经充值过小礼包，无法再充。等待下一次开放吧！", "", true)) box->show();
    removeFromParentAndCleanup(true);
    return;
  }
  auto* record = new tagGetCZinfoResultObj();
  // The autorelease pool owns the record from here on, so no path below has to delete it.
  record->autorelease();
  record->valid = 1;
  record->offerValue = 1;
  record->price = m_pack->price;
  copyText(record->code, sizeof record->code, m_pack->tcname);
  copyText(record->productName, sizeof record->productName, m_pack->memo);
  copyText(record->description, sizeof record->description, m_pack->memo1);
  // The two amounts stay separate for the dialog, while the pack picture shows their sum.
  record->gold = m_pack->score;
  record->bonusGold = m_pack->addscore;
  record->coupons = 0;
  DialogArgs args;
  args.kind = 1;
  args.record = record;
  zge::Node* dialog = DialogRegistry::create(kOfferDialog, args);
  zge::Scene* scene = zge::Director::getInstance()->getRunningScene();
  // The dialog goes on the running scene and not on this small layer; without a dialog or a scene
  // the tap simply ends here.
  if (dialog && scene) scene->addChild(dialog, 105);
}
