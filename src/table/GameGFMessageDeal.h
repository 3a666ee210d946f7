// The table's framework messages (event 11: subs 300 and 411 from the game server): the broadcast
// banner that slides down from the top edge, the tips of its parent FrameTask, and an expression
// show that no message reaches.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class Sprite;
}  // namespace zge
class FrameTask;

// A sub-300 message: u16 type, u16 text length L, L bytes of GB2312; valid when its size is at
// least 5 and exactly L + 4.
struct TableNoticeMessage {
  uint16_t type = 0;
  std::string text;  // UTF-8, at most kMaxText bytes, cut at a character
};

class GameGFMessageDeal : public zge::Layer, public BaseObject {
 public:
  static constexpr size_t kMaxText = 1024;
  static constexpr float kBannerIn = 0.2f;
  static constexpr float kBannerStay = 3.0f;
  static constexpr float kBannerOut = 0.4f;
  static constexpr int kBannerZ = 103;
  static constexpr int kLabelTag = 1;
  static constexpr float kExpressionFrameSeconds = 0.2f;

  static GameGFMessageDeal* create(FrameTask* owner);
  ~GameGFMessageDeal() override;
  bool initWithOwner(FrameTask* owner);
  const char* kind() const override { return "GameGFMessageDeal"; }

  static std::optional<TableNoticeMessage> readNotice(const uint8_t* body, size_t size);
  static bool isBroadcast(uint16_t type) { return type == 1 || type == 16 || type == 17; }

  void onGameGFMessage(const GameMessageArg& arg);
  // 1 when the message was taken, 0 when it was refused.
  int GFMessageDeal(const uint8_t* body, size_t size);
  int SubTaskDeal(const uint8_t* body, size_t size);

  void showGuangbo();
  void hideGuangbo();
  // Expressions: number 1..6, slot 0..2 (1 own seat, 2 left, 0 right).
  void showExpression(int number, int slot);
  void ExpressionDeal(const uint8_t* record, size_t size);
  int switchViewChairID(unsigned chair) const;
  // The sound of an expression: gender 1 "n", else "v".
  static std::string expressionSound(int number, int gender, int variant, bool jiangXi);

  zge::Sprite* banner() const { return m_banner; }
  zge::LabelTTF* bannerLabel() const { return m_label; }
  zge::Sprite* expression(int slot) const { return slot >= 0 && slot < 3 ? m_faces[slot] : nullptr; }

 private:
  FrameTask* m_owner = nullptr;
  zge::Sprite* m_banner = nullptr;
  zge::LabelTTF* m_label = nullptr;
  zge::Sprite* m_faces[3] = {};
};
