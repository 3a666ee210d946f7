// Menus and menu items.
//
// A menu registers at -128 and swallows what it claims. It claims a touch that begins on a
// visible, enabled item while the menu and all its ancestors are visible; the item under the
// finger is selected as it moves, and the one under it when the touch ends is activated.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Node.h"

namespace zge {

class LabelTTF;

constexpr int kMenuHandlerPriority = -128;

class MenuItem : public Node {
 public:
  static MenuItem* create(Ref* target = nullptr, SEL_MenuHandler selector = nullptr);
  ~MenuItem() override;
  const char* kind() const override { return "MenuItem"; }
  bool initWithTarget(Ref* target, SEL_MenuHandler selector);
  // Runs the handler (target selector, then callback) when enabled.
  virtual void activate();
  virtual void selected() { m_selected = true; }
  virtual void unselected() { m_selected = false; }
  bool isSelected() const { return m_selected; }
  virtual void setEnabled(bool e) { m_enabled = e; }
  bool isEnabled() const { return m_enabled; }
  // Bounding rectangle in the parent's space.
  Rect rect() const;
  void setTarget(Ref* target, SEL_MenuHandler selector);
  void setCallback(std::function<void(Ref*)> cb) { m_callback = std::move(cb); }

 protected:
  Ref* m_target = nullptr;  // not retained, as the engine always did
  SEL_MenuHandler m_selector = nullptr;
  std::function<void(Ref*)> m_callback;
  bool m_selected = false;
  bool m_enabled = true;
};

// Normal, selected and disabled images; the one that fits the state is visible.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected, Ref* target = nullptr,
                                SEL_MenuHandler selector = nullptr);
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                SEL_MenuHandler selector);
  bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler selector);
  const char* kind() const override { return "MenuItemSprite"; }
  std::string describe() const override;
  void setNormalImage(Node* n);
  void setSelectedImage(Node* n);
  void setDisabledImage(Node* n);
  Node* getNormalImage() const { return m_normal; }
  Node* getSelectedImage() const { return m_selectedImage; }
  Node* getDisabledImage() const { return m_disabled; }
  void selected() override;
  void unselected() override;
  void setEnabled(bool e) override;

 protected:
  void updateImagesVisibility();
  void replaceImage(Node*& slot, Node* n, int tag);
  Node* m_normal = nullptr;
  Node* m_selectedImage = nullptr;
  Node* m_disabled = nullptr;
};

class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               Ref* target = nullptr, SEL_MenuHandler selector = nullptr);
  static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                               const std::string& disabledFile, Ref* target, SEL_MenuHandler selector);
  const char* kind() const override { return "MenuItemImage"; }
};

class MenuItemLabel : public MenuItem {
 public:
  static MenuItemLabel* create(Node* label, Ref* target = nullptr, SEL_MenuHandler selector = nullptr);
  const char* kind() const override { return "MenuItemLabel"; }
  Node* getLabel() const { return m_label; }
  void setLabel(Node* label);
  void setString(const std::string& s);

 private:
  Node* m_label = nullptr;
};

// Shows one of its items; activating advances to the next.
class MenuItemToggle : public MenuItem {
 public:
  static MenuItemToggle* create(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items);
  ~MenuItemToggle() override;
  const char* kind() const override { return "MenuItemToggle"; }
  void activate() override;
  void setSelectedIndex(unsigned i);
  unsigned getSelectedIndex() const { return m_index; }
  MenuItem* selectedItem() const { return m_items.empty() ? nullptr : m_items[m_index]; }
  void selected() override;
  void unselected() override;

 private:
  std::vector<MenuItem*> m_items;
  unsigned m_index = 0;
};

class Menu : public Layer {
 public:
  static Menu* create();
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
  template <typename... M>
  static Menu* create(MenuItem* first, M*... rest) {
    return createWithArray(std::vector<MenuItem*>{first, rest...});
  }
  bool initWithArray(const std::vector<MenuItem*>& items);
  const char* kind() const override { return "Menu"; }

  void addChild(Node* child, int zOrder, int tag) override;
  using Node::addChild;
  void removeChild(Node* child, bool cleanup = true) override;
  void onExit() override;

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(Touch* touch, Event* event) override;
  void ccTouchMoved(Touch* touch, Event* event) override;
  void ccTouchEnded(Touch* touch, Event* event) override;
  void ccTouchCancelled(Touch* touch, Event* event) override;

  void setEnabled(bool e) { m_enabled = e; }
  bool isEnabled() const { return m_enabled; }
  void setHandlerPriority(int p);
  void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
  void alignItemsVerticallyWithPadding(float padding);
  void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
  void alignItemsHorizontallyWithPadding(float padding);
  MenuItem* getSelectedItem() const { return m_selectedItem; }

 protected:
  MenuItem* itemForTouch(Touch* touch);
  MenuItem* m_selectedItem = nullptr;
  bool m_tracking = false;
  bool m_enabled = true;
};

// True when the node and all its ancestors are visible.
bool isVisibleInTree(const Node* node);

}  // namespace zge
