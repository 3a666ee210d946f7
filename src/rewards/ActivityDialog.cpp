/*
 * Builds the activity dialog's widgets, fetches the list reply and turns it into a banner and a
 * scrolling column of rows. init() lays out the empty dialog and ends in loadReply(), which goes
 * to onReply() either at once, from a cached file, or later as the download's answer. onReply()
 * decodes with readList() and hands the result to applyList(), which creates the rows and shows or
 * downloads the banner picture. The handlers for answers and clicks check m_alive first, and
 * m_parsed lets one reply fill the list. show() is a separate step after create(), because init()
 * builds the frame but does not attach the dialog to it.
 */
#include "rewards/ActivityDialog.h"

#include <algorithm>
#include <cstdio>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "core/GlobalUnits.h"
#include "core/HttpUrl.h"
#include "core/KvlLog.h"
#include "core/ReplyReader.h"
#include "core/ZV_Music.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/Texture.h"
#include "platform/java/JavaPart.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_myclass/MyMenuItem.h"

using zge::Vec2;

// Shared by all dialogs; goes false once a reply has been applied.
bool ActivityDialog::m_needRequestData = true;
ShownCount ActivityDialog::isShowed;

namespace {
constexpr float kListWidth = 595;
constexpr float kListHeight = 360;
// The one cache name used both to test for a stored reply and to read it, so the two must stay the
// same.
const char kReplyStem[] = "index";

zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}

// 0 when there is no user data; unsigned long matches the %lu in requestUrl().
unsigned long userId() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->dwUserID : 0;
}

activityData readRow(const Json::Value& v) {
  activityData d;
  // A type that is no decimal number is no known type: the row gets no button.
  auto typeText = webreply::textMember(v, "type");
  auto type = typeText ? webreply::parseDecimal(*typeText, INT32_MIN, INT32_MAX, webreply::EmptyText::IsMissing)
                       : std::nullopt;
  // The range given to parseDecimal() makes the cast lossless. A missing or unreadable type
  // becomes 0, not the struct's default of 1, so it cannot pass for a login draw.
  d.type = type ? static_cast<int>(*type) : 0;
  // A text member that is absent leaves the default from activityData, so a row without a name
  // shows the placeholder title.
  if (auto t = webreply::textMember(v, "name")) d.name = *t;
  if (auto t = webreply::textMember(v, "memo")) d.memo = *t;
  if (auto t = webreply::textMember(v, "url")) d.url = *t;
  if (auto t = webreply::textMember(v, "logopic")) d.logopic = *t;
  return d;
}

// The constructor of the one static object enters the dialog in the registry before main() runs.
// The first function creates and shows a dialog, the second reports whether one exists.
struct Registration {
  Registration() {
    DialogRegistry::set(
        "ActivityDialog",
        [](const DialogArgs&) -> zge::Node* {
          ActivityDialog* d = ActivityDialog::create();
          if (d) d->show();
          return d;
        },
        [] { return static_cast<bool>(ActivityDialog::isShowed); });
  }
} g_registration;
}  // namespace

// Counting in the constructor and destructor keeps the number right even when init() fails, since
// create() then deletes the object.
ActivityDialog::ActivityDialog() { isShowed.up(); }

ActivityDialog::~ActivityDialog() {
  isShowed.down();
  ZV_Music::stopAllSound();
  // The key is set only after the banner texture was loaded, so an empty one means there is
  // nothing to drop from the cache.
  if (!m_bannerKey.empty()) zge::TextureCache::getInstance()->removeTextureForKey(m_bannerKey);
}

ActivityDialog* ActivityDialog::create() {
  auto* d = new ActivityDialog();
  if (d->init()) {
    d->autorelease();
    return d;
  }
  delete d;
  return nullptr;
}

std::string ActivityDialog::requestUrl() {
  char path[512];
  // Both texts go into a query string, so they are encoded before being pasted into the path;
  // without a JavaPart the device text is empty.
  const std::string version = zvhttp::encodeQueryValue(sActivityVersionName);
  const std::string mid = zvhttp::encodeQueryValue(zjava::JavaPart::get() ? zjava::JavaPart::get()->getEMEI() : "");
  std::snprintf(path, sizeof path, "/gameyw/index.asp?userid=%lu&version=%s&mid=%s", userId(), version.c_str(),
                mid.c_str());
  return CGlobalUnits::serviceUrl(kOperatorHostKey, path);
}

