// The lobby: background and title, the user panel, the entry tiles, the small gift pack, the row
// of bottom buttons, the sound switch, the back button and the scrolling notice. It observes the
// answers of the services it uses, opens the dialogs of the shop and the rewards (through the
// dialog registry), starts the table with a quick start and, once entered, runs the start-up
// pop-up chain.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "zv_myclass/BaseLayer.h"

namespace zge {
class LabelAtlas;
class LabelTTF;
class MenuItemSprite;
class Sprite;
}  // namespace zge
class ImageButton;
class RoomUserInfoNew;
class GameEntryListLayer;
class SmallGiftLayer;
class TipBubbleLayer;
class UIMessageBox;

// Set by the lobby build for the channels whose SDK controls the tasks; never cleared.
extern bool is_SDK_Control_Task;

class RoomLayer : public BaseLayer {
 public:
  // The bottom buttons, in row order.
  enum class Bottom { Shop, Tasks, Activities, Ranking, Service, Share, Relief };
  // Where a quick start stands: one at a time, and none once the table has been asked for.
  enum class StartPhase { Idle, Leaving };

  static constexpr int kPromptZ = 106;
  static constexpr int kShareBadgeTag = 105;
  static constexpr float kLockSeconds = 10.0f;
  static constexpr int64_t kShareWeekSeconds = 604800;
  static constexpr int kStartDaySlot = 6, kLastShareSlot = 7, kReliefClaimsSlot = 8;
  static const char* const kProgress;  // "MSG_UI_ROMM_TANKUANG_PROGRESS"
  // The dialogs whose shown flags hold the Back key (with the prompt box and the message box).
  static const std::vector<const char*>& backKeyDialogs();

  static bool s_isGotoLuckDraw;
  static bool s_needJiuJi;
  static bool s_firstTimeShowHD;
  static bool s_firstTimeShowNewActivity;

  static zge::Scene* scene();
  static RoomLayer* create();
  RoomLayer();
  ~RoomLayer() override;
  bool init() override;
  const char* kind() const override { return "RoomLayer"; }
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void update(float dt) override;

  // ---- rules (pure) ----
  static bool isSdkControlChannel(const std::string& channel);
  static std::vector<Bottom> bottomRow(bool sdkControl, int flagInto, int weixinType);
  static float buttonX(int i, int n, float screenWidth) { return screenWidth / 2 + i * 130.0f - (n - 1) * 65.0f; }
  // A new day when the day of month, month or year of now is greater than that of the stored time.
  static bool isNewDay(int64_t stored, int64_t now);
  static int rechargeDefaultTag(const std::string& channel, int flagInto, int weixinType, const std::string& config);
  static bool judgeNeedShare(int64_t now, int64_t lastShare, int reliefClaims, int weixinType);
  // The gift-shop page's psd: MD5 hex of the MD5 hex of the password with ASCII letters lowered.
  static std::string giftShopDigest(const std::string& password);

  // ---- the screen ----
  void setChargeShow(bool show) { m_chargeShow = show; }
  bool chargeShow() const { return m_chargeShow; }
  void onRecharge(zge::Ref* sender);
  void onSoonRechageBtn(zge::Ref* sender);
  void toGameTable();
  void onStart(zge::Ref* sender);
  void onTask(zge::Ref* sender);
  void onHuoDong(zge::Ref* sender);
  void onRank(zge::Ref* sender);
  void onKefu(zge::Ref* sender);
  void onShareClick(zge::Ref* sender);
  void onLinQuJiuJi(zge::Ref* sender);
  void changeSoundState(zge::Ref* sender);
  void backPreScene(zge::Ref* sender);
  void keyBackClicked() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

  // ---- answers ----
  void onPesent(zge::Ref* record);
  void onCharge(zge::Ref* record);
  void onChargeTips(zge::Ref*) {}
  void onUpdateScore(zge::Ref* record);
  void onSoonRechage(zge::Ref* record);
  void onLingqu(zge::Ref* record);
  void listenBackToForeground(zge::Ref*) {}
  void listenBackToBackground(zge::Ref*) {}
  void onRechageFinishRequest(zge::Ref*) {}
  void onHttpRequestGonggaoFinish(zge::Ref*);
  void onHttpRequestTaskCompleted(zge::Ref*);
  void onSetInforResult(zge::Ref* record);
  void showZFBLiBao(zge::Ref*) {}
  void onLevelResultInfo(zge::Ref* record);
  void gotoShop(zge::Ref*);
  void onUmengFeed(zge::Ref*);
  void onDaojubao(zge::Ref*);
  void onDuixiaodian(zge::Ref*);
  void tanKuangProgressCallBack(zge::Ref*);
  void getSDKOrder(zge::Ref* record);
  void onReturnLoginLayer(zge::Ref*);
  void onMrflClickCallBack(zge::Ref*);
  void onDjflClickCallBack(zge::Ref*);
  void onJinBiChouJiang(zge::Ref*);
  void downLoadError(zge::Ref* url);

