/*
 * Runs the share window: the list of friends whose rewards can be collected, the sending of a
 * share code, and the redeeming of a friend's code. Each server call goes through request(), and
 * its answer callback receives the URL, by which it reads the stored reply. Failed downloads come
 * instead as a broadcast to downLoadError(), which filters by URL. New balances are stored in the
 * user data first; the coin flight then moves the gold bar towards them. The window owns its row
 * records and keeps a reference to each message box it still needs.
 */
#include "rewards/ShareDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/HttpUrl.h"
#include "core/KvlLog.h"
#include "core/ReplyReader.h"
#include "core/ZV_Music.h"
#include "lobby/RoomLayer.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "platform/java/JavaPart.h"
#include "rewards/CoinXiaoDianBar.h"
#include "rewards/HaveReceivedItem.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/ImageButton.h"
#include "zv_myclass/MyMenuItem.h"

// Static, so the code outlives the window that fetched it. getShareNumber() sets it; sendShare()
// puts it in the shared text and shareSuccess() reports it.
std::string ShareDialog::m_fxNumber;
bool ShareDialog::isShowed = false;

namespace {

using zge::Vec2;
using zge::Size;
using zvhttp::encodeQueryValue;
using zvhttp::urlStem;

const char kFont[] = "Arial";
// The endpoints this window calls. A URL builder added below needs its stem here too, or
// downLoadError() will ignore its failures and neither unlock the scene nor restore the controls.
const char* const kStems[] = {"getsharebyuid", "getcodebyuid", "sharesucess", "updatesharecode", "updateshare"};
constexpr float kLockSeconds = 10;

Vec2 half(const Size& s) { return Vec2(s.width / 2, s.height / 2); }

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

zge::MenuItemSprite* brightItem(const char* frame, zge::Ref* target, zge::SEL_MenuHandler handler) {
  return MyMenuItem::createMyMenuItem(frame, frame, target, handler);
}

// Callbacks and notifications carry their text as a zge::String. A null object or one of another
// type gives an empty string, so callers need no check of their own.
std::string urlOf(zge::Ref* object) {
  auto* s = dynamic_cast<zge::String*>(object);
  return s ? s->getCString() : std::string();
}

// Gives 0 when there is no user data; the URLs are then built with userid=0.
uint32_t userId() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->dwUserID : 0;
}

zge::LabelTTF* label(const std::string& text, float size, const zge::Color3B& color) {
  zge::LabelTTF* l = zge::LabelTTF::create(text, kFont, size);
  l->setColor(color);
  return l;
}

std::string service(const std::string& path) { return CGlobalUnits::serviceUrl(kOperatorHostKey, path); }

const bool kRegistered = [] {
  DialogRegistry::set(
      "ShareDialog",
      [](const DialogArgs&) -> zge::Node* {
        ShareDialog* d = ShareDialog::create();
        if (d) d->show();
        return d;
      },
      [] { return ShareDialog::isShowed; });
  return true;
}();

}  // namespace

// The observers are tied to the object's lifetime, not to its being on screen, so a share result
// can arrive while the window stands behind another. The destructor must remove them before the
// object goes.
ShareDialog::ShareDialog() {
  isShowed = true;
  RoomLayer::s_needJiuJi = false;
  auto* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(this, callfuncO_selector(ShareDialog::downLoadError), kHttpDownloadError);
  nc->addObserver(this, callfuncO_selector(ShareDialog::shareSuccess), "MSG_UI_ROOM_SHARE_SUCESS");
}

// The rows are plain owned pointers, deleted here and whenever a new list replaces them. The two
// boxes were retained when they were made, and the releases here balance that.
ShareDialog::~ShareDialog() {
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  isShowed = false;
  for (haveReceivedItemData* r : m_rows) delete r;
  if (m_shareBox) m_shareBox->release();
  if (m_successBox) m_successBox->release();
}

ShareDialog* ShareDialog::create() { return zge::createAndInit<ShareDialog>(); }

std::string ShareDialog::friendsUrl(uint32_t id) {
  return service("/gameyw/share/getsharebyuid.asp?userid=" + std::to_string(id));
}
std::string ShareDialog::codeUrl(uint32_t id) {
  return service("/gameyw/share/getcodebyuid.asp?userid=" + std::to_string(id));
}
// Both values are text from outside this class, so they are encoded; a raw '&' or '=' in them
// would otherwise break the query apart. The numeric ids elsewhere need no encoding.
std::string ShareDialog::shareDoneUrl(const std::string& mid, const std::string& code) {
  return service("/gameyw/share/sharesucess.asp?mid=" + encodeQueryValue(mid) + "&code=" + encodeQueryValue(code));
}
std::string ShareDialog::redeemUrl(uint32_t id, const std::string& code, const std::string& mid) {
  return service("/gameyw/share/updatesharecode.asp?userid=" + std::to_string(id) + "&code=" + encodeQueryValue(code) +
                 "&mid=" + encodeQueryValue(mid));
}
// The id must stay the last parameter: shareFinish() and downLoadError() read the row's id from
// everything behind the last "id=".
std::string ShareDialog::collectUrl(int sid) { return service("/gameyw/share/updateshare.asp?id=" + std::to_string(sid)); }

// Compares whole stems, not prefixes, because "updateshare" is also the beginning of
// "updatesharecode" and the two failures are handled differently.
bool ShareDialog::isOwnRequest(const std::string& url) {
  const std::string stem = urlStem(url);
  for (const char* s : kStems)
    if (stem == s) return true;
  return false;
}

