// One friend row of the share window: the friend's text (scrolling when wider than its clip),
// and the receive button or the collected mark.
#pragma once
#include "platform/engine/Node.h"
#include "rewards/ShareReplies.h"

namespace zge {
class ClippingNode;
class LabelTTF;
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace zge
class ShareDialog;

enum receivedItemType { RECEIVED_WAITING = 0, RECEIVED_DONE = 1 };

class HaveReceivedItem : public zge::Layer {
 public:
  static constexpr int kCellTag = 777;
  static constexpr int kFontSize = 20;
  // The clip's width for a row of a type.
  static int clipWidth(int type) { return type == RECEIVED_DONE ? 155 : 180; }

  static HaveReceivedItem* create(ShareDialog* dialog, const haveReceivedItemData* row);
  const char* kind() const override { return "HaveReceivedItem"; }
  bool init(ShareDialog* dialog, const haveReceivedItemData* row);
  void setData(const haveReceivedItemData* row);
  void setContentAndType(const std::string& content, int flag);
  void receiveClickCallBack(zge::Ref* sender);
  // After a failed collect: the button may be tapped again.
  void enableReceive();

  const haveReceivedItemData* getData() const { return m_data; }
  int getType() const { return m_type; }
  zge::LabelTTF* getLabel() const { return m_label; }
  zge::MenuItemSprite* getReceiveItem() const { return m_receiveItem; }
  zge::Menu* getReceiveMenu() const { return m_receiveMenu; }
  zge::Sprite* getDoneMark() const { return m_doneMark; }
  bool isScrolling() const { return m_scrolling; }

 private:
  ShareDialog* m_dialog = nullptr;  // the dialog outlives its rows
  const haveReceivedItemData* m_data = nullptr;
  int m_type = RECEIVED_DONE;
  zge::ClippingNode* m_clip = nullptr;
  zge::LabelTTF* m_label = nullptr;
  zge::Menu* m_receiveMenu = nullptr;
  zge::MenuItemSprite* m_receiveItem = nullptr;
  zge::Sprite* m_doneMark = nullptr;
  bool m_scrolling = false;
};
