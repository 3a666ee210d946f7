// One row of the activity list: background, icon or the row's picture, title and description,
// and a button whose effect follows the row's type (or opens the row's page).
#pragma once
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class Menu;
class MenuItemSprite;
class Scale9Sprite;
class Sprite;
class LabelTTF;
}  // namespace zge
class ActivityDialog;

// What a row's button does when the row has no page.
enum activityType {
  ACTIVITY_LOGIN_DRAW = 1,
  ACTIVITY_SHOP = 2,
  ACTIVITY_SIGN_UP = 3,
  ACTIVITY_QUICK_START = 4,
  ACTIVITY_NO_BUTTON = 5,
  ACTIVITY_ROUNDS_DRAW = 6,
  ACTIVITY_GOLD_DRAW = 7,
  ACTIVITY_SHARE = 8,
};

struct activityData {
  int type = 1;
  std::string name = "标题";
  std::string memo = "内容描述";
  std::string url;
  std::string logopic;
};

class ActivityItem : public zge::Layer {
 public:
  static constexpr float width = 590;
  static constexpr float height = 94;
  // Seconds a row refuses taps after one it took.
  static constexpr float kTapGuardSeconds = 2.0f;

  static ActivityItem* create(const activityData& data, ActivityDialog* owner);
  ~ActivityItem() override;
  const char* kind() const override { return "ActivityItem"; }
  bool initWithData(const activityData& data, ActivityDialog* owner);
  void onExit() override;

  // The button's handler.
  void onButton(zge::Ref* sender);
  // Download answers: the row's picture, the draw reply (login draw, rounds draw).
  void onPicture(zge::Ref* url);
  void onLoginDrawReply(zge::Ref* url);
  void onRoundsDrawReply(zge::Ref* url);

  const activityData& getData() const { return m_data; }
  zge::MenuItemSprite* getButton() const { return m_button; }
  zge::Sprite* getIcon() const { return m_icon; }
  bool isTouchAllowed() const { return m_touchAllowed; }

  // The picture of a button by type; empty for a type without a button.
  static const char* buttonFrame(int type);
  // The page a row or the banner opens: http(s) only, the user and game appended with '?' or '&'.
  // Empty when the address is no web page.
  static std::string pageUrl(const std::string& url);

 private:
  void allowTouch(float dt);
  void actByType();
  void requestDraw(int requestType);
  void showPicture(const std::string& path);
  bool ownerClosing() const;
  void closeOwner();

  ActivityDialog* m_owner = nullptr;  // the row is the owner's child
  activityData m_data;
  zge::Scale9Sprite* m_bg = nullptr;
  zge::Menu* m_menu = nullptr;
  zge::MenuItemSprite* m_button = nullptr;
  zge::Sprite* m_icon = nullptr;
  std::string m_pictureKey;
  bool m_touchAllowed = true;
  bool m_alive = false;
};