// The frame comes first, since its panel gives the size that everything else is placed by. The
// friends request comes last, because its answer writes to the table and labels created here.
bool ShareDialog::init() {
  if (!zge::Layer::init()) return false;
  m_frame = TaskAndActivityDialogBase::create(TAA_SHARE);
  if (!m_frame) return false;
  m_frame->useStandardEntrance(this);
  const Size bg = m_frame->getPanel()->getContentSize();
  setContentSize(bg);

  zge::Sprite* left = frameSprite("share_img_fxlct.png");
  addChild(left);
  LayoutUtil::layoutParentLeft(left, Vec2(10, 0));

  m_coinRoot = zge::Node::create();
  // Lets the fades in coinRootNodeFade() reach the sprites below this node, which has no picture
  // of its own.
  m_coinRoot->setCascadeOpacityEnabled(true);
  m_coinRoot->setContentSize(Size(10, 10));
  m_coinRoot->setAnchorPoint({0.5f, 0.5f});
  m_coinRoot->setPosition({bg.width / 2, bg.height / 2 + 30});
  addChild(m_coinRoot);
  for (int group = 0; group < 2; ++group) {
    for (int i = 0; i < 3; ++i) {
      zge::Sprite* ray = frameSprite("task_bj.png");
      // Two sets of three rays, the first at 30, 90 and 150 degrees and the second at 0, 60 and
      // 120. They turn against each other at 60 degrees a second, the first set smaller and
      // fainter.
      ray->setRotation(group == 0 ? 30 + 60.0f * i : 60.0f * i);
      if (group == 0) {
        ray->setScale(0.8f);
        ray->setOpacity(155);
      }
      ray->runAction(zge::RepeatForever::create(zge::RotateBy::create(1, group == 0 ? 60 : -60)));
      m_coinRoot->addChild(ray);
    }
  }
  // May be null when the effect cannot be created, so each later use tests the pointer.
  m_coinParticle = zge::ParticleSystemQuad::create("taskshengjiback.plist");
  if (m_coinParticle) {
    m_coinParticle->setScale(1.2f);
    m_coinRoot->addChild(m_coinParticle);
  }
  zge::Sprite* bgIcon = frameSprite("share_img_bgicon.png");
  bgIcon->setPosition({0, -50});
  m_coinRoot->addChild(bgIcon);
  zge::Sprite* coin = frameSprite("share_big_coin.png");
  coin->setPosition({0, -5});
  m_coinRoot->addChild(coin);
  zge::Sprite* head = frameSprite("share_img_bgicon_head.png");
  head->setPosition({0, -70});
  m_coinRoot->addChild(head);

  zge::Scale9Sprite* panel = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("share_img_list_bg.png"));
  panel->setPreferredSize(Size(240, 325));
  addChild(panel);
  LayoutUtil::layoutParentRight(panel, Vec2(-10, -10));
  m_table = zge::TableView::create(this, Size(240, 300));
  m_table->setDirection(zge::ScrollViewDirection::Vertical);
  m_table->setVerticalFillOrder(zge::TableViewVerticalFillOrder::TopDown);
  m_table->setTableDelegate(this);
  m_table->setPosition({0, 12});
  panel->addChild(m_table);
  // Taken after the panel has been laid out, because the two labels are children of the window and
  // follow the panel's final edges, 14 below and 14 above.
  const zge::Rect pb = panel->getBoundingBox();
  zge::LabelTTF* under = label("好友领奖你也有", 18, {255, 255, 255});
  under->setPosition({pb.getMidX(), pb.getMinY() - 14});
  addChild(under);
  m_countLabel = label("已领奖好友（0/0）", 18, {255, 255, 255});
  m_countLabel->setPosition({pb.getMidX(), pb.getMaxY() + 14});
  addChild(m_countLabel);

  m_shareItem = brightItem("share_btn_fxghy.png", this, menu_selector(ShareDialog::shareToFriendsClickCallBack));
  m_codeItem = brightItem("share_btn_fxdjm.png", this, menu_selector(ShareDialog::shareConvertCodeClickCallBack));
  m_shareItem->setName("share-send");
  m_codeItem->setName("share-code");
  // Half of each button's own width is added, so the inner edges stay 50 from the menu's centre
  // whatever the pictures measure. A button 160 wide would have its centre at -130.
  m_shareItem->setPosition({-50 - m_shareItem->getContentSize().width / 2, 0});
  m_codeItem->setPosition({50 + m_codeItem->getContentSize().width / 2, 0});
  zge::Menu* menu = zge::Menu::create(m_shareItem, m_codeItem);
  menu->setPosition({bg.width / 2, 60});
  addChild(menu, 5);
  m_info1Label = label("", 20, {77, 189, 72});
  // Over the two buttons: what a friend's redeem pays the player, and what it pays the friend.
  m_info1Label->setPosition({bg.width / 2 - 140, 112});
  // Both info labels stay hidden until a readable friends reply supplies their text.
  m_info1Label->setVisible(false);
  addChild(m_info1Label);
  m_info2Label = label("", 20, {226, 181, 65});
  m_info2Label->setPosition({bg.width / 2 + 140, 112});
  m_info2Label->setVisible(false);
  addChild(m_info2Label);

  request(friendsUrl(userId()), callfuncO_selector(ShareDialog::getShareUserList), false);
  return true;
}

void ShareDialog::show() {
  if (!m_frame) return;
  m_frame->attachContent(this, true);
}

void ShareDialog::onEnter() {
  zge::Layer::onEnter();
  setKeypadEnabled(true);
}

void ShareDialog::onExit() {
  ZV_Music::stopAllSound();
  setKeypadEnabled(false);
  zge::Layer::onExit();
}

void ShareDialog::keyBackClicked() {
  setKeypadEnabled(false);
  if (m_frame) m_frame->dismiss();
}

// A missing frame counts as closing, so the handlers that test this do nothing once there is no
// window to act in.
bool ShareDialog::closing() const { return !m_frame || m_frame->isClosing(); }

// The scene is locked before the download starts. Callers that pass true must unlock in their
// answer callback; downLoadError() does so for a failed download. An unlocked request has to keep
// the user from sending twice in some other way, as the redeem does by disabling its controls.
void ShareDialog::request(const std::string& url, zge::SEL_CallFuncO answer, bool lock) {
  if (lock) LockSceneLayer::instance()->LockScene(kLockSeconds);
  DownLoadFileManager::instance()->downLoadFile(url, this, answer);
}