bool ActivityDialog::init() {
  if (!zge::Layer::init()) return false;
  // The frame comes first because its panel's size becomes the size of this layer, against which
  // the banner panel is then placed.
  m_frame = TaskAndActivityDialogBase::create(TAA_ACTIVITY);
  if (!m_frame) return false;
  m_frame->useStandardEntrance(this);
  const zge::Size size = m_frame->getPanel()->getContentSize();
  setContentSize(size);

  m_bannerPanel = frameSprite("taa_img_ggd.png");
  addChild(m_bannerPanel);
  LayoutUtil::layoutParentBottomRight(m_bannerPanel, Vec2(-30, 35));

  m_container = zge::Layer::create();
  m_container->setContentSize(zge::Size(kListWidth, kListHeight));
  m_scroll = zge::ScrollView::create(zge::Size(kListWidth, kListHeight), m_container);
  m_scroll->setDirection(zge::ScrollViewDirection::Vertical);
  m_scroll->setName("activity_list");
  // Rows scrolled out of the view are not drawn.
  auto* clip = zge::ClippingNode::create();
  clip->setPosition(30, 25);
  clip->setClippingRect(zge::Rect(0, 0, kListWidth, kListHeight));
  clip->addChild(m_scroll);
  addChild(clip);

  // Must be set before loadReply(): with a cached file that calls onReply() directly, and
  // onReply() does nothing while m_alive is false.
  m_alive = true;
  loadReply();
  return true;
}

// A cached file is used as it is, with no request. Otherwise the download answers through
// onReply(), which reads the same stem from the cache and ignores its argument; that is why
// nullptr will do here.
void ActivityDialog::loadReply() {
  const std::string path = cachePathForStem(kReplyStem);
  if (zge::FileUtils::getInstance()->isFileExist(path)) {
    onReply(nullptr);
    return;
  }
  DownLoadFileManager::instance()->downLoadFile(requestUrl(), this, callfuncO_selector(ActivityDialog::onReply));
}

void ActivityDialog::show() {
  if (!m_frame) return;
  m_frame->attachContent(this);
}

void ActivityDialog::onExit() {
  // Answers that arrive after this point are dropped. Only init() sets the flag to true, so a
  // dialog that has left the stage stays inactive even if it is added again.
  m_alive = false;
  zge::NotificationCenter::getInstance()->removeAllObservers(this);
  zge::Layer::onExit();
}

// Works on the reply alone and touches no dialog state. An empty result, with hasBanner false,
// comes back when the root is no object or no member survives the filters.
ActivityList ActivityDialog::readList(const Json::Value& root, bool sharingOff) {
  ActivityList list;
  if (!root.isObject()) return list;
  std::vector<std::string> keys = root.getMemberNames();
  // Keys compare as text, not as numbers: "1", "10", "2" is the resulting order, and the first
  // surviving member becomes the banner.
  std::sort(keys.begin(), keys.end());
  std::vector<activityData> members;
  for (const std::string& k : keys) {
    const Json::Value* v = webreply::objectMember(root, k.c_str());
    if (!v) {
      ++list.skipped;
      continue;
    }
    activityData d = readRow(*v);
    // Dropped before the banner is picked, so a share entry in first place gives way to the next
    // member. It is not counted in skipped.
    if (sharingOff && d.type == ACTIVITY_SHARE) continue;
    members.push_back(std::move(d));
  }
  if (members.empty()) return list;
  list.hasBanner = true;
  list.banner = members.front();
  // The return above guarantees at least one member, so size() - 1 cannot wrap. With 70 members,
  // one is the banner, 64 become rows and the remaining 5 are added to skipped.
  const size_t rows = std::min(members.size() - 1, kMaxRows);
  list.skipped += static_cast<int>(members.size() - 1 - rows);
  list.rows.assign(members.begin() + 1, members.begin() + 1 + rows);
  return list;
}

void ActivityDialog::onReply(zge::Ref*) {
  if (!m_alive || m_parsed) return;
  webreply::Reply reply = webreply::readCachedReplyForStem(kReplyStem);
  if (reply.error == webreply::ReplyError::NoFile) {
    KvlLog::instance()->saveLog("读取活动配置文件失败！");
    zge::log("读取活动配置文件失败！");
    return;
  }
  // Any other read error ends here without a log line; m_parsed is still false, so a later answer
  // can fill the list.
  if (!reply.ok()) return;
  // Set before applyList() so that a second answer cannot add the rows and the banner again.
  m_parsed = true;
  ActivityList list = readList(reply.root, iWeiXinConfigType == 1);
  if (list.skipped) zge::log("activity reply: %d members left out (no objects, or past the row limit)", list.skipped);
  applyList(list);
  m_needRequestData = false;
}

