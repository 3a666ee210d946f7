// One game's icon on the hall's ring: the icon picture with its frame, name and state pictures,
// placed on a flat ellipse by its angle, larger and lighter toward the front.
#pragma once
#include <string>

#include "zv_myclass/GraySprite.h"
#include "zv_net/NotifyRecords.h"

namespace zge {
class LabelTTF;
class Sprite;
}  // namespace zge

class Icon_game : public GraySprite {
 public:
  static constexpr float kFocusScale = 1.25f;
  static constexpr int kOnlineFallback = 1200;

  // Null when the icon file cannot be loaded.
  static Icon_game* Icon_gameWith(float radius, float angle, float yRatio, const tagConfigObj& config);
  const char* kind() const override { return "Icon_game"; }

  // The icon and name files of a game in the storage folder.
  static std::string iconFile(int gameId);
  static std::string nameFile(int gameId);

  void set_rola(float angle);     // store and place
  void move_rola(float delta);    // place at the stored angle + delta, not stored
  void change_rola(float angle);  // place
  void setFocus_rola(float angle);  // store and place without the depth effects
  void setaddxyRotio(float ratio) { m_addYRatio = ratio; }
  void setFocus(bool on);
  bool isFocus() const { return m_focus; }
  float getRola() const { return m_angle; }
  float depth() const { return m_depth; }
  const tagConfigObj& config() const { return m_config; }
  zge::LabelTTF* onlineLabel() const { return m_online; }

  // Depth at an angle: 1 in front (180), 0 at the back (0).
  static float depthAt(float angle);

 private:
  bool initIcon_game(float radius, float angle, float yRatio, const tagConfigObj& config);
  void place(float angle, bool depthEffects);
  void lightPictures(float light);

  tagConfigObj m_config;
  float m_angle = 0, m_radius = 0, m_yRatio = 0, m_addYRatio = 0, m_depth = 0;
  zge::LabelTTF* m_online = nullptr;
  GraySprite* m_name = nullptr;
  zge::Sprite* m_frame = nullptr;
  GraySprite* m_state = nullptr;
  bool m_focus = false;
};
