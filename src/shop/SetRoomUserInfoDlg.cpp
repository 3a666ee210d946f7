/*
 * Shows the player's profile as an editable card and sends the changed record to the login server.
 * Opening fills the shared g_GlobalUnits.m_modifyIndividual; face and gender changes edit it in
 * place, while the text boxes are read into it only in optOk(). That method converts a separate
 * copy to GB2312, hashes its password and passes it to changeInformation(). A new password waits
 * in a file-local string until PasswordKeeper hears the server's answer, which may come after the
 * card has closed. The layer takes touches itself and hands them on to its menus and edit boxes.
 */
#include "shop/SetRoomUserInfoDlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/MD5Encrypt.h"
#include "core/UtfConvert.h"
#include "core/ZV_Music.h"
#include "platform/engine/Storage.h"
#include "platform/java/JavaPart.h"
#include "shop/ShopDialogKit.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_dialog/PromptBox.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"

// Set when init starts and cleared by the destructor, so it follows the object's life and not the
// moment the card is closed.
bool SetRoomUserInfoDlg::isShowed = false;

namespace {
const char* const kBold = "HelveticaNeue-Bold";
const zge::Color3B kValue{193, 89, 26};
const zge::Color3B kCaption{97, 29, 13};
const zge::Color3B kBrown{136, 36, 4};

// A function-local static is built on first use and outlives the dialog. optOk() writes it, the
// keeper consumes it, and pendingPassword() lets others read it.
std::string& pending() {
  static std::string p;
  return p;
}

// Keeps the new password once the server has taken the profile, so the next login uses it.
class PasswordKeeper : public zge::Ref {
 public:
  void onAnswer(zge::Ref* object) {
    auto* r = dynamic_cast<tagModifyIndividualResultobject*>(object);
    // A failed cast, a zero result or an empty pending password leaves the stored password as it
    // was.
    if (r && r->result != 0 && !pending().empty()) zge::ProtectedStore::getInstance()->set(kPasswordKey, pending());
    // Cleared after a refusal too, so that a later answer to a record without a new password
    // cannot store this one.
    pending().clear();
  }
};

struct Registration {
  Registration() {
    DialogRegistry::set(
        "SetRoomUserInfoDlg",
        [](const DialogArgs& a) -> zge::Node* {
          // The factory only builds the card and passes the callback on as its close hook; adding
          // the card to a scene is left to the caller.
          SetRoomUserInfoDlg* d = SetRoomUserInfoDlg::setRoomUserInfoDlgWith();
          if (d) d->setCloseHook(a.callback);
          return d;
        },
        [] { return SetRoomUserInfoDlg::isShowed; });
  }
} g_registration;

void keepPasswordOnAnswer() {
  static PasswordKeeper* keeper = nullptr;
  // One observer serves every opening of the card. It is not tied to a dialog, because optOk()
  // closes the card without waiting for the answer.
  if (keeper) return;
  keeper = new PasswordKeeper();
  zge::NotificationCenter::getInstance()->addObserver(keeper, callfuncO_selector(PasswordKeeper::onAnswer),
                                                      "MSG_UI_ANS_SET_INFOR_RESULT");
}

using shopdlg::frame;

// The length of the longest prefix of at most `limit` bytes that ends on a character boundary.
size_t utf8Cut(const std::string& s, size_t limit) {
  if (s.size() <= limit) return s.size();
  // Bytes of the form 10xxxxxx continue a character, so n steps back until s[n] begins one. Eleven
  // three-byte characters are 33 bytes: with limit 31, s[31] is a continuation byte, n becomes 30
  // and ten characters remain.
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

size_t gbCut(const std::string& gb, size_t limit) {
  // Walks from the start, because the second byte of a GB2312 pair also has its high bit set and a
  // byte at the cut does not tell which half it is. Sixteen pairs with limit 31 give 30, and a
  // lone first byte at the end is dropped.
  size_t n = 0;
  while (n < gb.size()) {
    const size_t w = static_cast<unsigned char>(gb[n]) >= 0x80 ? 2 : 1;
    if (n + w > limit || n + w > gb.size()) break;
    n += w;
  }
  return n;
}

zge::EditBox* box(int maxLength, zge::EditBoxInputMode mode, const std::string& text, zge::EditBoxDelegate* d) {
  zge::EditBox* b =
      zge::EditBox::create({250, 48}, zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("kvl_shurk_chang.png")));
  b->setMaxLength(maxLength);
  b->setInputMode(mode);
  b->setFont(kBold, 21);
  b->setFontColor(kValue);
  // Anchored at the middle of the left edge, so callers give the field's left end and the height
  // of its row.
  b->setAnchorPoint({0, 0.5f});
  b->setText(text);
  b->setDelegate(d);
  return b;
}
}  // namespace