// Shows nothing while another message box is up, so repeated taps on the OK button do not stack
// the same hint.
void ShareDialog::messageBox(const std::string& text) {
  if (UIMessageBox::isShowed) return;
  if (UIMessageBox* box = UIMessageBox::create(text, "", true)) box->show();
}

// An absent value leaves that balance as it is: gold 500 with no coupons changes lGold alone. The
// refresh is posted after both are stored, so its listeners see the new pair, and not at all when
// neither value came.
void ShareDialog::setBalances(const std::optional<int32_t>& gold, const std::optional<int32_t>& coupons) {
  tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  if (!u || (!gold && !coupons)) return;
  if (gold) u->lGold = *gold;
  if (coupons) u->lCoupons = *coupons;
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_REFRESH_SCORE");
}

// ---- friends ----

void ShareDialog::getShareUserList(zge::Ref* url) {
  webreply::Reply reply = webreply::readCachedReply(urlOf(url));
  if (reply.ok()) {
    sharereply::Friends f = sharereply::readFriends(reply.root);
    if (f.counter) m_countLabel->setString("已领奖好友（" + *f.counter + "）");
    // An empty list in the reply leaves the rows as they are. Otherwise the old records are
    // deleted and copies of the new ones take their place, and reloadData() must follow so that
    // the cells are filled from these.
    if (!f.rows.empty()) {
      for (haveReceivedItemData* r : m_rows) delete r;
      m_rows.clear();
      for (const haveReceivedItemData& r : f.rows) m_rows.push_back(new haveReceivedItemData(r));
      // Filled top-down: a list shorter than the panel starts at its top.
      const float h = std::min(300.0f, 65.0f * static_cast<float>(m_rows.size()));
      // Three rows give a height of 195 and put the table at y 117, so its top is at 312. Five
      // rows would need 325, which is capped at 300 with y back at 12; the top is again 312 and
      // the rest scrolls.
      m_table->setViewSize(Size(240, h));
      m_table->setPosition({0, 12 + 300 - h});
      m_table->reloadData();
    }
    m_info1Label->setString(f.info1.value_or(""));
    m_info2Label->setString(f.info2.value_or(""));
    m_info1Label->setVisible(true);
    m_info2Label->setVisible(true);
  } else {
    zge::log("ShareDialog: the friends list is unreadable");
  }
  // Reached after an unreadable reply as well as after an empty list, so the user sees the
  // invitation to share in both cases. The pointer test keeps it to one label.
  if (m_rows.empty() && !m_noFriendsLabel) {
    m_noFriendsLabel = zge::LabelTTF::create("亲，暂无分享的好友\n赶快分享抢红包吧！", kFont, 18, Size(200, 0),
                                             zge::TextHAlignment::Center);
    m_noFriendsLabel->setColor({70, 4, 3});
    m_noFriendsLabel->setAnchorPoint({1, 0.5f});
    m_noFriendsLabel->setPosition({getContentSize().width - 50, getContentSize().height / 2 - 10});
    addChild(m_noFriendsLabel, 3);
  }
}

// A recycled cell already carries its item under kCellTag and is only given the row's data; a new
// cell gets an item first. An index past the rows yields null.
zge::TableViewCell* ShareDialog::tableCellAtIndex(zge::TableView* table, unsigned idx) {
  if (idx >= m_rows.size()) return nullptr;
  zge::TableViewCell* cell = table->dequeueCell();
  if (!cell) cell = zge::TableViewCell::create();
  if (auto* item = dynamic_cast<HaveReceivedItem*>(cell->getChildByTag(HaveReceivedItem::kCellTag))) {
    item->setData(m_rows[idx]);
  } else if (HaveReceivedItem* made = HaveReceivedItem::create(this, m_rows[idx])) {
    cell->addChild(made, 0, HaveReceivedItem::kCellTag);
  }
  return cell;
}

// Null has two meanings here: no row has this id, or the table has no cell for that row at the
// moment. Callers must therefore be able to finish without the item.
HaveReceivedItem* ShareDialog::itemForSid(int sid) {
  if (!m_table) return nullptr;
  for (unsigned i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i]->sid != sid) continue;
    zge::TableViewCell* cell = m_table->cellAtIndex(i);
    return cell ? dynamic_cast<HaveReceivedItem*>(cell->getChildByTag(HaveReceivedItem::kCellTag)) : nullptr;
  }
  return nullptr;
}

// Sends only the row's id. The scene stays locked until shareFinish() or downLoadError(), which
// blocks a second collect in the meantime.
void ShareDialog::collect(HaveReceivedItem* item, const Vec2& worldFrom) {
  if (!item || !item->getData() || closing()) return;
  (void)worldFrom;  // the answer finds the row, and its button, by the id it asked for
  request(collectUrl(item->getData()->sid), callfuncO_selector(ShareDialog::shareFinish), true);
}

// Unlocks before anything is checked, so that none of the early returns below leaves the scene
// locked. On success the order matters: balances first, then the row, then the coins, whose
// landing code compares the gold bar with the stored balance.
void ShareDialog::shareFinish(zge::Ref* urlObject) {
  LockSceneLayer::instance()->UnLockScene();
  const std::string url = urlOf(urlObject);
  // The row that asked is the one named in the request.
  const size_t at = url.rfind("id=");
  // A URL ending in "id=42" gives 42. The upper bound of INT32_MAX keeps the value within an int,
  // and a missing or malformed number gives no id and so no row.
  std::optional<int64_t> sid =
      at == std::string::npos ? std::nullopt : webreply::parseDecimal(url.substr(at + 3), 0, INT32_MAX, webreply::EmptyText::IsMissing);
  haveReceivedItemData* row = nullptr;
  for (haveReceivedItemData* r : m_rows)
    if (sid && r->sid == *sid) row = r;
  if (!row) {
    zge::log("ShareDialog: a collect answer for no row of this list");
    return;
  }
  HaveReceivedItem* item = itemForSid(row->sid);
  webreply::Reply reply = webreply::readCachedReply(url);
  if (!reply.ok()) {
    // The reply could not be read, so the row is still unmarked and its button is made usable
    // again for another try.
    if (item) item->enableReceive();
    return;
  }
  sharereply::Answer a = sharereply::readAnswer(reply.root);
  if (!a.stats || *a.stats != "ok") {
    if (UIMessageBox* box = UIMessageBox::create("领取失败", "", true)) box->show();
    return;
  }
  setBalances(a.score, a.hfd);
  char text[160];
  std::snprintf(text, sizeof text, "领取%s%d金币", row->username.c_str(), row->addscore);
  row->content = text;
  row->flag = RECEIVED_DONE;
  // The coins start at the window's centre unless the row has a cell; then they start 40 in from
  // the item's right edge, at half its height.
  Vec2 from = half(zge::Director::getInstance()->getWinSize());
  if (item) {
    item->setData(row);
    from = item->convertToWorldSpace(Vec2(item->getContentSize().width - 40, item->getContentSize().height / 2));
  }
  fadeOutAddWearth(from);
}

