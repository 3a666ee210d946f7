/*
 * Turns touches into menu actions. Menu follows one touch at a time: the touch selects the item
 * under it, moving changes the selection, and lifting activates whichever item is then selected.
 * Items run their selector and callback in activate(), and the sprite, label and toggle kinds add
 * child nodes that show their state. Menu registers for touches through Layer, so it reacts only
 * while on stage.
 */
#include "platform/engine/Menu.h"

#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"

namespace zge {

// Walks up to the root, because a node's own flag says nothing about a hidden ancestor. A null
// node counts as visible.
bool isVisibleInTree(const Node* n) {
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector) {
  auto* m = new MenuItem();
  m->initWithTarget(target, selector);
  m->autorelease();
  return m;
}

MenuItem::~MenuItem() = default;

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector) {
  m_anchorPoint = Vec2(0.5f, 0.5f);
  setTarget(target, selector);
  m_enabled = true;
  m_selected = false;
  return true;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector) {
  m_target = target;
  m_selector = selector;
}

void MenuItem::activate() {
  if (!m_enabled) return;
  // A handler may remove this item from its menu, so the reference keeps it alive until both calls
  // are done.
  RefPtr<Ref> keep(this);
  if (m_target && m_selector) (m_target->*m_selector)(this);
  if (m_callback) {
    // Runs a copy, so a handler that replaces m_callback does not destroy the function being
    // executed.
    auto cb = m_callback;
    cb(this);
  }
}

// Box in the parent's space, without scale or rotation: position (100, 50), size 40 x 20 and a
// centre anchor give (80, 40, 40, 20).
Rect MenuItem::rect() const {
  return Rect(m_position.x - m_contentSize.width * m_anchorPoint.x,
              m_position.y - m_contentSize.height * m_anchorPoint.y, m_contentSize.width, m_contentSize.height);
}

// ---- sprite items ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector) {
  return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler selector) {
  auto* m = new MenuItemSprite();
  if (m->initWithNormalSprite(normal, selected, disabled, target, selector)) {
    m->autorelease();
    return m;
  }
  delete m;
  return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                          SEL_MenuHandler selector) {
  initWithTarget(target, selector);
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  if (m_normal) setContentSize(m_normal->getContentSize());
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

std::string MenuItemSprite::describe() const { return m_normal ? m_normal->describe() : std::string(); }

// Puts n in the slot as a child and removes the previous image; null just empties the slot. The
// anchor is moved to the corner so that the image lines up with the item's own box.
void MenuItemSprite::replaceImage(Node*& slot, Node* n, int tag) {
  // Without this check, a node already in the slot would be added again and then removed as the
  // old image.
  if (n == slot) return;
  if (n) {
    n->setAnchorPoint(Vec2(0, 0));
    addChild(n, 0, tag);
  }
  if (slot) removeChild(slot, true);
  slot = n;
  updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* n) {
  replaceImage(m_normal, n, 1);
  // Only the normal image sets the size, and so the touch area. Clearing it leaves the last size
  // in place.
  if (m_normal) setContentSize(m_normal->getContentSize());
}
void MenuItemSprite::setSelectedImage(Node* n) { replaceImage(m_selectedImage, n, 2); }
void MenuItemSprite::setDisabledImage(Node* n) { replaceImage(m_disabled, n, 3); }

void MenuItemSprite::selected() {
  MenuItem::selected();
  updateImagesVisibility();
}
void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}
void MenuItemSprite::setEnabled(bool e) {
  MenuItem::setEnabled(e);
  updateImagesVisibility();
}