// ---------------------------------------------------------------- rules

std::string SetRoomUserInfoDlg::goldText(long gold) {
  char buf[64];
  // Below a million the amount is written out with commas, and negative amounts take this branch
  // too. The larger ranges are rounded by the format: 1234567890 gives 12.35亿, and 99999999, still
  // in the 万 range, gives 10000.00万.
  if (gold < 1000000)
    return addCommaToNumber(gold) + " 金币";
  if (gold < 100000000)
    std::snprintf(buf, sizeof buf, "%.2f万", gold / 10000.0);
  else if (gold < 1000000000)
    std::snprintf(buf, sizeof buf, "%.3f亿", gold / 100000000.0);
  else
    std::snprintf(buf, sizeof buf, "%.2f亿", gold / 100000000.0);
  return std::string(buf) + " 金币";
}

int SetRoomUserInfoDlg::faceLeft(int face, int gender) {
  // Gender 1 cycles through faces 1 to 8, any other value through 21 to 28. Stepping left from 1
  // gives 0 and wraps to 8; from 21 it gives 20 and wraps to 28.
  --face;
  if (gender == 1) return face <= 0 ? 8 : face;
  return face <= 20 ? 28 : face;
}

int SetRoomUserInfoDlg::faceRight(int face, int gender) {
  // The mirror of faceLeft(): 8 becomes 9 and wraps to 1, and 28 becomes 29 and wraps to 21. Both
  // methods must keep the same ranges.
  ++face;
  if (gender == 1) return face >= 9 ? 1 : face;
  return face >= 29 ? 21 : face;
}

void SetRoomUserInfoDlg::toggleGender(CMD_GP_ModifyIndividual& r) {
  // Face 3 of gender 1 becomes 23, and toggling again brings back 3. The tests on nFaceID leave a
  // face alone that already lies in the target range. Any gender other than 1, such as 0 in a
  // record without user data, turns into 1.
  if (r.nGender == 1) {
    r.nGender = 2;
    if (r.nFaceID <= 19) r.nFaceID += 20;
  } else {
    r.nGender = 1;
    if (r.nFaceID > 20) r.nFaceID -= 20;
  }
}

void SetRoomUserInfoDlg::gbField(char* out, size_t size, const std::string& utf8) {
  // Clearing the whole field first supplies the NUL after the copied bytes and leaves no old text
  // behind it; an empty text therefore gives an all-zero field.
  std::memset(out, 0, size);
  if (size == 0 || utf8.empty()) return;
  const std::string gb = utf::utf8ToGb(utf8);
  std::memcpy(out, gb.data(), gbCut(gb, size - 1));
}

void SetRoomUserInfoDlg::utf8Field(char* out, size_t size, const std::string& utf8) {
  std::memset(out, 0, size);
  if (size == 0) return;
  std::memcpy(out, utf8.data(), utf8Cut(utf8, size - 1));
}

void SetRoomUserInfoDlg::resetInformationStruct(CMD_GP_ModifyIndividual& r, const tagGlobalUserData* u,
                                                const std::string& remembered) {
  // The later copies rely on this: without user data the profile stays zero, and a remembered
  // password of unsuitable length leaves the password field empty.
  std::memset(&r, 0, sizeof r);
  if (u) {
    r.dwUserID = u->dwUserID;
    r.nFaceID = u->wFaceID;
    r.nGender = u->cbGender;
    // Each copy takes the size of the target field, so the matching field in the user record must
    // be at least as large.
    std::memcpy(r.szNickName, u->szNickName, sizeof r.szNickName);
    std::memcpy(r.szPhone, u->szPhone, sizeof r.szPhone);
    std::memcpy(r.szEmail, u->szEmail, sizeof r.szEmail);
    std::memcpy(r.szQQ, u->szQQ, sizeof r.szQQ);
    // The user record's texts end in their buffers; the copies must too.
    r.szNickName[sizeof r.szNickName - 1] = r.szPhone[sizeof r.szPhone - 1] = 0;
    r.szEmail[sizeof r.szEmail - 1] = r.szQQ[sizeof r.szQQ - 1] = 0;
  }
  if (remembered.size() >= 2 && remembered.size() < sizeof r.szPassword)
    std::memcpy(r.szPassword, remembered.data(), remembered.size());
}