// ---- the share code and the share box ----

void ShareDialog::shareToFriendsClickCallBack(zge::Ref*) {
  if (closing()) return;
  ZV_Music::playButtonSound();
  request(codeUrl(userId()), callfuncO_selector(ShareDialog::getShareNumber), true);
}

// Stores the code, link and title before the share box opens, since the box's buttons send them.
// An answer without a usable code ends in a message and opens no box.
void ShareDialog::getShareNumber(zge::Ref* url) {
  LockSceneLayer::instance()->UnLockScene();
  m_shareItem->setEnabled(false);
  webreply::Reply reply = webreply::readCachedReply(urlOf(url));
  std::optional<sharereply::Code> code = reply.ok() ? sharereply::readCode(reply.root) : std::nullopt;
  if (!code) {
    if (UIMessageBox* box = UIMessageBox::create("获取红包码失败！", "", true)) box->show();
    return;
  }
  m_fxNumber = code->code;
  m_shareUrl = code->url;
  m_shareTitle = code->title;
  zge::MenuItemSprite* item = m_shareItem;
  // Two seconds pass before the button takes another tap. The action runs on the button itself, so
  // the captured pointer is used only while the button exists.
  m_shareItem->runAction(zge::Sequence::create(zge::DelayTime::create(2), zge::CallFunc::create([item] { item->setEnabled(true); })));
  // The reference to an earlier box is given back before the pointer is overwritten; without this
  // each new share would keep one more box in memory.
  if (m_shareBox) {
    m_shareBox->release();
    m_shareBox = nullptr;
  }
  m_shareBox = UIMessageBox::create(true, Size(430, 267));
  if (!m_shareBox) return;
  // The reference keeps the pointer valid after the user dismisses the box, as the delayed
  // callback in sendShare() still asks it for its parent. The member has to be set before show(),
  // because content() reads it.
  m_shareBox->retain();
  // The box's own close button is hidden because content() draws one to match the picture.
  if (m_shareBox->getCloseItem()) m_shareBox->getCloseItem()->setVisible(false);
  m_shareBox->show(this, callfuncN_selector(ShareDialog::content));
  // If the code entry is open it folds back under the share box. The flag test matters:
  // closeCodeEntry() lowers nodes by 40 and would misplace them if they had not been raised.
  if (m_codeOpen) closeCodeEntry();
}

void ShareDialog::content(zge::Node* box) {
  const Size cs = box->getContentSize();
  zge::Sprite* bg = frameSprite("vp_img_bg.png");
  bg->setPosition(half(cs));
  box->addChild(bg);
  zge::Sprite* fg = frameSprite("vp_img_fg.png");
  fg->setPosition(half(cs));
  box->addChild(fg);
  zge::Sprite* plate = frameSprite("vp_img_sd.png");
  plate->setPosition({cs.width / 2, cs.height});
  box->addChild(plate);
  zge::Sprite* heading = frameSprite("share_font_shbl.png");
  heading->setPosition(half(plate->getContentSize()));
  plate->addChild(heading);
  // The close handler captures the box it was built for. The member may point to a newer box by
  // the time a handler runs.
  UIMessageBox* owner = m_shareBox;
  zge::MenuItemSprite* close = MyMenuItem::createMyMenuItem("taa_btn_close.png", "taa_btn_close.png", nullptr, nullptr);
  close->setCallback([owner](zge::Ref*) {
    if (owner) owner->dismiss();
  });
  close->setScale(0.8f);
  close->setName("share-box-close");
  zge::Menu* closeMenu = zge::Menu::create(close);
  closeMenu->setPosition({cs.width - 20, cs.height - 20});
  box->addChild(closeMenu, 5);
  zge::Sprite* friends = frameSprite("share_img_wxhy.png");
  friends->setScale(0.8f);
  friends->setPosition({cs.width / 2 - 80, cs.height / 2});
  box->addChild(friends);
  zge::Sprite* moments = frameSprite("share_img_pyq.png");
  moments->setScale(0.8f);
  moments->setPosition({cs.width / 2 + 90, cs.height / 2});
  box->addChild(moments);
  zge::Sprite* textPlate = frameSprite("share_font_bg.png");
  textPlate->setPosition({cs.width / 2, cs.height / 2 + 80});
  box->addChild(textPlate);
  zge::LabelTTF* t1 = label("免费给好友发红包啦！", 20, {193, 152, 126});
  t1->setPosition(textPlate->getPosition());
  box->addChild(t1);
  zge::LabelTTF* t2 = label("发送成功记得返回游戏获取奖励哦~", 20, {193, 152, 126});
  t2->setPosition({cs.width / 2, 30});
  box->addChild(t2);
  // The two members refer to the buttons of the latest box; a new box replaces them. sendShare()
  // touches them in its delayed step only while that box still has a parent.
  m_friendsButton = ImageButton::create("share_btn_fhb.png", "share_btn_fhb.png", this,
                                        menu_selector(ShareDialog::shareToWXHY), -1030);
  m_friendsButton->setName("share-to-friends");
  m_friendsButton->setPosition({cs.width / 2 - 80, cs.height / 2 - 65});
  box->addChild(m_friendsButton, 4);
  m_momentsButton = ImageButton::create("share_btn_fhb.png", "share_btn_fhb.png", this,
                                        menu_selector(ShareDialog::shareToWXPYQ), -1030);
  m_momentsButton->setName("share-to-moments");
  m_momentsButton->setPosition({cs.width / 2 + 90, cs.height / 2 - 65});
  box->addChild(m_momentsButton, 4);
}

