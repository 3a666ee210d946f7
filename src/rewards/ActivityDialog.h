// The activity list: a banner on the right and the rows of the operator's events on the left,
// inside a reward frame of kind 2. The reply is read from the download cache ("index").
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <json/json.h>

#include "platform/engine/Node.h"
#include "rewards/ActivityItem.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "zv_dialog/ShownCount.h"

namespace zge {
class ScrollView;
class Sprite;
class Layer;
}  // namespace zge

// The reply as the list shows it.
struct ActivityList {
  bool hasBanner = false;
  activityData banner;
  std::vector<activityData> rows;  // in key order, after the banner
  int skipped = 0;                 // members that were not objects
};

class ActivityDialog : public zge::Layer, public TaaEntrance {
 public:
  // Rows a reply may fill; the rest are left out with a log line.
  static constexpr size_t kMaxRows = 64;
  static bool m_needRequestData;
  // Live dialogs, for the registry's shown test.
  static ShownCount isShowed;

  static ActivityDialog* create();
  ActivityDialog();
  ~ActivityDialog() override;
  const char* kind() const override { return "ActivityDialog"; }
  bool init() override;
  void show();
  void onExit() override;

  // The request of the list (user, version, device).
  static std::string requestUrl();
  // Decodes a reply object: members in ascending key order, the non-objects dropped, type-8
  // members dropped when sharing is off; the first is the banner.
  static ActivityList readList(const Json::Value& root, bool sharingOff);

  // Download answers.
  void onReply(zge::Ref* url);
  void onBannerPicture(zge::Ref* url);
  void onBannerClicked(zge::Ref* sender);

  // TaaEntrance
  zge::Node* entranceHiddenWidget() override;
  void entranceReveal() override;

  TaskAndActivityDialogBase* getFrame() const { return m_frame; }
  zge::ScrollView* getScrollView() const { return m_scroll; }
  zge::Layer* getContainer() const { return m_container; }
  zge::Sprite* getBannerPanel() const { return m_bannerPanel; }
  const std::string& getBannerUrl() const { return m_bannerUrl; }
  bool isAlive() const { return m_alive; }
  std::vector<ActivityItem*> getRows() const;

 private:
  void loadReply();
  void applyList(const ActivityList& list);
  void showBanner(const std::string& path);

  TaskAndActivityDialogBase* m_frame = nullptr;  // owns this dialog through its panel
  zge::ScrollView* m_scroll = nullptr;
  zge::Layer* m_container = nullptr;
  zge::Sprite* m_bannerPanel = nullptr;
  std::string m_bannerUrl;
  std::string m_bannerPic;
  std::string m_bannerKey;
  bool m_alive = false;
  bool m_parsed = false;
};