CMD_GP_ModifyIndividual SetRoomUserInfoDlg::recordToSend(const CMD_GP_ModifyIndividual& e) {
  // Starting from a full copy carries over the user id, face and gender. The edited record itself
  // keeps its UTF-8 texts and plain password.
  CMD_GP_ModifyIndividual out = e;
  gbField(out.szNickName, sizeof out.szNickName, matchText(e.szNickName));
  gbField(out.szPhone, sizeof out.szPhone, matchText(e.szPhone));
  gbField(out.szEmail, sizeof out.szEmail, matchText(e.szEmail));
  gbField(out.szQQ, sizeof out.szQQ, matchText(e.szQQ));
  // Room for 32 hex digits and a NUL. The plain password is read from e and not from out, whose
  // password field is wiped before the digest goes in.
  char digest[33] = {};
  const std::string plain = matchText(e.szPassword);
  CMD5Encrypt::EncryptData(reinterpret_cast<const unsigned char*>(plain.c_str()), digest);
  std::memset(out.szPassword, 0, sizeof out.szPassword);
  std::memcpy(out.szPassword, digest, 32);
  return out;
}

int SetRoomUserInfoDlg::checkNewPassword(std::string& a, std::string& b, std::string* text) {
  // Both entries are changed in place, so the caller goes on with the lower-case form: "Abc123"
  // and "aBC123" match and are kept as "abc123". The cast to unsigned char is needed because
  // tolower() is undefined for negative values other than EOF.
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (a != b) {
    *text = "两次输入密码不匹配！";
    return 4;
  }
  // The order decides which message appears: an entry that is short and also fails this test gets
  // type 7, not the length message. The returned numbers are the prompt types that optOk() hands
  // to prompt().
  if (!zjava::JavaPart::get()->isWithType(a, 10)) {
    *text = "密码只支持由6-12位英文字母、数字组成！";
    return 7;
  }
  // Five characters are refused and six pass. Only the lower bound is tested by size here; the
  // edit boxes are given a maximum of 12.
  if (a.size() <= 5) {
    *text = "新密码长度不能少于6位字符！";
    return 4;
  }
  return 0;
}

const std::string& SetRoomUserInfoDlg::pendingPassword() { return pending(); }

// ---------------------------------------------------------------- life