void ActivityDialog::applyList(const ActivityList& list) {
  // The container is exactly as tall as its rows: 3 rows give 3 * 94 = 282. Both the scroll offset
  // and the row positions below depend on this height.
  const float h = static_cast<float>(list.rows.size()) * ActivityItem::height;
  m_container->setContentSize(zge::Size(kListWidth, h));
  // The view shows the container's top: rows run down from there.
  m_scroll->setContentOffset(Vec2(0, m_scroll->minContainerOffset().y));
  if (list.hasBanner) {
    m_bannerUrl = list.banner.url;
    m_bannerPic = list.banner.logopic;
    if (!m_bannerPic.empty()) {
      const std::string path = cachePathForUrl(m_bannerPic);
      if (!path.empty() && zge::FileUtils::getInstance()->isFileExist(path))
        showBanner(path);
      else
        DownLoadFileManager::instance()->downLoadFile(m_bannerPic, this,
                                                      callfuncO_selector(ActivityDialog::onBannerPicture));
    }
  }
  int j = 0;
  for (const activityData& d : list.rows) {
    // Raised before the row is created, so a row that fails leaves its slot empty and the names
    // keep matching the positions in the list.
    ++j;
    ActivityItem* row = ActivityItem::create(d, this);
    if (!row) continue;
    row->setName("activity_row_" + std::to_string(j));
    if (row->getButton()) row->getButton()->setName("activity_button_" + std::to_string(j));
    // Positions count from the container's bottom, so the first row sits highest: with 3 rows the
    // y values are 188, 94 and 0.
    row->setPosition(0, h - j * ActivityItem::height);
    m_container->addChild(row);
    if (m_frame) m_frame->liftTouchHandlers(row);
  }
}

// The path is worked out again from m_bannerPic. If the download left no file, the banner panel
// simply stays empty.
void ActivityDialog::onBannerPicture(zge::Ref*) {
  if (!m_alive) return;
  const std::string path = cachePathForUrl(m_bannerPic);
  if (!path.empty() && zge::FileUtils::getInstance()->isFileExist(path)) showBanner(path);
}

void ActivityDialog::showBanner(const std::string& path) {
  // A filled m_bannerKey means the banner texture is already in use, which prevents a second menu
  // on the panel.
  if (!m_alive || !m_bannerKey.empty()) return;
  zge::Texture2D* tex = zge::TextureCache::getInstance()->addImage(path);
  if (!tex) return;
  m_bannerKey = path;
  // Two sprites share the texture because the normal and the pressed picture are separate nodes.
  auto* item = MyMenuItem::createMyMenuItem(zge::Sprite::createWithTexture(tex), zge::Sprite::createWithTexture(tex),
                                            this, menu_selector(ActivityDialog::onBannerClicked));
  if (!item) return;
  item->setName("activity_banner");
  zge::Menu* menu = zge::Menu::create();
  menu->setPosition(0, 0);
  const zge::Size ps = m_bannerPanel->getContentSize();
  item->setPosition(ps.width / 2, ps.height / 2);
  menu->addChild(item);
  m_bannerPanel->addChild(menu);
  if (m_frame) m_frame->liftTouchHandlers(menu);
}

void ActivityDialog::onBannerClicked(zge::Ref*) {
  // Clicks during the closing of the frame are ignored, so no page opens from a dialog on its way
  // out.
  if (!m_alive || (m_frame && m_frame->isClosing())) return;
  KvlLog::instance()->saveLog("大图活动点击");
  zge::log("大图活动点击");
  const std::string page = ActivityItem::pageUrl(m_bannerUrl);
  if (page.empty()) {
    zge::log("activity banner: no web page to open");
    return;
  }
  if (zjava::JavaPart::get()) zjava::JavaPart::get()->openHttpWeb(page);
}

zge::Node* ActivityDialog::entranceHiddenWidget() { return m_scroll; }

// Makes the list visible and moves it to the same top offset that applyList() sets.
void ActivityDialog::entranceReveal() {
  m_scroll->setVisible(true);
  m_scroll->setContentOffset(Vec2(0, m_scroll->minContainerOffset().y), true);
}

std::vector<ActivityItem*> ActivityDialog::getRows() const {
  std::vector<ActivityItem*> rows;
  for (zge::Node* n : m_container->getChildren())
    if (auto* r = dynamic_cast<ActivityItem*>(n)) rows.push_back(r);
  // Sorted by height, highest first, so the result follows the order on screen and does not depend
  // on the order of the children.
  std::sort(rows.begin(), rows.end(),
            [](ActivityItem* a, ActivityItem* b) { return a->getPositionY() > b->getPositionY(); });
  return rows;
}
