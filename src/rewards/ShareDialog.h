// The red-packet share window (frame kind 4): the player's share code sent through WeChat, the
// first-share reward, a friend's code redeemed, and the list of friends whose rewards the player
// collects one by one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/EditBox.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollView.h"
#include "rewards/ShareReplies.h"
#include "rewards/TaskAndActivityDialogBase.h"

namespace zge {
class LabelTTF;
class MenuItemSprite;
class ParticleSystemQuad;
class Sprite;
}  // namespace zge
class ImageButton;
class UIMessageBox;
class HaveReceivedItem;

// As a TaaEntrance the window can be passed to the frame's useStandardEntrance(); it overrides
// none of the entrance hooks here, so the base's own behaviour applies.
class ShareDialog : public zge::Layer,
                    public zge::EditBoxDelegate,
                    public zge::TableViewDataSource,
                    public zge::TableViewDelegate,
                    public TaaEntrance {
 public:
  // Static, so it is not destroyed with a dialog and is shared by all instances.
  static std::string m_fxNumber;  // the last share code received
  // One flag for all instances, whereas the frame keeps a count in its isShow.
  static bool isShowed;

  static ShareDialog* create();
  ShareDialog();
  ~ShareDialog() override;
  const char* kind() const override { return "ShareDialog"; }
  bool init() override;
  void show();

  // The requests; every outside value is percent-encoded.
  static std::string friendsUrl(uint32_t userId);
  // These builders are static, so a URL can be made without a dialog instance.
  static std::string codeUrl(uint32_t userId);
  static std::string shareDoneUrl(const std::string& mid, const std::string& code);
  // Here the code comes before mid, while shareDoneUrl() takes mid first. Both are strings, so a
  // swapped call still compiles.
  static std::string redeemUrl(uint32_t userId, const std::string& code, const std::string& mid);
  // Takes the row's sid alone, the field readFriends() requires before it leaves a row
  // collectable.
  static std::string collectUrl(int sid);
  // Whether a failed download's URL is one of this window's requests.
  static bool isOwnRequest(const std::string& url);

  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  // Answers (object: the URL requested).
  void getShareUserList(zge::Ref* url);
  void getShareNumber(zge::Ref* url);
  void sendShareSucessCallback(zge::Ref* url);
  void convertShareNumber(zge::Ref* url);
  void shareFinish(zge::Ref* url);
  // The failure brings the URL that was requested; isOwnRequest() is the test for whether it
  // belongs to this window.
  void downLoadError(zge::Ref* url);
  void shareSuccess(zge::Ref* text);

  // Buttons.
  void shareToFriendsClickCallBack(zge::Ref* sender);
  void shareConvertCodeClickCallBack(zge::Ref* sender);
  void sureConvertCodeClickCallBack(zge::Ref* sender);
  void shareToWXHY(zge::Ref* sender);
  void shareToWXPYQ(zge::Ref* sender);
  // A row asks for its friend's reward.
  void collect(HaveReceivedItem* item, const zge::Vec2& worldFrom);

  // The coin flight from a world point to the gold bar.
  void fadeOutAddWearth(const zge::Vec2& start);
  void coinRootNodeFade(bool out, float t);

  // Edit box and table.
  void editBoxEditingDidBegin(zge::EditBox* box) override;
  void editBoxEditingDidEnd(zge::EditBox* box) override;
  void editBoxTextChanged(zge::EditBox* box, const std::string& text) override;
  void editBoxReturn(zge::EditBox* box) override;
  void scrollViewDidScroll(zge::ScrollView*) override {}
  void scrollViewDidZoom(zge::ScrollView*) override {}
  // A tap on the row itself does nothing; a reward is asked for through collect().
  void tableCellTouched(zge::TableView*, zge::TableViewCell*) override {}
  // One fixed size for every row, however long its text; textScrolls() tells whether a text is
  // wider than its clip.
  zge::Size cellSizeForTable(zge::TableView*) override { return zge::Size(240, 65); }
  zge::TableViewCell* tableCellAtIndex(zge::TableView* table, unsigned idx) override;
  // Read live from m_rows, so after m_rows changes the table has to be reloaded before it asks for
  // cells by index again.
  unsigned numberOfCellsInTableView(zge::TableView*) override { return static_cast<unsigned>(m_rows.size()); }

  TaskAndActivityDialogBase* getFrame() const { return m_frame; }
  // The vector is const but the rows it points to are not, so a caller can still change a row's
  // fields.
  const std::vector<haveReceivedItemData*>& rows() const { return m_rows; }
  zge::MenuItemSprite* getShareItem() const { return m_shareItem; }
  zge::MenuItemSprite* getCodeItem() const { return m_codeItem; }
  zge::MenuItemSprite* getCodeOkItem() const { return m_codeOkItem; }
  zge::EditBox* getCodeEditBox() const { return m_codeEditBox; }
  zge::LabelTTF* getCountLabel() const { return m_countLabel; }
  UIMessageBox* getSuccessBox() const { return m_successBox; }
  int64_t firstShareGold() const { return m_firstShareGold; }
  int coinCount() const { return m_coinCount; }

 private:
  // The frame is going: taps do nothing more.
  bool closing() const;
  void request(const std::string& url, zge::SEL_CallFuncO answer, bool lock);
  void messageBox(const std::string& text);
  void content(zge::Node* box);
  void shareSuccessContent(zge::Node* box);
  void closeCodeEntry();
  void receiveSuccess();
  void sendShare(int kind);
  void fadeOutAnimationCallBack(zge::Node* coin);
  void showZengJiaJinBi();
  // std::optional reaches this header through ShareReplies.h. The pair has the shape of
  // ShareGain's gold and coupons, where an empty value means unchanged.
  void setBalances(const std::optional<int32_t>& gold, const std::optional<int32_t>& coupons);
  // A row without a usable sid keeps the default 0, so several text rows may share that value.
  HaveReceivedItem* itemForSid(int sid);

  // Assigning to these raw node pointers retains nothing by itself, and they are null until set.
  TaskAndActivityDialogBase* m_frame = nullptr;
  zge::Node* m_coinRoot = nullptr;
  zge::ParticleSystemQuad* m_coinParticle = nullptr;
  // Bare pointers: clearing the vector frees no row.
  std::vector<haveReceivedItemData*> m_rows;
  zge::TableView* m_table = nullptr;
  zge::Node* m_codeLayer = nullptr;
  zge::EditBox* m_codeEditBox = nullptr;
  zge::MenuItemSprite* m_codeOkItem = nullptr;
  zge::MenuItemSprite* m_shareItem = nullptr;
  zge::MenuItemSprite* m_codeItem = nullptr;
  zge::Node* m_hintNode = nullptr;
  zge::LabelTTF* m_info1Label = nullptr;
  zge::LabelTTF* m_info2Label = nullptr;
  zge::LabelTTF* m_countLabel = nullptr;
  zge::LabelTTF* m_noFriendsLabel = nullptr;
  // readCode() accepts a reply that has a code but no link or title, and gives empty strings for
  // them.
  std::string m_shareUrl, m_shareTitle;
  ImageButton* m_friendsButton = nullptr;
  ImageButton* m_momentsButton = nullptr;
  UIMessageBox* m_shareBox = nullptr;
  UIMessageBox* m_successBox = nullptr;
  // 64 bits wide like ShareGain::gain, since the difference of two 32-bit balances may not fit in
  // 32 bits.
  int64_t m_firstShareGold = 0;
  int m_animStep = 0;
  int m_coinCount = 0;
  bool m_codeOpen = false;
};
