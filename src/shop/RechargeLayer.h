// The shop: payment-channel tabs, the products of the current channel in two columns, and the
// gift-pack panel with its buy-now button and holiday banner. Products come from 4/467, one per
// packet, into per-type caches that live for the whole run; the payment is the Java part's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "zv_net/NotifyRecords.h"

class ImageButton;

// Tabs.
enum rechargeType { RT_NONE = 0, RT_SMS = 1, RT_ALIPAY = 2, RT_BANK = 3, RT_CARD = 4, RT_WEIXIN = 5, RT_SANWANG = 6 };
enum rechargeCardType { RCT_NONE = 0, RCT_HUAFEI = 1, RCT_YOUXI = 2, RCT_ZEVAN = 3 };

// Process-wide channel classes, worked out by RechargeLayer::init from sSDKName.
extern uint8_t is_SDK_Pay;
extern uint8_t is_SMS_Fenfa;

class RechargeLayer : public zge::Layer {
 public:
  static constexpr int kGameKind = 370;
  static constexpr float kRequestTimeout = 15.0f;  // a list that never ends gives up here
  static constexpr int kShopTypes = 8;             // 0 gift pack, 1..7 channels
  enum class CacheState { Empty, Requested, Complete };

  static bool isShowed;

  static RechargeLayer* create();
  RechargeLayer();
  ~RechargeLayer() override;
  bool init() override;
  const char* kind() const override { return "RechargeLayer"; }

  void showLayer();
  // Opens the tab (0: the default) when the screen enters, for openers that only add it.
  void openOnEnter(int tab) { m_openTab = tab; }
  void showLayer(int tab);

  // ---- rules, pure ----
  static void applyChannelName(const std::string& name);
  static bool giftRestricted();
  // Zeroes the figures of a product over its channel's price cap.
  static void applyPriceCap(tagCZCITYResult& r);
  // The tab a request ends on (falling back by the pay bits); 0: nothing opens.
  static int resolveTab(int tab, uint32_t features);
  // The tab showLayer opens: the default, or the one forced by the channel.
  static int defaultTab();
  static int forcedTab(int tab);
  static int shopTypeForTab(int tab);
  static int payKindForTab(int tab);
  // A product may be paid: buyable and at least one yuan; whole yuan where the channel bills whole
  // yuan only. The amount charged is then exactly price / 100.
  static bool payableFen(int32_t priceFen, bool wholeYuanOnly);
  static bool channelNeedsWholeYuan();
  // The settings key of the once-a-day tips record of a user.
  static std::string tipsKey(uint32_t userId);

  // ---- caches (tests) ----
  static const std::vector<tagCZCITYResult*>& cache(int shopType);
  static CacheState cacheState(int shopType);
  static tagCZCITYResult* giftRecord();
  static void resetCaches();

  // ---- state (tests) ----
  int currentTab() const { return m_currentTab; }
  bool isLocked() const { return m_lockLayer != nullptr; }
  zge::MenuItemSprite* buyNowButton() const { return m_buyNow; }
  ImageButton* giftTitle() const { return m_giftTitle; }
  zge::ScrollView* scrollView() const { return m_scrollView; }
  zge::Node* itemContainer() const { return m_itemContainer; }
  zge::Sprite* holidaySprite() const { return m_holidaySprite; }

  // ---- handlers ----
  void topMeneClickCallBack(zge::Ref* sender);
  void buyClickCallBack(zge::Ref* sender);
  void immediatelyBuyClickCallBack(zge::Ref* sender);
  void dissmiss(zge::Ref* sender = nullptr);
  void recvShopMsg(zge::Ref* object);
  void stopLockScreen(zge::Ref* object);
  void showHolidayImg(zge::Ref* object);
  void update(float dt) override;
  // The prepaid-card pop-up under the card tab; nothing calls it (the card tab opens a page).
  void initChongZhiKa(tagCZCITYResult* record, int unused);
  void rechargeCardClickCallBack(zge::Ref* sender);
  int cardType() const { return m_cardType; }

  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

 private:
  void initZVRechargeLayer(int tab);
  void requestRechargeData(int shopType);
  void buildList(int shopType);
  void initGiftItem(tagCZCITYResult* record);
  void renewTipsRecord();
  void lockScene(const char* text);
  void lockSceneFor(const char* text, float seconds);
  void unLockScene();
  void endRequest(bool discard);
  void setTabPicture(int tag, const char* frame);
  void liftAboveDialogs();
  int currentShopType() const;
  void setCardPicture(int tag, const char* frame);
  void showCardList(int shopType);
  void zeVanCard();
  static constexpr int kCardMenuTag = 7;
  zge::Sprite* m_cardPopup = nullptr;
  int m_cardType = 0;

  zge::Sprite* m_holidaySprite = nullptr;
  std::string m_holidayPath;
  bool m_bannerRequested = false;
  bool m_tipsPending = true;
  bool m_alive = false;  // on screen; a late banner download reads it
  int m_currentTab = 0;
  int m_openTab = -1;
  zge::ScrollView* m_scrollView = nullptr;
  zge::LayerColor* m_itemContainer = nullptr;
  zge::Menu* m_tabMenu = nullptr;
  zge::MenuItemSprite* m_buyNow = nullptr;
  ImageButton* m_giftTitle = nullptr;
  zge::Node* m_giftPanel = nullptr;
  zge::Sprite* m_notice = nullptr;
  zge::LayerColor* m_lockLayer = nullptr;
  float m_lockCountdown = 0;
  float m_timedLock = 0;
  int m_requestedType = -1;  // the list the request lock waits for
  float m_requestClock = 0;
};