void ShareDialog::shareToWXHY(zge::Ref*) { sendShare(1); }
void ShareDialog::shareToWXPYQ(zge::Ref*) { sendShare(2); }

// Kind 1 comes from the friends button and kind 2 from the moments button; it selects the wording
// and is passed on to the Java part. This call only starts the share: a result comes back later as
// the notification handled by shareSuccess().
void ShareDialog::sendShare(int kind) {
  ZV_Music::playButtonSound();
  ImageButton* a = m_friendsButton;
  ImageButton* b = m_momentsButton;
  if (a) a->setDisabled(true);
  if (b) b->setDisabled(true);
  // Both buttons come back after two seconds, whatever became of the share. The delay runs on the
  // window, not on a button, so it must first check that the box is still shown; a dismissed box
  // may have taken its buttons along.
  runAction(zge::Sequence::create(zge::DelayTime::create(2), zge::CallFunc::create([this] {
    if (m_shareBox && m_shareBox->getParent()) {
      if (m_friendsButton) m_friendsButton->setDisabled(false);
      if (m_momentsButton) m_momentsButton->setDisabled(false);
    }
  })));
  zjava::IJavaPart* java = zjava::JavaPart::get();
  const std::string folder = java ? java->getIconPath() : std::string();
  const std::string path = folder + "share_icon.png";
  // The packaged picture goes where the Java part can read it.
  zge::FileUtils* files = zge::FileUtils::getInstance();
  std::string bytes;
  // Reads at most 4 << 20 bytes, that is 4194304, and skips an empty picture. A failed copy does
  // not stop the share. The write must come before weiXinShare(), which is given the path.
  if (!folder.empty() && files->readFile(files->fullPathForFilename("share_icon.png"), bytes, 4 << 20) && !bytes.empty())
    zge::FileUtils::writeFileAtomically(path, bytes);
  const std::string text = (kind == 1 ? "红包码：" : "分享游戏领金币 红包码：") + m_fxNumber;
  if (java) java->weiXinShare(kind, m_shareTitle, text, m_shareUrl, path);
}

// The notification's text is sent on as the mid value together with the last fetched code. The
// request takes no lock, so the user can go on meanwhile.
void ShareDialog::shareSuccess(zge::Ref* textObject) {
  request(shareDoneUrl(urlOf(textObject), m_fxNumber), callfuncO_selector(ShareDialog::sendShareSucessCallback), false);
}

void ShareDialog::sendShareSucessCallback(zge::Ref* url) {
  webreply::Reply reply = webreply::readCachedReply(urlOf(url));
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  if (!reply.ok() || !u) return;
  sharereply::Answer a = sharereply::readAnswer(reply.root);
  // The decision compares the answer with the balances still stored, so it has to be made before
  // setBalances() overwrites them. Opening the box and refreshing the balances are separate
  // results, and either can occur without the other.
  sharereply::ShareGain g = sharereply::decideShareSuccess(a, u->lGold, u->lCoupons);
  if (g.openBox) {
    // Set before the box is shown, because shareSuccessContent() prints it.
    m_firstShareGold = g.gain;
    if (m_successBox) m_successBox->release();
    m_successBox = UIMessageBox::create(true, Size(465, 290));
    if (m_successBox) {
      m_successBox->retain();
      m_successBox->show(this, callfuncN_selector(ShareDialog::shareSuccessContent));
    }
  }
  if (g.refresh) setBalances(g.gold, g.coupons);
}

void ShareDialog::shareSuccessContent(zge::Node* box) {
  const Size cs = box->getContentSize();
  const Vec2 at(cs.width / 2 - 130, cs.height / 2 - 20);
  for (int i = 0; i < 6; ++i) {
    zge::Sprite* ray = frameSprite("lm_light.png");
    ray->setRotation(30.0f * (i + 1));
    ray->setScale(0.5f);
    ray->setPosition(at);
    ray->runAction(zge::RepeatForever::create(zge::RotateBy::create(1, 90)));
    box->addChild(ray);
  }
  // The one number serves as both angle and offset: the packets lean 20 degrees either way and
  // stand 20 to the left and right of the rays' centre.
  for (float turn : {-20.0f, 20.0f}) {
    zge::Sprite* packet = frameSprite("jbcj_img_hongbao.png");
    packet->setRotation(turn);
    packet->setScale(0.4f);
    packet->setPosition(at + Vec2(turn, 0));
    box->addChild(packet, 1);
  }
  char text[80];
  std::snprintf(text, sizeof text, "亲~免费获得~%lld金币!", static_cast<long long>(m_firstShareGold));
  zge::LabelTTF* gain = label(text, 22, {45, 26, 4});
  gain->setPosition({cs.width / 2 + 70, cs.height / 2 + 40});
  box->addChild(gain);
  zge::Sprite* line = frameSprite("UIMessageBox_line.png");
  line->setScaleX(1.2f);
  line->setPosition({cs.width / 2 + 70, cs.height / 2 + 10});
  box->addChild(line);
  zge::LabelTTF* first = label("恭喜首次分享成功~", 18, {210, 78, 28});
  first->setPosition({cs.width / 2 + 70, cs.height / 2 - 20});
  box->addChild(first);
  UIMessageBox* owner = m_successBox;
  zge::MenuItemSprite* ok = MyMenuItem::createMyMenuItem("kvl_btn_ok.png", "kvl_btn_ok.png", nullptr, nullptr);
  ok->setCallback([owner](zge::Ref*) {
    if (owner) owner->dismiss();
  });
  ok->setName("share-success-ok");
  zge::Menu* menu = zge::Menu::create(ok);
  menu->setPosition({cs.width / 2 + 70, 50});
  box->addChild(menu, 5);
}

