/*
 * Checks how the list views turn row text into cells, and touches into notifications or close
 * requests. ListViewTest builds a list from GB2312 text at a fixed place, so tap points can be
 * worked out by hand: rows are 36 high and the first one hangs from y 480. A picked row travels
 * through the NotificationCenter as a tagUserObj and is caught by Observer, while a tap outside
 * goes to the dismiss callback. The last tests cover the ranking list, which builds its rows from
 * RankItem nodes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/NotificationCenter.h"
#include "widgets/WidgetFixture.h"
#include "zv_myclass/ListViewLayer.h"
#include "zv_myclass/RankListViewLayer.h"
#include "zv_myclass/WidgetText.h"

using zge::TouchPhase;

namespace {

// Receives the picked rows. It copies the bytes during the callback, so the posted object need not
// outlive it.
class Observer : public zge::Ref {
 public:
  void onUser(zge::Ref* obj) {
    auto* u = static_cast<tagUserObj*>(obj);
    // The explicit length keeps the zero bytes behind the text, which a plain C string copy would
    // lose.
    received.emplace_back(u->szAccount, sizeof u->szAccount);
  }
  std::vector<std::string> received;  // all 32 bytes
};

class ListViewTest : public widgettest::WidgetTest {
 protected:
  // The text is handed over before init() is called, so the list is initialised with its rows
  // known. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  ListViewLayer* makeList(const std::string& gbText) {
    ListViewLayer* l = ListViewLayer::create();
    l->setCeLLText(gbText);
    EXPECT_TRUE(l->init());
    l->setPosition(100, 300);  // the table covers x 100..360, y 300..480
    scene()->addChild(l);
    return l;
  }
};

}  // namespace

// A brace ends a row rather than separating two: "alice}bob}" has no empty row at the end, while
// "}}" is two empty rows. Text after the last brace still counts as a row.
TEST(ListRows, SplitAtEveryBrace) {
  struct {
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {
      {"", {}},
      {"}", {""}},
      {"alice}bob}", {"alice", "bob"}},
      {"alice}}bob}", {"alice", "", "bob"}},
      {"alice}bob", {"alice", "bob"}},
      {"}}", {"", ""}},
  };
  for (auto& c : cases) EXPECT_EQ(ListViewLayer::splitRows(c.text), c.rows) << c.text;
}

TEST(ListRows, Utf8CutsAtCharacterBoundaries) {
  // 10 × "账" (3 bytes each) = 30 bytes; 31 keep all, 29 keep 9 characters.
  std::string s;
  // Eleven characters make 33 bytes, so both limits below really cut: 31 leaves ten characters, 29
  // leaves nine.
  for (int i = 0; i < 11; ++i) s += "账";
  EXPECT_EQ(widgettext::utf8Prefix(s, 31).size(), 30u);
  EXPECT_EQ(widgettext::utf8Prefix(s, 29).size(), 27u);
  EXPECT_EQ(widgettext::utf8Prefix("abc", 31), "abc");
  char buf[8];
  widgettext::copyUtf8(buf, sizeof buf, "ab账账");  // 8 bytes: 7 fit, cut back to 5
  EXPECT_STREQ(buf, "ab账");
  EXPECT_EQ(buf[5], 0);
  EXPECT_EQ(buf[7], 0);
}

// The array has 32 bytes, 31 for text and one for the closing zero. The bytes behind a shorter
// name must be zero too, because the array is read as a whole.
TEST(ListRows, UserObjectKeeps31BytesZeroFilled) {
  std::string forty(40, 'x');
  tagUserObj* o = tagUserObj::create(forty);
  EXPECT_EQ(std::string(o->szAccount), std::string(31, 'x'));
  EXPECT_EQ(o->szAccount[31], 0);
  tagUserObj* shortOne = tagUserObj::create("ab");
  for (size_t i = 2; i < sizeof shortOne->szAccount; ++i) EXPECT_EQ(shortOne->szAccount[i], 0);
  o->retain();
  o->release();
}

// Both bytes of a GB2312 character lie above the ASCII range, so neither can be mistaken for the
// closing brace.
TEST_F(ListViewTest, RowsAreConvertedFromGb2312) {
  // "张三" in GB2312, then an ASCII name.
  ListViewLayer* l = makeList("\xD5\xC5\xC8\xFD}guest01}");
  ASSERT_EQ(l->getRows().size(), 2u);
  EXPECT_EQ(l->getRows()[0], "张三");
  EXPECT_EQ(l->getRows()[1], "guest01");
  auto* cell = l->getTableView()->cellAtIndex(0);
  ASSERT_NE(cell, nullptr);
  auto* label = static_cast<zge::LabelTTF*>(cell->getChildByTag(ListViewLayer::kTagLabel));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "张三");
  EXPECT_FLOAT_EQ(label->getFontSize(), 36);
  // Two rows fill the top of the 260 x 180 box.
  EXPECT_EQ(l->getTableView()->getViewSize(), zge::Size(260, 72));
  EXPECT_FLOAT_EQ(cell->convertToWorldSpace(zge::Vec2(0, 36)).y, 480);
}

TEST_F(ListViewTest, LongRowKeepsAtMost49BytesOfWholeCharacters) {
  std::string gb;
  for (int i = 0; i < 30; ++i) gb += "\xD5\xC5";  // 30 × "张" = 90 UTF-8 bytes
  ListViewLayer* l = makeList(gb + "}");
  ASSERT_EQ(l->getRows().size(), 1u);
  // 16 characters of 3 bytes make 48; a seventeenth would need 51 and pass the limit of 49.
  EXPECT_EQ(l->getRows()[0].size(), 48u);  // 16 whole characters
}

// The data source is asked directly for index 5 of a one-row list, and has to answer with null
// instead of reading past the rows.
TEST_F(ListViewTest, RequestBeyondTheLastRowLogsAndGivesNoCell) {
  ListViewLayer* l = makeList("a}");
  EXPECT_EQ(l->tableCellAtIndex(l->getTableView(), 5), nullptr);
  EXPECT_TRUE(zge::Log::contains("vec 越界"));
}

TEST_F(ListViewTest, TouchedRowIsPostedAsItsFirst31Bytes) {
  auto* obs = new Observer();
  zge::NotificationCenter::getInstance()->addObserver(obs, callfuncO_selector(Observer::onUser), "MSG_UI_ANS_USERSEND");
  std::string forty(40, 'q');
  makeList("short}" + forty + "}");
  // Half a row below the top edge is 462, the middle of row 0; one row further down is 426, the
  // middle of row 1.
  tap(150, 480 - 18);  // first row
  tap(150, 480 - 54);  // second row
  ASSERT_EQ(obs->received.size(), 2u);
  EXPECT_EQ(std::string(obs->received[0].c_str()), "short");
  EXPECT_EQ(std::string(obs->received[1].c_str()), std::string(31, 'q'));
  EXPECT_EQ(obs->received[1][31], '\0');
  EXPECT_TRUE(zge::Log::contains("cell touched at index: 1"));
  // The observer is unregistered first, because release() may delete it.
  zge::NotificationCenter::getInstance()->removeAllObservers(obs);
  obs->release();
}

TEST_F(ListViewTest, DragScrollsInsteadOfPicking) {
  auto* obs = new Observer();
  zge::NotificationCenter::getInstance()->addObserver(obs, callfuncO_selector(Observer::onUser), "MSG_UI_ANS_USERSEND");
  std::string text;
  for (int i = 0; i < 10; ++i) text += "user" + std::to_string(i) + "}";
  // Ten rows of 36 make 360, twice the height of the box, so there is something to scroll.
  ListViewLayer* l = makeList(text);
  float before = l->getTableView()->getContentOffset().y;
  // The finger travels from 320 to 380, so the offset grows by 60 and the touch no longer counts
  // as a pick.
  touch(TouchPhase::Began, 150, 320);
  touch(TouchPhase::Moved, 150, 340);
  touch(TouchPhase::Moved, 150, 380);
  touch(TouchPhase::Ended, 150, 380);
  EXPECT_TRUE(obs->received.empty());
  EXPECT_FLOAT_EQ(l->getTableView()->getContentOffset().y, before + 60);
  // Row 5 spans 180..216 from the top of the content. At first the window shows 0..180, and after
  // the drag it shows 60..240.
  EXPECT_NE(l->getTableView()->cellAtIndex(5), nullptr);  // scrolled into view
  zge::NotificationCenter::getInstance()->removeAllObservers(obs);
  obs->release();
}

TEST_F(ListViewTest, TapOutsideAsksTheOwnerToClose) {
  ListViewLayer* l = makeList("a}b}");
  int closes = 0;
  l->setDismissCallback([&](ListViewLayer* list) {
    ++closes;
    // The owner removes the list while the list is still handling the touch that asked for it.
    list->removeFromParent();
  });
  // The list sees the touch first and lets it through.
  auto* h = zge::Director::getInstance()->getTouchDispatcher()->findHandler(l);
  ASSERT_NE(h, nullptr);
  // The lowest possible priority value puts the list ahead of the other handlers, and not
  // swallowing lets rows and widgets below still get the touch.
  EXPECT_EQ(h->getPriority(), INT_MIN);
  EXPECT_FALSE(h->isSwallowsTouches());
  tap(150, 400);  // inside
  EXPECT_EQ(closes, 0);
  // A touch has to begin and end outside to ask for closing; one that ends on the list does not.
  touch(TouchPhase::Began, 700, 100);  // starts outside, ends on the list
  touch(TouchPhase::Ended, 150, 400);
  EXPECT_EQ(closes, 0);
  tap(700, 100);
  EXPECT_EQ(closes, 1);
  stepFrames(1);
  tap(700, 100);
  EXPECT_EQ(closes, 1);
}

// With no dismiss callback set, the list stays in the scene.
TEST_F(ListViewTest, TapOutsideWithoutAnOwnerOnlyLogs) {
  ListViewLayer* l = makeList("a}");
  tap(700, 100);
  EXPECT_TRUE(zge::Log::contains("ListViewLayer: no owner"));
  EXPECT_EQ(l->getParent(), scene());
}

// Ranks 1 to 3 have a medal picture each at (0, 5). Rank 4 and rank 0 share one picture at (4,
// 15), so zero is not treated as a top rank.
TEST_F(ListViewTest, RankItemsShowMedalsByRank) {
  struct {
    uint32_t rank;
    const char* frame;
    zge::Vec2 pos;
  } cases[] = {{1, "entry_img_dym.png", {0, 5}},
               {2, "entry_img_dem.png", {0, 5}},
               {3, "entry_img_dsm.png", {0, 5}},
               {4, "entry_img_qtmc.png", {4, 15}},
               {0, "entry_img_qtmc.png", {4, 15}}};
  for (auto& c : cases) {
    RankItem* it = RankItem::create(c.rank, "玩家");
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->getMedal()->getFrameName(), c.frame) << c.rank;
    EXPECT_EQ(it->getMedal()->getPosition(), c.pos) << c.rank;
    EXPECT_EQ(it->getLabel()->getColor(), zge::Color3B(131, 23, 6));
    // Label's left edge 5 right of the medal's right edge, middles 8 apart.
    zge::Rect mb = it->getMedal()->getBoundingBox(), lb = it->getLabel()->getBoundingBox();
    EXPECT_FLOAT_EQ(lb.getMinX(), mb.getMaxX() + 5) << c.rank;
    EXPECT_FLOAT_EQ(lb.getMidY(), mb.getMidY() - 8) << c.rank;
  }
}

TEST_F(ListViewTest, RankListCopiesTheRowTexts) {
  char name[16];
  std::strcpy(name, "first");
  // The first row points into the local buffer, so a list that kept the pointer would show the
  // overwritten text. The null name must come out as an empty label.
  std::vector<rankItemData> rows = {{1, name}, {2, "second"}, {7, nullptr}};
  RankListViewLayer* l = RankListViewLayer::create(rows, zge::Size(200, 200));
  ASSERT_NE(l, nullptr);
  std::strcpy(name, "XXXXX");  // the caller's buffer changes after the list was made
  scene()->addChild(l);
  auto* h = zge::Director::getInstance()->getTouchDispatcher()->findHandler(l->getTableView());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->getPriority(), -20001);
  // Reloading after the buffer has changed makes the cells take their text from what the list
  // stored.
  l->getTableView()->reloadData();
  // Gives null when the row has no cell, so a missing row is not dereferenced here.
  auto item = [&](unsigned i) {
    auto* cell = l->getTableView()->cellAtIndex(i);
    return cell ? static_cast<RankItem*>(cell->getChildByTag(RankListViewLayer::kTagItem)) : nullptr;
  };
  ASSERT_NE(item(0), nullptr);
  EXPECT_EQ(item(0)->getLabel()->getString(), "first");
  EXPECT_EQ(item(2)->getLabel()->getString(), "");
  EXPECT_EQ(item(2)->getMedal()->getFrameName(), "entry_img_qtmc.png");
}