SetRoomUserInfoDlg* SetRoomUserInfoDlg::setRoomUserInfoDlgWith() {
  auto* d = new SetRoomUserInfoDlg();
  // On failure the delete runs the destructor, which resets isShowed and balances the
  // dialogCreated() call of the constructor.
  if (!d->zge::Layer::init() || !d->initSetRoomUserInfoDlg()) {
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

SetRoomUserInfoDlg::SetRoomUserInfoDlg() { ModelDialog::dialogCreated(); }
SetRoomUserInfoDlg::~SetRoomUserInfoDlg() {
  isShowed = false;
  ModelDialog::dialogDestroyed();
}

bool SetRoomUserInfoDlg::initSetRoomUserInfoDlg() {
  isShowed = true;
  keepPasswordOnAnswer();
  // May be null; the uses below then fall back to empty texts and zeros.
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  CMD_GP_ModifyIndividual& r = g_GlobalUnits.m_modifyIndividual;
  // The record is global and outlives the card, so it is rebuilt at each opening. Edits that were
  // never sent are lost here.
  resetInformationStruct(r, u, zge::ProtectedStore::getInstance()->get(kPasswordKey));
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // The layer's origin becomes the card's top left corner, so the contents below it have negative
  // y. The shade is moved back by the same offset to cover the window.
  setPosition(43, win.height * 0.7f);

  auto* shade = zge::LayerColor::create({0, 0, 0, 0}, win.width, win.height);
  shade->setPosition(-43, -win.height * 0.7f);
  shade->runAction(zge::FadeTo::create(0.3f, 190));
  addChild(shade, -2);

  m_card = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("box_red_back.png"));
  m_card->setAnchorPoint({0, 1});
  m_card->setContentSize(m_cardSize);
  addChild(m_card, 0);
  m_chair = frame("lm_chair.png");
  m_chair->setAnchorPoint({0.5f, 0});
  // 145 and 320 are half of the card's first width, 290, and of its final width, 640, so the chair
  // slides along with the centre of the growing card.
  m_chair->setPosition(145, 0);
  m_chair->runAction(zge::MoveTo::create(0.3f, {320, 0}));
  addChild(m_chair, -1);
  // Needs m_chair, which carries the face. The gender icon and label do not exist yet, and
  // refreshFace() skips them while they are null.
  refreshFace();

  m_strip = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("kvl_levelback.png"));
  m_strip->setAnchorPoint({0, 1});
  // The strip sticks out 13 on either side of the card: 290 + 26 = 316 at the start and 640 + 26 =
  // 666 at the end.
  m_strip->setPosition(-13, 25);
  m_strip->setContentSize({m_stripWidth, 76});
  addChild(m_strip, 1);
  auto* nick = zge::LabelTTF::create(matchText(r.szNickName), kBold, 28);
  nick->setColor({254, 248, 188});
  nick->setPosition(m_stripWidth / 2 - 13, 38);
  m_strip->addChild(nick);

  auto* info = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("kvl_inforback.png"));
  info->setContentSize({272, 128});
  info->setAnchorPoint({0, 1});
  // The y value is the strip's top, less its height, less a gap of 4: -55. The box slides from x 9
  // to 359, so its right edge stays 9 inside the card at both ends: 281 of 290 and 631 of 640.
  info->setPosition(9, 25 - 76 - 4);
  info->runAction(zge::MoveTo::create(0.35f, {359, 25 - 76 - 4}));
  addChild(info, 1);
  auto text = [&](zge::Node* parent, const std::string& t, float x, float y, float size, const zge::Color3B& c) {
    auto* l = zge::LabelTTF::create(t, kBold, size);
    l->setAnchorPoint({0, 0.5f});
    l->setColor(c);
    l->setPosition(x, y);
    parent->addChild(l, 1);
    return l;
  };
  zge::Sprite* place = frame("userinfo_place.png");
  place->setPosition(26, 100);
  info->addChild(place);
  text(info, u ? matchText(u->szLocation) : "", 52, 100, 20, kBrown);
  zge::Sprite* coins = frame("userinfo_coins.png");
  coins->setPosition(26, 60);
  info->addChild(coins);
  m_goldLabel = text(info, goldText(u ? u->lGold : 0), 52, 60, 20, kBrown);
  zge::Sprite* point = frame("userinfo_point.png");
  point->setPosition(26, 20);
  info->addChild(point);
  m_couponLabel = text(info, addCommaToNumber(u ? u->lCoupons : 0) + " 礼券", 52, 20, 20, kBrown);

  // Info page.
  m_infoPage = zge::Node::create();
  m_infoPage->setPosition(0, -56);
  addChild(m_infoPage, 2);
  auto* heading = zge::LabelTTF::create("您可以选择相应的信息进行修改", kBold, 19);
  heading->setColor({193, 156, 100});
  heading->setPosition(178, -20);
  m_infoPage->addChild(heading);
  auto row = [&](const char* icon, const char* caption, float y) {
    zge::Sprite* i = frame(icon);
    i->setPosition(32, y);
    m_infoPage->addChild(i);
    text(m_infoPage, caption, 60, y, 21, kCaption);
  };
  row("kvl_icon_acount.png", "账号", -55);
  text(m_infoPage, u ? matchText(u->szAccount) : "", 90 + 40, -55, 24, kValue);
  row("kvl_icon_nichen.png", "昵称", -104);
  m_nick = box(15, zge::EditBoxInputMode::SingleLine, matchText(r.szNickName), this);
  m_nick->setPosition(80 + 40, -104);
  m_nick->setName("SetRoomUserInfoDlg.nickname");
  m_infoPage->addChild(m_nick, 2);
  m_genderIcon = frame(r.nGender == 1 ? "kvl_icon_sex_m.png" : "kvl_icon_sex_w.png");
  m_genderIcon->setPosition(32, -153);
  m_infoPage->addChild(m_genderIcon);
  text(m_infoPage, "性别", 60, -153, 21, kCaption);
  auto* field = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("kvl_shurk_chang.png"));
  field->setContentSize({250, 48});
  field->setAnchorPoint({0, 0.5f});
  field->setPosition(120, -153);
  m_infoPage->addChild(field, 1);
  // A plain sprite and not a menu item; ccTouchBegan() tests touches against its box and toggles
  // the gender.
  m_genderField = field;
  m_genderLabel = zge::LabelTTF::create(r.nGender == 1 ? "男 生" : "女 生", kBold, 21);
  m_genderLabel->setColor(kValue);
  m_genderLabel->setPosition(125, 24);
  field->addChild(m_genderLabel);
  const bool hideContacts = sSDKName == "uc" && g_GlobalUnits.m_nlFlagInto != 0;
  struct Contact {
    const char *icon, *caption;
    float y;
    zge::EditBoxInputMode mode;
    const char* value;
    zge::EditBox** out;
  } contacts[] = {
      {"kvl_icon_tel.png", "电话", -202, zge::EditBoxInputMode::PhoneNumber, r.szPhone, &m_phone},
      {"kvl_icon_email.png", "邮箱", -251, zge::EditBoxInputMode::EmailAddr, r.szEmail, &m_email},
      {"kvl_icon_qq.png", "QQ", -300, zge::EditBoxInputMode::Numeric, r.szQQ, &m_qq},
  };
  for (const Contact& c : contacts) {
    zge::EditBox* b = box(32, c.mode, std::string(c.value, strnlen(c.value, 32)), this);
    b->setPosition(120, c.y);
    m_infoPage->addChild(b, 2);
    *c.out = b;
    // The hidden boxes are still created and filled, because optOk() reads all of them without a
    // null test. The values they were given then go back in the sent record.
    if (hideContacts) {
      b->setVisible(false);
      continue;
    }
    row(c.icon, c.caption, c.y);
  }
  m_arrows = zge::Menu::create(
      MyMenuItem::createMyMenuItem("kvl_btn_jiantou.png", "kvl_btn_jiantou.png", this,
                                   menu_selector(SetRoomUserInfoDlg::changeFaceIdLeft)),
      MyMenuItem::createMyMenuItem("kvl_btn_jiantou.png", "kvl_btn_jiantou.png", this,
                                   menu_selector(SetRoomUserInfoDlg::changeFaceIdRight)));
  m_arrows->alignItemsHorizontallyWithPadding(215 - 40);
  m_arrows->setPosition(320, 55 + 60);
  // Both arrows use the same picture, so the first child, the left one, is mirrored. A new item
  // placed before it would be flipped instead.
  if (auto* leftItem = dynamic_cast<zge::MenuItemSprite*>(m_arrows->getChildren().front())) {
    if (auto* img = dynamic_cast<zge::Sprite*>(leftItem->getNormalImage())) img->setFlipX(true);
  }
  addChild(m_arrows, 3);

  // Statistics page.
  zge::Node* stats = zge::Node::create();
  stats->setPosition(390, -220);
  addChild(stats, 2);
  long wins = u ? u->lWinCount : 0;
  // The first cast makes the whole sum a long. With 30 wins, 20 second and 50 third places there
  // are 100 games and the rate reads 30.0%; with no games the test below avoids dividing by zero
  // and shows 0.0%.
  const long games = u ? static_cast<long>(u->lWinCount) + u->lSecondCount + u->lThirdCount : 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld盘", wins);
  text(stats, "胜利:", 30, 0, 20, kCaption);
  text(stats, buf, 90, 0, 20, kCaption);
  std::snprintf(buf, sizeof buf, "%.1f%s", games > 0 ? wins * 100.0 / games : 0.0, "%");
  text(stats, "胜率:", 30, -34, 20, kCaption);
  text(stats, buf, 90, -34, 20, kCaption);
  std::snprintf(buf, sizeof buf, "%ld", u ? static_cast<long>(u->lValue188) : 0L);
  text(stats, "战力:", 30, -68, 20, kCaption);
  text(stats, buf, 90, -68, 20, kCaption);
  zge::MenuItem* ok = MyMenuItem::createMyMenuItem("kvl_btn_ok.png", "kvl_btn_ok.png", this,
                                                   menu_selector(SetRoomUserInfoDlg::optOk));
  // Only account types below 1 get the button that opens the password page; the others have OK
  // alone.
  if (iAccountsType < 1)
    m_statsMenu = zge::Menu::create(MyMenuItem::createMyMenuItem("kvl_btn_xiugaimima.png", "kvl_btn_xiugaimima.png",
                                                                 this, menu_selector(SetRoomUserInfoDlg::changepassword)),
                                    ok);
  else
    m_statsMenu = zge::Menu::create(ok);
  m_statsMenu->alignItemsHorizontallyWithPadding(16);
  m_statsMenu->setPosition(390 + 105, -220 - 120);
  addChild(m_statsMenu, 3);

  // Password page.
  m_passwordPage = zge::Node::create();
  // The page starts flat, hidden and low on the card; changepassword() stretches it while moving
  // it up to y -56, the place of the info page.
  m_passwordPage->setPosition(0, -340);
  m_passwordPage->setScaleY(0);
  m_passwordPage->setVisible(false);
  addChild(m_passwordPage, 2);
  zge::Sprite* pt = frame("kvl_setpassword.png");
  pt->setPosition(178, -20);
  m_passwordPage->addChild(pt);
  text(m_passwordPage, "原密码:", 30, -85, 21, kCaption);
  // Shows one star for each byte of the remembered password, never its text. The label is made
  // once and does not follow a new entry.
  text(m_passwordPage, std::string(strnlen(r.szPassword, sizeof r.szPassword), '*'), 120, -85, 24, kValue);
  text(m_passwordPage, "新密码:", 30, -139, 21, kCaption);
  m_pass1 = box(12, zge::EditBoxInputMode::SingleLine, "", this);
  m_pass1->setInputFlag(zge::EditBoxInputFlag::Password);
  m_pass1->setPlaceHolder("请输入新密码");
  m_pass1->setPosition(105, -139);
  m_passwordPage->addChild(m_pass1, 2);
  m_pass2 = box(12, zge::EditBoxInputMode::SingleLine, "", this);
  m_pass2->setInputFlag(zge::EditBoxInputFlag::Password);
  m_pass2->setPlaceHolder("再次输入新密码");
  m_pass2->setPosition(105, -193);
  m_passwordPage->addChild(m_pass2, 2);
  text(m_passwordPage, "注意事项", 140, -264, 18, kCaption);
  text(m_passwordPage, "密码由6-12位英文字母、数字组成", 60, -284, 17, kCaption);
  m_passwordMenu = zge::Menu::create(
      MyMenuItem::createMyMenuItem("kvl_btn_back.png", "kvl_btn_back.png", this,
                                   menu_selector(SetRoomUserInfoDlg::onBackSetPassword)),
      MyMenuItem::createMyMenuItem("kvl_btn_ok.png", "kvl_btn_ok.png", this, menu_selector(SetRoomUserInfoDlg::optOk)));
  m_passwordMenu->alignItemsHorizontallyWithPadding(16);
  m_passwordMenu->setPosition(495, -340);
  m_passwordMenu->setVisible(false);
  addChild(m_passwordMenu, 3);

  scheduleUpdate();
  setKeypadEnabled(true);
  return true;
}