// ---- the code entry ----

void ShareDialog::shareConvertCodeClickCallBack(zge::Ref*) {
  if (closing()) return;
  ZV_Music::playButtonSound();
  m_coinRoot->runAction(zge::MoveBy::create(0.2f, {0, 40}));
  // After a successful redeem the coin picture is hidden and has sunk by 40; the move above brings
  // it back to height while it fades in.
  if (!m_coinRoot->isVisible()) coinRootNodeFade(false, 0.2f);
  m_codeItem->setEnabled(false);
  m_codeItem->runAction(zge::Sequence::create(zge::MoveBy::create(0.2f, {0, 40}), zge::Hide::create()));
  if (!m_codeLayer) {
    m_codeLayer = zge::Node::create();
    m_codeLayer->setPosition({getContentSize().width / 2, getContentSize().height / 2 - 125});
    addChild(m_codeLayer, 6);
    zge::Scale9Sprite* bg = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("share_img_editbox_bg.png"));
    m_codeEditBox = zge::EditBox::create(Size(400, 65), bg);
    m_codeEditBox->setName("share-code-box");
    m_codeEditBox->setPlaceholderFontColor({239, 156, 133});
    // One above INT32_MIN, which the OK menu gets below. The menu lies on top of the box, and the
    // lower number puts it ahead, so a tap on OK reaches the button and does not open the
    // keyboard.
    m_codeEditBox->setTouchPriority(-2147483647);
    m_codeEditBox->setReturnType(zge::KeyboardReturnType::Done);
    m_codeEditBox->setInputMode(zge::EditBoxInputMode::PhoneNumber);
    m_codeEditBox->setMaxLength(6);
    m_codeEditBox->setFont(kFont, 20);
    m_codeEditBox->setDelegate(this);
    m_codeLayer->addChild(m_codeEditBox);
    zge::Sprite* prompt = frameSprite("share_font_qsrdjm.png");
    prompt->setAnchorPoint({0, 0.5f});
    prompt->setPosition({-200 + 20, 0});
    // The last argument is a tag that the edit box callbacks look up: 1 is the prompt, 2 the OK
    // menu, 3 the divider. Changing one here means changing it there.
    m_codeEditBox->addChild(prompt, 1, 1);
    m_codeOkItem = brightItem("share_btn_queding.png", this, menu_selector(ShareDialog::sureConvertCodeClickCallBack));
    m_codeOkItem->setName("share-code-ok");
    zge::Menu* okMenu = zge::Menu::create(m_codeOkItem);
    okMenu->setTouchPriority(INT32_MIN);
    const float okW = m_codeOkItem->getContentSize().width;
    // Measured from the middle of the 400-wide box, whose right edge is at 200. An OK button 100
    // wide is centred at 140, and the divider stands at 70, 20 to the left of the button.
    okMenu->setPosition({200 - 10 - okW / 2, 0});
    m_codeEditBox->addChild(okMenu, 2, 2);
    zge::Sprite* divider = frameSprite("share_editbox_sutiaoxian.png");
    divider->setPosition({200 - 10 - okW - 20, 0});
    m_codeEditBox->addChild(divider, 2, 3);
  }
  m_codeOpen = true;
  // Hidden for the 0.2 seconds the code button needs to rise and vanish, then faded in over
  // another 0.2. Input is accepted only after that, so a tap cannot open the keyboard during the
  // change.
  m_codeEditBox->setVisible(false);
  m_codeEditBox->setEnabled(false);
  zge::EditBox* box = m_codeEditBox;
  m_codeEditBox->runAction(zge::Sequence::create(zge::DelayTime::create(0.2f), zge::Show::create(),
                                                 zge::FadeIn::create(0.2f),
                                                 zge::CallFunc::create([box] { box->setEnabled(true); })));
  m_codeOkItem->setEnabled(true);
  if (m_hintNode) m_hintNode->setVisible(false);
  m_coinRoot->setVisible(true);
}

// Folds the entry away without a redeem, undoing both moves of 40. The code button is visible at
// once but takes taps only after 0.2 + 1.8 = 2 seconds, which leaves the animations time to end
// before a new opening.
void ShareDialog::closeCodeEntry() {
  m_codeOpen = false;
  m_codeItem->setVisible(true);
  zge::MenuItemSprite* item = m_codeItem;
  m_codeItem->runAction(zge::Sequence::create(zge::MoveBy::create(0.2f, {0, -40}), zge::DelayTime::create(1.8f),
                                              zge::CallFunc::create([item] { item->setEnabled(true); })));
  if (m_codeEditBox) {
    // Cancels an opening that may still be running; its later steps would otherwise show and
    // enable the box again after it had been closed.
    m_codeEditBox->stopAllActions();
    m_codeEditBox->runAction(zge::Sequence::create(zge::FadeOut::create(0.2f), zge::Hide::create()));
  }
  m_coinRoot->runAction(zge::MoveBy::create(0.2f, {0, -40}));
}

// The OK button and divider give way while the user types; editBoxEditingDidEnd() brings them
// back.
void ShareDialog::editBoxEditingDidBegin(zge::EditBox* box) {
  KvlLog::instance()->saveLog("%s", "ShareDialog: editing begins");
  if (zge::Node* n = box->getChildByTag(2)) n->setVisible(false);
  if (zge::Node* n = box->getChildByTag(3)) n->setVisible(false);
}

void ShareDialog::editBoxEditingDidEnd(zge::EditBox* box) {
  KvlLog::instance()->saveLog("%s", "ShareDialog: editing ends");
  // The prompt is a sprite of this window's own, not the box's placeholder, so it must be hidden
  // by hand when there is text. The same rule is applied at each change of the text.
  if (zge::Node* n = box->getChildByTag(1)) n->setVisible(box->getText().empty());
  if (zge::Node* n = box->getChildByTag(2)) n->setVisible(true);
  if (zge::Node* n = box->getChildByTag(3)) n->setVisible(true);
}

