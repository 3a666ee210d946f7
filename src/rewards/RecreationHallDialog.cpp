/*
 * Lays out the hall's cards inside a shared frame and turns one tap into one notification. The
 * cards and the gold button share a single path through choose(), which latches m_chosen,
 * dismisses the frame and then posts. The registry entry creates and shows the window, so callers
 * need only its name. init() must succeed before show(), because show() hands the content to the
 * frame made there.
 */
#include "rewards/RecreationHallDialog.h"

#include "core/DialogRegistry.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "rewards/RecreationHallItem.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_myclass/ImageButton.h"

// Follows the object's lifetime, not its visibility: the constructor sets it and the destructor
// clears it, and the registry's second lambda reads it.
bool RecreationHallDialog::isShowed = false;

namespace {
const bool kRegistered = [] {
  DialogRegistry::set(
      "RecreationHallDialog",
      [](const DialogArgs&) -> zge::Node* {
        RecreationHallDialog* d = RecreationHallDialog::create();
        if (d) d->show();
        return d;
      },
      [] { return RecreationHallDialog::isShowed; });
  return true;
}();
}  // namespace

RecreationHallDialog::RecreationHallDialog() { isShowed = true; }
RecreationHallDialog::~RecreationHallDialog() { isShowed = false; }

RecreationHallDialog* RecreationHallDialog::create() { return zge::createAndInit<RecreationHallDialog>(); }

// Without user data the gate stays closed. The feature word holds the switch bit and also yields
// the minimum age.
bool RecreationHallDialog::goldDrawGateHolds() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u && (static_cast<uint32_t>(g_GlobalUnits.m_nFeatureWord) & FEATURE_GOLD_DRAW) &&
         u->lAge >= featureGoldDrawMinAge(g_GlobalUnits.m_nFeatureWord) && sSDKName != "jrtt";
}

bool RecreationHallDialog::init() {
  if (!zge::Layer::init()) return false;
  m_frame = TaskAndActivityDialogBase::create(TAA_RECREATION_HALL);
  if (!m_frame) return false;
  m_frame->useStandardEntrance(this);
  setContentSize(m_frame->getPanel()->getContentSize());
  m_first = RecreationHallItem::create(RH_LOGIN_DRAW, this);
  m_second = RecreationHallItem::create(RH_ROUNDS_DRAW, this);
  if (!m_first || !m_second) return false;
  addChild(m_first);
  addChild(m_second);
  const float w = m_first->getContentSize().width, h = m_first->getContentSize().height;
  if (goldDrawGateHolds()) {
    LayoutUtil::layoutParentCenter(m_first, zge::Vec2(-w / 2, -h / 2));
    m_goldButton = ImageButton::create("entry_btn_jbcj.png", "entry_btn_jbcj.png", this,
                                       menu_selector(RecreationHallDialog::toJinBiChouJiang), -2);
    m_goldButton->setName("hall-gold-draw");
    addChild(m_goldButton, 2);
    LayoutUtil::layoutParentCenter(m_goldButton, zge::Vec2(-w - 30, -15));
  } else {
    LayoutUtil::layoutParentCenter(m_first, zge::Vec2(-w - 15, -h / 2));
  }
  // With 300-wide cards, the button moves the first card from offset -315 to -150 and widens the
  // gap from 15 to 30.
  const float gap = m_goldButton ? 30 : 15;
  m_second->setPosition({m_first->getPositionX() + w + gap, m_first->getPositionY()});
  return true;
}

void RecreationHallDialog::show() {
  if (m_frame) m_frame->attachContent(this, true);
}

void RecreationHallDialog::onEnter() {
  zge::Layer::onEnter();
  setKeypadEnabled(true);
}

void RecreationHallDialog::onExit() {
  ZV_Music::stopAllSound();
  setKeypadEnabled(false);
  zge::Layer::onExit();
}

// The keypad goes off first, so a repeated back press does not dismiss the frame again while it
// closes.
void RecreationHallDialog::keyBackClicked() {
  setKeypadEnabled(false);
  if (m_frame) m_frame->dismiss();
}

void RecreationHallDialog::choose(const char* notification) {
  // One draw per hall: a second tap while the frame shrinks must not open a second one.
  if (m_chosen || !notification || !m_frame || m_frame->isClosing()) return;
  // Latched before dismiss() and the post, so a call arriving during either one returns early.
  m_chosen = true;
  m_frame->dismiss();
  zge::NotificationCenter::getInstance()->postNotification(notification);
}

void RecreationHallDialog::toJinBiChouJiang(zge::Ref*) {
  if (m_chosen) return;
  if (m_goldButton) m_goldButton->setDisabled(true);
  choose("MSG_UI_LUCKDRAWDIALOG_JBCJ");
  ZV_Music::playButtonSound();
}