void SetRoomUserInfoDlg::refreshFace() {
  const CMD_GP_ModifyIndividual& r = g_GlobalUnits.m_modifyIndividual;
  // The face is replaced, not redrawn: the old sprite leaves the chair before m_face is pointed at
  // the new one.
  if (m_face) m_face->removeFromParent();
  m_face = zge::Sprite::createWithSpriteFrame(spriteFrame(CGlobalMath::getUserFace(r.nFaceID, r.nGender).c_str()));
  m_face->setAnchorPoint({0.5f, 0});
  m_face->setPosition(m_chair->getContentSize().width / 2, 20);
  m_chair->addChild(m_face);
  if (m_genderIcon) m_genderIcon->setDisplayFrame(spriteFrame(r.nGender == 1 ? "kvl_icon_sex_m.png" : "kvl_icon_sex_w.png"));
  if (m_genderLabel) m_genderLabel->setString(r.nGender == 1 ? "男 生" : "女 生");
}

void SetRoomUserInfoDlg::update(float) {
  // Growth goes by frames and ignores the elapsed time. Width needs nine steps of 40 from 290 to
  // 640, height eight steps of 20 from 240 to 390; the tenth call finds both complete and stops
  // the updates.
  if (m_cardSize.width >= 640 && m_cardSize.height >= 390) {
    unscheduleUpdate();
    return;
  }
  m_cardSize.height = std::min(390.0f, m_cardSize.height + 20);
  if (m_cardSize.width < 640) {
    m_cardSize.width = std::min(640.0f, m_cardSize.width + 40);
    // After eight steps the strip is 636 wide; the ninth sets 666 directly, since adding 40 would
    // overshoot to 676.
    m_stripWidth = m_cardSize.width >= 640 ? 666 : m_stripWidth + 40;
  }
  m_card->setContentSize(m_cardSize);
  m_strip->setContentSize({m_stripWidth, 76});
}