  // ---- chain and requests ----
  void todayFistTimeInRoomLayer();
  void checkUpDownLevel();
  void requestLuckDrawDataByType(int type, bool fromChain = false);
  void getLuckDrawCallBack(zge::Ref* url);
  void getLuckDrawCallBack2(zge::Ref* url);
  void getActivityConfigCallBack(zge::Ref* url);
  void getTaskCallBack(zge::Ref* url);
  void jinBiChouJiangCallBack(zge::Ref* url);
  void getShareCount(zge::Ref* url);
  void getRechargeConfigCallBack(zge::Ref* url);
  void getShareNumber(zge::Ref* url);
  void getRechargeConfig();
  int getRechargeDefaultTag() const;
  bool judgeNeedShare() const;
  void requestLinQuJiuJi(float dt);
  void shareTipBoxClose();
  void directerShare(zge::Ref* sender);
  void shareSuccess(zge::Ref* sender);
  void updateUserInfor(bool withNickname);

  // ---- for the road and the tests ----
  const std::vector<ImageButton*>& bottomButtons() const { return m_buttons; }
  ImageButton* bottomButton(Bottom which) const;
  RoomUserInfoNew* userPanel() const { return m_userInfo; }
  GameEntryListLayer* entryList() const { return m_entries; }
  SmallGiftLayer* smallGift() const { return m_smallGift; }
  zge::Sprite* shareBadge() const { return m_shareBadge; }
  TipBubbleLayer* reliefTip() const { return m_reliefTip; }
  zge::LabelTTF* noticeLabel() const { return m_notice; }
  int chainStep() const { return m_chainStep; }
  StartPhase startPhase() const { return m_startPhase; }
  const std::string& rechargeOrderConfig() const { return m_rechargeConfig; }
  int drawRequestsWaiting() const { return static_cast<int>(m_drawQueue.size()); }

 private:
  struct DrawRequest {
    int type;
    bool fromChain;
  };
  void buildBottomRow();
  void buildShareGlow(zge::Node* shareButton);
  void sendDrawRequest(const DrawRequest& request);
  void drawAnswered(int type, zge::Ref* url);
  void nextDrawRequest();
  void showGoldDraw(zge::Ref* url);
  // Opens a registered dialog on this layer at z; false when its slot is empty or it failed.
  zge::Node* openDialog(const char* name, int z, int kind = 0, zge::Ref* record = nullptr, const std::string& url = "");
  void prompt(int type, const char* text, int z = kPromptZ);
  void refreshPanelFromUser();
  void sparkle(zge::Node* button);
  void keFuDialogCallBack(zge::Node* content);
  void notNeedJiuJiContent(zge::Node* content);
  void shareTipBoxContent(zge::Node* content);
  void onQuKanKan(zge::Ref* sender);
  void onKefuFeedback(zge::Ref* sender);
  void onKefuRules(zge::Ref* sender);
  void enableButtons(float dt);
  void toLoginLayer(float dt);
  void removeObservers();
  void requestShareCount();
  void scrollNotice(float dt);
  bool frameShownOutsideHall() const;

  std::vector<ImageButton*> m_buttons;
  std::vector<Bottom> m_row;
  ImageButton* m_shopButton = nullptr;
  ImageButton* m_activityButton = nullptr;
  ImageButton* m_shareButton = nullptr;
  RoomUserInfoNew* m_userInfo = nullptr;
  GameEntryListLayer* m_entries = nullptr;
  SmallGiftLayer* m_smallGift = nullptr;
  zge::MenuItemSprite* m_soundItem = nullptr;
  zge::LabelTTF* m_notice = nullptr;
  zge::Node* m_noticeClip = nullptr;
  float m_noticeStartX = 0;
  UIMessageBox* m_kefuBox = nullptr;
  UIMessageBox* m_notBankruptBox = nullptr;
  UIMessageBox* m_shareBox = nullptr;
  TipBubbleLayer* m_reliefTip = nullptr;
  zge::Sprite* m_shareBadge = nullptr;
  ImageButton* m_shareBoxButton = nullptr;
  std::string m_rechargeConfig;
  bool m_chargeShow = true;
  int m_chainStep = 0;
  float m_sparkle[3] = {0, 0, 0};
  StartPhase m_startPhase = StartPhase::Idle;
  // One draw request on the wire at a time: both types share one cache file.
  std::deque<DrawRequest> m_drawQueue;
  bool m_drawInFlight = false;
  DrawRequest m_drawCurrent{0, false};
  bool m_firstRun = false;
};