void ShareDialog::editBoxTextChanged(zge::EditBox* box, const std::string& text) {
  KvlLog::instance()->saveLog("%s", "ShareDialog: text changed");
  if (zge::Node* n = box->getChildByTag(1)) n->setVisible(text.empty());
}

void ShareDialog::editBoxReturn(zge::EditBox*) { KvlLog::instance()->saveLog("%s", "ShareDialog: return"); }

void ShareDialog::sureConvertCodeClickCallBack(zge::Ref*) {
  if (closing()) return;
  ZV_Music::playButtonSound();
  if (!m_codeEditBox || m_codeEditBox->getText().empty()) {
    messageBox("请输入红包码！");
    return;
  }
  // The request below takes no lock, so disabling both controls is what prevents a second send of
  // the same code. A refusal or a failed download enables them again.
  m_codeEditBox->setEnabled(false);
  m_codeOkItem->setEnabled(false);
  zjava::IJavaPart* java = zjava::JavaPart::get();
  // Empty when there is no Java part; the request then goes out with an empty mid.
  const std::string mid = java ? java->getEMEI() : std::string();
  request(redeemUrl(userId(), m_codeEditBox->getText(), mid), callfuncO_selector(ShareDialog::convertShareNumber), false);
}

void ShareDialog::convertShareNumber(zge::Ref* url) {
  webreply::Reply reply = webreply::readCachedReply(urlOf(url));
  if (!reply.ok() || !m_codeEditBox) return;
  sharereply::Answer a = sharereply::readAnswer(reply.root);
  if (!a.hasResult) return;
  // For a refusal the stats text is itself the message shown, with a fixed text if it is absent.
  // The box is cleared and enabled so that another code can be typed.
  if (!a.stats || *a.stats != "ok") {
    m_codeEditBox->setEnabled(true);
    m_codeEditBox->setText("");
    m_codeOkItem->setEnabled(true);
    messageBox(a.stats.value_or("领取失败"));
    return;
  }
  // Must precede receiveSuccess(), which starts the coins: their landing steps count the bar up to
  // the balance stored here.
  setBalances(a.score, a.hfd);
  receiveSuccess();
}

// The successful counterpart of closeCodeEntry(). The code button returns in the same way, but the
// coin picture fades out and a hint takes its place. Clearing m_codeOpen keeps a later share from
// lowering the nodes a second time.
void ShareDialog::receiveSuccess() {
  m_codeOpen = false;
  m_codeItem->setVisible(true);
  zge::MenuItemSprite* item = m_codeItem;
  m_codeItem->runAction(zge::Sequence::create(zge::MoveBy::create(0.2f, {0, -40}), zge::DelayTime::create(1.8f),
                                              zge::CallFunc::create([item] { item->setEnabled(true); })));
  m_codeEditBox->runAction(zge::Sequence::create(zge::FadeOut::create(0.2f), zge::Hide::create()));
  coinRootNodeFade(true, 1);
  if (!m_hintNode) {
    m_hintNode = zge::Node::create();
    zge::Scale9Sprite* bubble = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("taa_img_tsk.png"));
    bubble->setPreferredSize(Size(300, 150));
    bubble->setAnchorPoint({0, 0});
    bubble->setPosition({-50, 0});
    m_hintNode->addChild(bubble);
    zge::Sprite* pointer = frameSprite("taa_img_tsjt.png");
    pointer->setAnchorPoint({0.5f, 1});
    pointer->setPosition({0, 5});
    m_hintNode->addChild(pointer);
    zge::Sprite* text = frameSprite("share_font_nhkyfxghy.png");
    text->setPosition({100, 85});
    m_hintNode->addChild(text);
    zge::Sprite* icon = frameSprite("UIMessageBox_kefu_icon.png");
    icon->setScale(0.8f, 0.9f);
    icon->setPosition({0, 60});
    m_hintNode->addChild(icon);
    m_hintNode->setPosition({getContentSize().width / 2 - 135, getContentSize().height / 2 - 60});
    addChild(m_hintNode, 7);
  }
  // Hidden again even when reused, then shown after two seconds, when the one-second fade of the
  // coin picture is over.
  m_hintNode->setVisible(false);
  m_hintNode->runAction(zge::Sequence::create(zge::DelayTime::create(2), zge::Show::create()));
  m_codeEditBox->setText("");
  fadeOutAddWearth(half(zge::Director::getInstance()->getWinSize()));
}

// Fading out also lowers the picture by 40, in 0.2 seconds whatever t is; fading in does not move
// it, since its caller already does. The particles are switched on and off at once instead of
// fading. The node must be made visible before the fade in, because the fade out ends by hiding
// it.
void ShareDialog::coinRootNodeFade(bool out, float t) {
  if (out) {
    if (m_coinParticle) m_coinParticle->setVisible(false);
    m_coinRoot->runAction(zge::Sequence::create(zge::FadeOut::create(t), zge::Hide::create()));
    m_coinRoot->runAction(zge::MoveBy::create(0.2f, {0, -40}));
  } else {
    if (m_coinParticle) m_coinParticle->setVisible(true);
    m_coinRoot->setVisible(true);
    m_coinRoot->runAction(zge::FadeIn::create(t));
  }
}

// ---- the coin flight ----