// ---------------------------------------------------------------- actions

void SetRoomUserInfoDlg::changeFaceIdLeft(zge::Ref*) {
  ZV_Music::playEffect("effect_switch_head_icon.mp3", false);
  CMD_GP_ModifyIndividual& r = g_GlobalUnits.m_modifyIndividual;
  r.nFaceID = faceLeft(r.nFaceID, r.nGender);
  refreshFace();
}

void SetRoomUserInfoDlg::changeFaceIdRight(zge::Ref*) {
  ZV_Music::playEffect("effect_switch_head_icon.mp3", false);
  CMD_GP_ModifyIndividual& r = g_GlobalUnits.m_modifyIndividual;
  r.nFaceID = faceRight(r.nFaceID, r.nGender);
  refreshFace();
}

void SetRoomUserInfoDlg::changepassword(zge::Ref*) {
  ZV_Music::playButtonSound();
  m_statsMenu->setVisible(false);
  m_passwordMenu->setVisible(true);
  m_passwordPage->setVisible(true);
  m_passwordPage->runAction(zge::Spawn::create(zge::ScaleTo::create(0.3f, 1, 1), zge::MoveTo::create(0.3f, {0, -56})));
  // Hiding after the squash matters: ccTouchBegan() skips whatever is not visible, so the info
  // page's boxes stop taking touches under the password page.
  m_infoPage->runAction(zge::Sequence::create(zge::ScaleTo::create(0.3f, 1, 0), zge::Hide::create()));
}