// Shows one image and hides the others. A state without its own image falls back to the normal
// one, and a disabled item never shows the selected image.
void MenuItemSprite::updateImagesVisibility() {
  Node* show = m_normal;
  if (!m_enabled && m_disabled)
    show = m_disabled;
  else if (m_enabled && m_selected && m_selectedImage)
    show = m_selectedImage;
  for (Node* n : {m_normal, m_selectedImage, m_disabled})
    if (n) n->setVisible(n == show);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile, Ref* target,
                                     SEL_MenuHandler selector) {
  return create(normalFile, selectedFile, "", target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Ref* target, SEL_MenuHandler selector) {
  Sprite* n = Sprite::create(normalFile);
  // The normal image is required. If one of the others fails to load, its slot stays empty and the
  // normal image stands in.
  if (!n) return nullptr;
  Sprite* s = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
  Sprite* d = disabledFile.empty() ? nullptr : Sprite::create(disabledFile);
  auto* m = new MenuItemImage();
  m->initWithNormalSprite(n, s, d, target, selector);
  m->autorelease();
  return m;
}

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, SEL_MenuHandler selector) {
  auto* m = new MenuItemLabel();
  m->initWithTarget(target, selector);
  m->setLabel(label);
  m->setCascadeColorEnabled(true);
  m->setCascadeOpacityEnabled(true);
  m->autorelease();
  return m;
}

// The item takes the label's size so that touches match what is shown. Null removes the label but
// keeps the size.
void MenuItemLabel::setLabel(Node* label) {
  if (label) {
    label->setAnchorPoint(Vec2(0, 0));
    addChild(label);
    setContentSize(label->getContentSize());
  }
  if (m_label) removeChild(m_label, true);
  m_label = label;
}

void MenuItemLabel::setString(const std::string& s) {
  // Works for LabelTTF only; with another kind of label, or none, the call does nothing. The size
  // is copied again because new text changes the touch area.
  if (auto* l = dynamic_cast<LabelTTF*>(m_label)) {
    l->setString(s);
    setContentSize(l->getContentSize());
  }
}

MenuItemToggle* MenuItemToggle::create(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items) {
  auto* m = new MenuItemToggle();
  m->initWithTarget(target, selector);
  for (MenuItem* i : items) {
    if (!i) continue;
    // Only the current choice is a child, so the toggle holds its own reference to each item; the
    // destructor gives them back.
    i->retain();
    m->m_items.push_back(i);
  }
  // An index outside the list, so that setSelectedIndex(0) is not taken for no change and finds no
  // old item to remove.
  m->m_index = UINT32_MAX;
  m->setSelectedIndex(0);
  m->autorelease();
  return m;
}

MenuItemToggle::~MenuItemToggle() {
  for (auto* i : m_items) i->release();
}

void MenuItemToggle::setSelectedIndex(unsigned i) {
  if (m_items.empty() || i >= m_items.size() || i == m_index) return;
  // Removed without cleanup, because the item stays in m_items and may be shown again.
  if (m_index < m_items.size()) removeChild(m_items[m_index], false);
  m_index = i;
  MenuItem* item = m_items[i];
  item->setAnchorPoint(Vec2(0, 0));
  item->setPosition(0, 0);
  addChild(item);
  setContentSize(item->getContentSize());
}

void MenuItemToggle::activate() {
  // Advances before the handlers run, so they see the new choice. With three items, index 2 wraps
  // to 0.
  if (m_enabled && !m_items.empty()) setSelectedIndex((m_index + 1) % static_cast<unsigned>(m_items.size()));
  MenuItem::activate();
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* i = selectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* i = selectedItem()) i->unselected();
}

// ---- menu ----

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  auto* m = new Menu();
  if (m->initWithArray(items)) {
    m->autorelease();
    return m;
  }
  delete m;
  return nullptr;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
  // Sets the fields directly, since the new menu is not on stage yet; Layer::onEnter() does the
  // registration later.
  m_touchEnabled = true;
  m_touchMode = TouchMode::OneByOne;
  m_touchPriority = kMenuHandlerPriority;
  Size win = Director::getInstance()->getWinSize();
  m_ignoreAnchor = true;
  m_anchorPoint = Vec2(0.5f, 0.5f);
  setContentSize(win);
  setPosition(win.width / 2, win.height / 2);
  // Rising z values keep the items in array order.
  int z = 0;
  for (MenuItem* i : items)
    if (i) addChild(i, z++);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

