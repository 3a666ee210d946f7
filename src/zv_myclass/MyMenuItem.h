// Menu-item factories: the pressed picture brightened and 5 % larger, the disabled one grey.
#pragma once
#include <string>

#include "platform/engine/Menu.h"

class MyMenuItem {
 public:
  static zge::MenuItemSprite* createMyMenuItem(const std::string& normalFrame, const std::string& selectedFrame,
                                               zge::Ref* target, zge::SEL_MenuHandler selector);
  static zge::MenuItemSprite* createMyMenuItem(zge::Node* normalSprite, zge::Node* selectedSprite, zge::Ref* target,
                                               zge::SEL_MenuHandler selector);
  static zge::MenuItemSprite* createMyMenuItem2(const std::string& normalFrame, const std::string& selectedFrame,
                                                zge::Ref* target, zge::SEL_MenuHandler selector);
  static zge::MenuItemSprite* createMyMenuItem3(const std::string& normalFrame, const std::string& selectedFrame,
                                                zge::Ref* target, zge::SEL_MenuHandler selector);
  static zge::MenuItemSprite* createMyMenuItemGray(const std::string& normalFrame, const std::string& selectedFrame,
                                                   zge::Ref* target, zge::SEL_MenuHandler selector);
  static void resetImage(zge::MenuItemSprite* item, zge::Node* normalSprite, zge::Node* selectedSprite);
  // Scale 1.05, moved back by 2.5 % of its size so it stays centred over the normal image.
  static void centreEnlarged(zge::Node* image);
};

// Size-fitting helpers; each does nothing for a null node (or one without a size).
class GameUiPublicCode {
 public:
  static void fitToBgSize(const zge::Size& size, zge::Node* node);
  static void fitToParentNode(zge::Node* parent, zge::Node* node);
  static void fitTheScreen(const zge::Size& size, zge::Node* node);
};