void SetRoomUserInfoDlg::onBackSetPassword(zge::Ref*) {
  ZV_Music::playButtonSound();
  m_statsMenu->setVisible(true);
  m_passwordMenu->setVisible(false);
  m_passwordPage->runAction(zge::Sequence::create(
      zge::Spawn::create(zge::ScaleTo::create(0.3f, 1, 0), zge::MoveTo::create(0.3f, {0, -340})), zge::Hide::create()));
  // Must be shown again before it is stretched, because changepassword() left it hidden.
  m_infoPage->setVisible(true);
  m_infoPage->runAction(zge::ScaleTo::create(0.3f, 1, 1));
}

void SetRoomUserInfoDlg::prompt(int type, const std::string& text) {
  // The text is passed only for types that accept one; for the others a null pointer is given and
  // the text argument is ignored.
  PromptBox* box = shopdlg::centredPrompt(type, PromptBox::hasReplaceableText(type) ? &text : nullptr);
  if (!box) return;
  // The prompt goes beside the card and not into it, so the card's own offset does not shift it.
  zge::Node* host = getParent() ? getParent() : zge::Director::getInstance()->getRunningScene();
  if (host) host->addChild(box, 106);
}

void SetRoomUserInfoDlg::optOk(zge::Ref*) {
  ZV_Music::playButtonSound();
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  // Checked before anything is read or changed, so the card stays open with its entries and the
  // player can press OK again.
  if (!d || !d->connectLoginServer()) {
    prompt(2, "");
    return;
  }
  CMD_GP_ModifyIndividual& r = g_GlobalUnits.m_modifyIndividual;
  utf8Field(r.szNickName, sizeof r.szNickName, m_nick->getText());
  utf8Field(r.szPhone, sizeof r.szPhone, m_phone->getText());
  utf8Field(r.szEmail, sizeof r.szEmail, m_email->getText());
  utf8Field(r.szQQ, sizeof r.szQQ, m_qq->getText());
  // The nickname is kept whole as typed (15 Chinese characters pass 32 UTF-8 bytes); the field
  // limit applies to its GB2312 form when sent.
  const std::string nickname = m_nick->getText();
  // Drops what an earlier send left, so that pending holds a password only if this attempt passes
  // the checks below.
  pending().clear();
  // An empty first box means the password stays as it is, and the second box is not looked at. The
  // record then keeps the remembered password, which recordToSend() hashes.
  if (!m_pass1->getText().empty()) {
    std::string a = m_pass1->getText(), b = m_pass2->getText(), text;
    const int type = checkNewPassword(a, b, &text);
    if (type != 0) {
      prompt(type, text);
      return;
    }
    std::memset(r.szPassword, 0, sizeof r.szPassword);
    std::memcpy(r.szPassword, a.data(), std::min(a.size(), sizeof r.szPassword - 1));
    // Set before the record is sent, so that the keeper finds it when the answer arrives.
    pending() = a;
  }
  CMD_GP_ModifyIndividual out = recordToSend(r);
  // recordToSend() worked from fields already cut in UTF-8, so the texts are written again from
  // the boxes. Fifteen three-byte characters take 45 bytes and a 32-byte field would keep ten of
  // them; in GB2312 they take 30 bytes and all fit.
  gbField(out.szNickName, sizeof out.szNickName, nickname);
  gbField(out.szPhone, sizeof out.szPhone, m_phone->getText());
  gbField(out.szEmail, sizeof out.szEmail, m_email->getText());
  gbField(out.szQQ, sizeof out.szQQ, m_qq->getText());
  zge::log("昵称：%s", nickname.c_str());
  // out is a local variable, so the callee must not keep the pointer after it returns.
  d->changeInformation(&out);
  dissmissAndClear();
}

