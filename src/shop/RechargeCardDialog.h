// The prepaid-card form (card number, password, denomination, card kind or operator), its input
// bars and their pick list. Nothing reaches it, and its OK button only closes it.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/EditBox.h"
#include "platform/engine/Engine.h"

class ModelDialog;

// The numbers are an outside contract: the dialog registry passes them as a plain kind that is
// cast to this type, so renumbering would open another form.
enum RCDT_TYPE { RCDT_PHONE = 1, RCDT_ZEVAN = 2, RCDT_GAME = 3 };
enum INPUT_BAR_TYPE { IBT_INPUT = 1, IBT_CHOOSE = 2 };

// A label with an edit box beside it. The text methods use the box without a test, so a bar must
// come from create(), which builds it.
class RechargeCardInputBar : public zge::Node, public zge::EditBoxDelegate {
 public:
  static RechargeCardInputBar* create(const std::string& label, int maxLength, const std::string& placeholder,
                                      INPUT_BAR_TYPE type, zge::EditBoxInputFlag flag);
  const char* kind() const override { return "RechargeCardInputBar"; }
  bool initBar(const std::string& label, int maxLength, const std::string& placeholder, INPUT_BAR_TYPE type,
               zge::EditBoxInputFlag flag);
  void setText(const std::string& text);
  std::string getText() const;
  // Sets who hears a tap on a choosing bar; it is unrelated to the edit box's delegate, which is
  // the bar itself.
  void setDelegate(zge::Ref* target, zge::SEL_MenuHandler selector);
  void selectedCallBack(zge::Ref* sender);
  void editBoxReturn(zge::EditBox*) override {}
  zge::EditBox* editBox() const { return m_box; }
  zge::MenuItem* chooser() const { return m_item; }

 private:
  zge::EditBox* m_box = nullptr;
  // Stays null on IBT_INPUT bars.
  zge::MenuItem* m_item = nullptr;
};

// Lives for one choice: a picked row or a touch outside the rows removes it.
class InputChooseLayer : public zge::Layer {
 public:
  static InputChooseLayer* create(const std::vector<std::string>& items, RechargeCardInputBar* bar);
  const char* kind() const override { return "InputChooseLayer"; }
  bool initList(const std::vector<std::string>& items, RechargeCardInputBar* bar);
  void picked(zge::Ref* sender);
  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;

 private:
  zge::RefPtr<RechargeCardInputBar> m_bar;
  zge::Menu* m_menu = nullptr;
};

class RechargeCardDialog : public zge::Layer {
 public:
  static RechargeCardDialog* create(RCDT_TYPE type);
  const char* kind() const override { return "RechargeCardDialog"; }
  bool initForm(RCDT_TYPE type);
  void show();
  void dismiss();
  void onMenuOkClicked(zge::Ref* sender);
  void onMenuCloseClicked(zge::Ref* sender);
  void choseMianEClickCallBack(zge::Ref* sender);
  void choseYunYingShangCallBack(zge::Ref* sender);
  void onEnterTransitionDidFinish() override;
  RCDT_TYPE type() const { return m_type; }

 private:
  RCDT_TYPE m_type = RCDT_PHONE;
  // Null until show(), and so also the mark that the form has not been shown.
  ModelDialog* m_host = nullptr;
  zge::Scale9Sprite* m_panel = nullptr;
  // By index: card number, password, denomination, then operator or card kind. The panel owns
  // them. The last two stay null on an RCDT_ZEVAN form.
  RechargeCardInputBar* m_bars[4] = {};
};
