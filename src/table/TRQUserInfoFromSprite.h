// A seat panel of the table and of the result screen: face, level plate, level badge, and the
// nickname, gold and location lines, with a spinning turn marker that the turn clock shows and
// hides, and a blinking mark on the player's own panel. The panel's own picture is the
// transparent "trans.png"; its content size is the box the parts are laid out in.
#pragma once
#include <string>

#include "platform/engine/Label.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"

class GraySprite;

class TRQUserInfoFromSprite : public zge::Sprite {
 public:
  enum Kind : int { kSelf = 0, kLeft = 1, kRight = 2 };

  // An autoreleased panel at the position; null when "trans.png" cannot be used or the kind is
  // negative. The face shows "table_" + faceFrameName.
  static TRQUserInfoFromSprite* TRQUserInfoFromSpriteWith(const zge::Vec2& position, const std::string& faceFrameName,
                                                          int kind);
  using zge::Sprite::init;
  bool init(const zge::Vec2& position, const std::string& faceFrameName, int kind);
  const char* kind() const override { return "TRQUserInfoFromSprite"; }

  // Stores the values and shows them. A level without a plate or badge picture keeps the
  // pictures shown before (logged).
  void setUserInfo(const std::string& nickname, int gender, int gold, const std::string& location, int level);
  // The face shows "table_" + faceName; a name without a picture keeps the face (logged).
  void setFace(const std::string& faceName);
  // The blinking mark of the player's own panel (once).
  void setSelfIdentify();
  void setLabelColor(const zge::Color3B& nickname, const zge::Color3B& gold, const zge::Color3B& location);
  void resetTextColor();

  // The turn clock shows and hides the marker.
  zge::Sprite* getTurnMarker() const { return m_turnMarker; }
  void setTurnMarkerVisible(bool shown);

  // Kept for the callers that expect them; they change nothing.
  void showUserInfo(bool shown) { (void)shown; }
  void showLevelLabel() {}
  void runLevelLabelAction() {}
  void rotate(float dt) { (void)dt; }
  // A particle system at the foot of the badge, restarted; and stopped. Nothing calls them.
  void onParticeMoveStart(zge::ParticleSystemQuad* particle);
  void onParticeMoveDone(zge::ParticleSystemQuad* particle);

  int getPanelKind() const { return m_kind; }
  const std::string& getNickname() const { return m_nickname; }
  const std::string& getLocation() const { return m_location; }
  int getGold() const { return m_gold; }
  int getLevel() const { return m_level; }
  // The face frame as last set, "table_" included.
  const std::string& getFaceName() const { return m_faceName; }
  zge::Sprite* getFace() const { return m_face; }
  zge::Sprite* getLevelPlate() const { return m_levelPlate; }
  zge::Sprite* getLevelBadge() const { return m_levelBadge; }
  GraySprite* getInfoBox() const { return m_infoBox; }
  zge::LabelTTF* getNicknameLabel() const { return m_nicknameLabel; }
  // The second line: gold, or on the table's own panel the coupons the view hub writes there.
  zge::LabelTTF* getGoldLabel() const { return m_goldLabel; }
  zge::LabelTTF* getLocationLabel() const { return m_locationLabel; }

  static constexpr int kInfoBoxTag = 99;

 private:
  zge::LabelTTF* addLine(const zge::Vec2& where, const zge::Vec2& anchor);
  void showLevelPictures(int level, int gender);

  int m_kind = 0;
  std::string m_nickname, m_location, m_faceName;
  int m_gold = 0;
  int m_level = 0;
  zge::Sprite* m_face = nullptr;
  zge::Sprite* m_levelPlate = nullptr;
  zge::Sprite* m_turnMarker = nullptr;
  zge::Sprite* m_levelBadge = nullptr;
  zge::Sprite* m_selfMark = nullptr;
  GraySprite* m_infoBox = nullptr;
  zge::LabelTTF* m_nicknameLabel = nullptr;
  zge::LabelTTF* m_goldLabel = nullptr;
  zge::LabelTTF* m_locationLabel = nullptr;
};