void Menu::addChild(Node* child, int zOrder, int tag) {
  Layer::addChild(child, zOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
  // Forgets the item before it may be freed; otherwise the next move or lift would use a dead
  // pointer.
  if (child == m_selectedItem) {
    m_selectedItem = nullptr;
    m_tracking = false;
  }
  Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
  // Leaving in mid-touch clears the highlight and the tracking; a leftover m_tracking would make
  // the menu refuse touches after its return.
  if (m_tracking && m_selectedItem) m_selectedItem->unselected();
  m_tracking = false;
  m_selectedItem = nullptr;
  Layer::onExit();
}

void Menu::registerWithTouchDispatcher() {
  Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, true);
}

void Menu::setHandlerPriority(int p) {
  // Changes the priority of the existing registration; the stored value serves the next onEnter().
  Director::getInstance()->getTouchDispatcher()->setPriority(p, this);
  m_touchPriority = p;
}

// Searches from the end of the child list, so the later of two overlapping items wins. The point
// is converted to the item's own space, which lets a plain box test work for scaled or rotated
// items.
MenuItem* Menu::itemForTouch(Touch* touch) {
  Vec2 world = touch->getLocation();
  const auto& children = getChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    Vec2 local = item->convertToNodeSpace(world);
    Size s = item->getContentSize();
    if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
  }
  return nullptr;
}

bool Menu::ccTouchBegan(Touch* touch, Event*) {
  // A second touch is refused while one is tracked. The whole parent chain is checked here,
  // because itemForTouch() looks only at the item's own flag.
  if (m_tracking || !m_enabled || !isVisibleInTree(this)) return false;
  m_selectedItem = itemForTouch(touch);
  if (!m_selectedItem) return false;
  m_selectedItem->selected();
  m_tracking = true;
  return true;
}

void Menu::ccTouchMoved(Touch* touch, Event*) {
  if (!m_tracking) return;
  MenuItem* now = itemForTouch(touch);
  // Tracking goes on even when no item is under the touch, so sliding off drops the highlight and
  // sliding back restores it.
  if (now == m_selectedItem) return;
  if (m_selectedItem) m_selectedItem->unselected();
  m_selectedItem = now;
  if (m_selectedItem) m_selectedItem->selected();
}

void Menu::ccTouchEnded(Touch* touch, Event*) {
  (void)touch;
  if (!m_tracking) return;
  m_tracking = false;
  MenuItem* item = m_selectedItem;
  // Cleared before the handler runs, so a handler that closes or changes the menu finds no touch
  // in progress.
  m_selectedItem = nullptr;
  if (item) {
    RefPtr<MenuItem> keep(item);
    // Must come before activate(): a toggle switches items there, and the highlight has to be
    // taken off the item that got it.
    item->unselected();
    item->activate();
  }
}

void Menu::ccTouchCancelled(Touch*, Event*) {
  if (!m_tracking) return;
  m_tracking = false;
  // Takes off the highlight without activating the item.
  if (m_selectedItem) m_selectedItem->unselected();
  m_selectedItem = nullptr;
}

// Stacks the children downwards in list order, centred on y = 0; the positions assume centre
// anchors. Starting at -padding leaves one gap fewer than there are items. Heights 20 and 30 with
// padding 10 give h = 60 and y = 30, so the centres land at 20 and -15.
void Menu::alignItemsVerticallyWithPadding(float padding) {
  float h = -padding;
  for (Node* c : getChildren()) h += c->getContentSize().height * c->getScaleY() + padding;
  float y = h / 2;
  for (Node* c : getChildren()) {
    float ch = c->getContentSize().height * c->getScaleY();
    c->setPosition(0, y - ch / 2);
    y -= ch + padding;
  }
}

// The same from left to right: widths 40 and 60 with padding 20 give w = 120 and a start at -60,
// so the centres land at -40 and 30.
void Menu::alignItemsHorizontallyWithPadding(float padding) {
  float w = -padding;
  for (Node* c : getChildren()) w += c->getContentSize().width * c->getScaleX() + padding;
  float x = -w / 2;
  for (Node* c : getChildren()) {
    float cw = c->getContentSize().width * c->getScaleX();
    c->setPosition(x + cw / 2, 0);
    x += cw + padding;
  }
}

}  // namespace zge