void ShareDialog::fadeOutAddWearth(const Vec2& start) {
  if (!m_frame || !m_frame->getGoldBar() || !m_frame->getOverlay()) return;
  CoinXiaoDianBar* bar = m_frame->getGoldBar();
  zge::Node* icon = bar->getIcon() ? static_cast<zge::Node*>(bar->getIcon()) : bar;
  const Vec2 end = icon->convertToWorldSpace(half(icon->getContentSize()));
  zge::Node* layer = m_frame->getOverlay();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  std::vector<zge::SpriteFrame*> frames;
  for (int i = 1; i <= 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "taa_img_dh_jb%d.png", i);
    frames.push_back(spriteFrame(name));
  }
  // Added, not set, so that two overlapping flights are counted together: with 5 coins still in
  // the air the count becomes 25, and the closing step waits for the last of them.
  m_coinCount += 20;
  for (int i = 0; i < 20; ++i) {
    zge::Sprite* coin = zge::Sprite::createWithSpriteFrame(frames[0]);
    const Vec2 from = layer->convertToNodeSpace(start);
    const Vec2 to = layer->convertToNodeSpace(end);
    coin->setPosition(from);
    coin->setVisible(false);
    layer->addChild(coin, 10);
    coin->runAction(zge::RepeatForever::create(zge::Animate::create(zge::Animation::createWithSpriteFrames(frames, 0.1f))));
    zge::BezierConfig c;
    // The path first heads for the bar's height above the start, then bends in from up to 100 to
    // the right of the icon and up to 100 above or below it. The random second point spreads the
    // coins apart.
    c.controlPoint_1 = Vec2(from.x, to.y);
    c.controlPoint_2 = Vec2(to.x + std::rand() % 101, to.y + std::rand() % 201 - 100);
    c.endPosition = to;
    // Each coin waits half a second and flies for 0 to 1.0 seconds in steps of a tenth, so
    // landings are spread between about 0.5 and 1.5 seconds after the start.
    coin->runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::Show::create(),
                                          zge::BezierTo::create((std::rand() % 11) / 10.0f, c),
                                          zge::CallFuncN::create(this, callfuncN_selector(ShareDialog::fadeOutAnimationCallBack))));
  }
}

// Runs once for each landing coin: removes it, pulses the icon and moves the bar a part of the
// way. The last coin settles the bar on the exact balance.
void ShareDialog::fadeOutAnimationCallBack(zge::Node* coin) {
  if (coin) coin->removeFromParent();
  ZV_Music::playEffect("yingqujinbichongfu.mp3", false);
  CoinXiaoDianBar* bar = m_frame ? m_frame->getGoldBar() : nullptr;
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  if (!bar || !u) return;
  if (zge::Node* icon = bar->getIcon()) {
    icon->runAction(zge::Sequence::create(zge::ScaleTo::create(0.1f, 1.4f), zge::ScaleTo::create(0.1f, 1)));
    if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("kaxiaoshi.plist")) {
      p->setScale(0.2f);
      p->setAutoRemoveOnFinish(true);
      p->setPosition(half(icon->getContentSize()));
      icon->addChild(p);
    }
  }
  if (m_coinCount > 0) --m_coinCount;
  if (m_coinCount == 0) {
    // Must come before setValue(), because the floating figure is the difference between the
    // balance and what the bar still shows; afterwards that would be zero.
    showZengJiaJinBi();
    bar->setValue(u->lGold);
    if (CoinXiaoDianBar* coupons = m_frame->getCouponBar()) coupons->setValue(u->lCoupons);
    return;
  }
  const int64_t d = static_cast<int64_t>(u->lGold) - bar->getValue();
  // Divides what is left among the coins still to land. With 200 to go and 19 coins left the step
  // is 200 / 19 = 10. With 5 to go it is 0, and the bar waits for a later coin. If the balance is
  // not above the bar, nothing is added until the last coin sets it.
  const int64_t step = (d > 1 ? d : 1) / (m_coinCount > 1 ? m_coinCount : 1);
  if (d > 0) bar->addValue(static_cast<int>(step > d ? d : step));
}

void ShareDialog::showZengJiaJinBi() {
  CoinXiaoDianBar* bar = m_frame ? m_frame->getGoldBar() : nullptr;
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  if (!bar || !u || !bar->getParent()) return;
  const int64_t d = static_cast<int64_t>(u->lGold) - bar->getValue();
  if (d <= 0) return;
  zge::Node* holder = zge::Node::create();
  holder->setScale(2);
  // The strip begins at '0' with cells 28 by 38, so ':', which follows '9' in ASCII, selects the
  // eleventh cell, just after the digits.
  zge::LabelAtlas* figure = zge::LabelAtlas::create(":" + std::to_string(d), "box_number.png", 28, 38, '0');
  if (!figure) return;
  figure->setScale(0.6f);
  holder->addChild(figure);
  holder->setPosition(bar->getPosition() + Vec2(-100, 0));
  bar->getParent()->addChild(holder, 20);
  // The fade acts on the holder, which draws nothing itself; cascading carries it to the figure.
  // The holder is invisible after 0.4 seconds and removed after 2.
  holder->setCascadeOpacityEnabled(true);
  holder->runAction(zge::Spawn::create(zge::MoveBy::create(0.4f, {0, 50}), zge::FadeOut::create(0.4f)));
  holder->runAction(zge::Sequence::create(zge::DelayTime::create(2), zge::RemoveSelf::create()));
}

// ---- failures ----

void ShareDialog::downLoadError(zge::Ref* urlObject) {
  const std::string url = urlOf(urlObject);
  // Another screen's failed download is not this window's business.
  if (url.empty() || !isOwnRequest(url)) return;
  LockSceneLayer::instance()->UnLockScene();
  // Only a collect URL carries a row id. Elsewhere "id=" would be found inside "userid=" or
  // "mid=", so the stem is tested before the number is read.
  if (urlStem(url) == "updateshare") {
    const size_t at = url.rfind("id=");
    if (at != std::string::npos)
      if (auto sid = webreply::parseDecimal(url.substr(at + 3), 0, INT32_MAX, webreply::EmptyText::IsMissing))
        if (HaveReceivedItem* item = itemForSid(static_cast<int>(*sid))) item->enableReceive();
  }
  if (urlStem(url) == "updatesharecode" && m_codeEditBox) {
    m_codeEditBox->setEnabled(true);
    if (m_codeOkItem) m_codeOkItem->setEnabled(true);
  }
  if (UIMessageBox* box = UIMessageBox::create("网络异常", "", true)) box->show();
}