void SetRoomUserInfoDlg::setValue(long gold, long coupons) {
  // Changes only the two labels; the record being edited is not touched.
  if (m_goldLabel) m_goldLabel->setString(goldText(gold));
  if (m_couponLabel) m_couponLabel->setString(addCommaToNumber(coupons) + " 礼券");
}

void SetRoomUserInfoDlg::dissmissAndClear() {
  if (m_closed) return;
  // Set before the hook runs, so that a hook which closes the card again returns at once. The
  // touch handlers test it too.
  m_closed = true;
  setKeypadEnabled(false);
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  // The opener's user panel shows again: the hook it gave, else the panel beside the card.
  if (m_onClose) {
    m_onClose(0);
  } else if (zge::Node* parent = getParent()) {
    for (zge::Node* n : parent->getChildren())
      if (std::strcmp(n->kind(), "RoomUserInfoNew") == 0) n->setVisible(true);
  }
  // Kept last, because leaving the parent can release the final reference and destroy this object.
  removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- touches

void SetRoomUserInfoDlg::onEnter() { shopdlg::enterTakingTouches(this); }

void SetRoomUserInfoDlg::onExit() { shopdlg::exitTakingTouches(this); }

void SetRoomUserInfoDlg::keyBackClicked() {
  // While a prompt is up, the back key must not close the card behind it.
  if (PromptBox::isShowed) return;
  dissmissAndClear();
}

bool SetRoomUserInfoDlg::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  // Slots 0 to 2 stand for the menus and 3 to 8 for the edit boxes, in the order of the arrays
  // below. The other touch handlers list them again, so a change in order must be made in all of
  // them.
  for (bool& t : m_took) t = false;
  if (m_closed) return true;
  const zge::Vec2 p = convertToNodeSpace(touch->getLocation());
  // y runs from minus the height to 0, because the origin is the top left corner. The current size
  // is used, so the area grows with the card, up to 640 by 390.
  const zge::Rect card(0, -m_cardSize.height, m_cardSize.width, m_cardSize.height);
  if (!card.containsPoint(p)) {
    ZV_Music::playButtonSound();
    dissmissAndClear();
    return true;
  }
  zge::Menu* menus[] = {m_arrows, m_statsMenu, m_passwordMenu};
  for (int i = 0; i < 3; ++i)
    if (isVisibleInTree(menus[i]) && menus[i]->ccTouchBegan(touch, event)) {
      m_took[i] = true;
      return true;
    }
  zge::EditBox* boxes[] = {m_nick, m_phone, m_email, m_qq, m_pass1, m_pass2};
  for (int i = 0; i < 6; ++i)
    if (isVisibleInTree(boxes[i]) && boxes[i]->ccTouchBegan(touch, event)) {
      m_took[3 + i] = true;
      return true;
    }
  // Reached only when no menu or box took the touch, and it acts on the press, not the release.
  // The point is converted to the parent's space because getBoundingBox() is given in that space.
  if (isVisibleInTree(m_genderField) &&
      m_genderField->getBoundingBox().containsPoint(m_genderField->getParent()->convertToNodeSpace(touch->getLocation()))) {
    toggleGender(g_GlobalUnits.m_modifyIndividual);
    refreshFace();
  }
  return true;
}

void SetRoomUserInfoDlg::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  zge::Menu* menus[] = {m_arrows, m_statsMenu, m_passwordMenu};
  for (int i = 0; i < 3; ++i)
    if (m_took[i]) menus[i]->ccTouchMoved(touch, event);
}

void SetRoomUserInfoDlg::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  if (m_closed) return;
  zge::Menu* menus[] = {m_arrows, m_statsMenu, m_passwordMenu};
  zge::EditBox* boxes[] = {m_nick, m_phone, m_email, m_qq, m_pass1, m_pass2};
  bool took[10];
  // A menu callback such as optOk() can close the card, so the flags are copied and reset before
  // anything is forwarded. The box loop stops as soon as m_closed is set.
  std::copy(std::begin(m_took), std::end(m_took), took);
  for (bool& t : m_took) t = false;
  for (int i = 0; i < 3; ++i)
    if (took[i]) menus[i]->ccTouchEnded(touch, event);
  for (int i = 0; i < 6 && !m_closed; ++i)
    if (took[3 + i]) boxes[i]->ccTouchEnded(touch, event);
}

void SetRoomUserInfoDlg::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  zge::Menu* menus[] = {m_arrows, m_statsMenu, m_passwordMenu};
  for (int i = 0; i < 3; ++i)
    if (m_took[i]) menus[i]->ccTouchCancelled(touch, event);
  // Reset after forwarding, since the loop above still reads the flags.
  for (bool& t : m_took) t = false;
}
