/*
 * Drives the engine's edit box, table view, scroll view and rich text line the way a player would,
 * with simulated typing, taps and drags, and checks the visible result in numbers. Tests built on
 * the fixture start from a new running scene, to which they add a widget before touching it; the
 * input rules and the rich text line need no widget in the scene. Small recorder types serve as
 * delegate or data source and write what the widget calls into vectors, so that order and content
 * can be compared at once. Recorders live on the test's stack, while widgets belong to the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/Label.h"
#include "platform/engine/RichText.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"

namespace {

using zge::Size;
using zge::Vec2;

class WidgetsTest : public zvtest::ZvTest {
 protected:
  // The director and its touch dispatcher outlive a test. Delegates of an earlier test's widgets
  // are dropped first, as they could otherwise swallow this test's touches. The single frame lets
  // the new scene take over before a test adds nodes to it.
  void SetUp() override {
    ZvTest::SetUp();
    zge::Director::getInstance()->getTouchDispatcher()->removeAllDelegates();
    scene = zge::Scene::create();
    zge::Director::getInstance()->runWithScene(scene);
    stepFrames(1);
  }
  zge::Scene* scene = nullptr;
};

TEST(EditBoxRules, InputModesAndMaximumLength) {
  using M = zge::EditBoxInputMode;
  // Each case gives the text already in the box, the text typed and the part of the typed text
  // that is let in. A max of -1 sets no limit and 0 admits nothing. The limit covers old and new
  // text together: "abc" with max 5 leaves room for 2, so "defg" gives "de". It counts characters,
  // not bytes: two Chinese characters with max 3 leave room for one more. Decimal looks at the old
  // text too: "1." already has its point, so "2.5x" gives "25".
  struct {
    std::string have, typed;
    M mode;
    int max;
    std::string want;
  } cases[] = {
      {"", "13a8-0#", M::Numeric, -1, "1380"},
      {"", "+86 138-0#", M::PhoneNumber, -1, "+86138-0#"},
      {"1.", "2.5x", M::Decimal, -1, "25"},
      {"", "a@b.cn\n", M::EmailAddr, -1, "a@b.cn"},
      {"", "l1\nl2", M::Any, -1, "l1\nl2"},
      {"abc", "defg", M::SingleLine, 5, "de"},
      {"霜月", "令牌", M::SingleLine, 3, "令"},
      {"full", "x", M::Url, 4, ""},
      {"", "ok\x01", M::SingleLine, 0, ""},
  };
  for (auto& c : cases) EXPECT_EQ(zge::EditBox::acceptInput(c.have, c.typed, c.mode, c.max), c.want) << c.typed;
}

// Writes each callback as a string into one list, so a single comparison checks the order of
// events as well as the text they carried.
struct Events : zge::EditBoxDelegate {
  std::vector<std::string> seen;
  void editBoxEditingDidBegin(zge::EditBox*) override { seen.push_back("began"); }
  void editBoxEditingDidEnd(zge::EditBox*) override { seen.push_back("ended"); }
  void editBoxTextChanged(zge::EditBox*, const std::string& t) override { seen.push_back("changed:" + t); }
  void editBoxReturn(zge::EditBox*) override { seen.push_back("return"); }
};

TEST_F(WidgetsTest, EditBoxEventsPlaceholderAndPassword) {
  auto* box = zge::EditBox::create(Size(200, 40), zge::Scale9Sprite::createWithSpriteFrameName("UIMessageBox_9_bg.png"));
  ASSERT_NE(box, nullptr);
  Events ev;
  box->setDelegate(&ev);
  box->setPlaceHolder("请输入密码");
  box->setInputFlag(zge::EditBoxInputFlag::Password);
  box->setMaxLength(6);
  box->setPosition(300, 300);
  scene->addChild(box);
  // The placeholder is shown in the clear even with the password flag set; only entered text is
  // masked.
  EXPECT_EQ(box->getLabel()->getString(), "请输入密码");
  EXPECT_FALSE(box->typeText("x").size());  // not editing: nothing arrives
  // typeInto goes through a whole editing session: it begins, delivers the text, presses return
  // and ends. The nine characters are cut to the maximum of 6 before the delegate hears of them,
  // and they arrive as one change, not one per key.
  ASSERT_TRUE(zge::typeInto(box, "secret123"));
  EXPECT_EQ(box->getText(), "secret");
  std::vector<std::string> want = {"began", "changed:secret", "return", "ended"};
  EXPECT_EQ(ev.seen, want);
  // The label carries one star for each of the 6 characters kept. The scene dump must not give the
  // text away either, since it can end up in test output.
  EXPECT_EQ(box->getLabel()->getString(), "******");
  EXPECT_EQ(zge::dumpScene().find("secret"), std::string::npos);
  // A tap on the box starts editing.
  ev.seen.clear();
  zge::tapNode(box);
  EXPECT_TRUE(box->isEditing());
  EXPECT_EQ(ev.seen, std::vector<std::string>{"began"});
  box->setDelegate(nullptr);  // ev goes out of scope before the box
}

// Serves as both data source and delegate for a table of n rows, each 36 high. The table keeps a
// pointer to it, so it is declared before the table and must stay alive while the table asks for
// cells.
class Rows : public zge::TableViewDataSource, public zge::TableViewDelegate {
 public:
  unsigned n = 20;
  // Counts cells built from nothing; cells that are handed out again do not raise it, which is how
  // the test sees reuse.
  int created = 0;
  std::vector<unsigned> touched;
  Size cellSizeForTable(zge::TableView*) override { return Size(260, 36); }
  zge::TableViewCell* tableCellAtIndex(zge::TableView* t, unsigned idx) override {
    // A recycled cell is taken first, and a new one is built only when there is none. A recycled
    // cell already has its label, found by tag 123, and still shows its old row, so the text is
    // set on both paths.
    zge::TableViewCell* cell = t->dequeueCell();
    if (!cell) {
      cell = zge::TableViewCell::create();
      auto* l = zge::LabelTTF::create("", "Arial", 20);
      l->setTag(123);
      cell->addChild(l);
      ++created;
    }
    static_cast<zge::LabelTTF*>(cell->getChildByTag(123))->setString("row " + std::to_string(idx));
    return cell;
  }
  unsigned numberOfCellsInTableView(zge::TableView*) override { return n; }
  void tableCellTouched(zge::TableView*, zge::TableViewCell* c) override { touched.push_back(c->getIdx()); }
};

TEST_F(WidgetsTest, TableViewReusesCellsAndReportsTaps) {
  Rows rows;
  auto* table = zge::TableView::create(&rows, Size(260, 180));
  table->setTableDelegate(&rows);
  table->setVerticalFillOrder(zge::TableViewVerticalFillOrder::TopDown);
  table->reloadData();
  table->setPosition(100, 100);
  scene->addChild(table);
  // 20 rows of 36 make 720. The view is 180 high, so it holds 5 rows, and showing the top means an
  // offset of 180 - 720 = -540.
  EXPECT_EQ(table->getContainerSize(), Size(260, 720));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -540));  // the top rows show first
  EXPECT_EQ(table->usedCellCount(), 5u);
  ASSERT_NE(zge::findByText("row 0"), nullptr);
  EXPECT_EQ(zge::findByText("row 5"), nullptr);

  // A tap on the top row.
  zge::tapAt(Vec2(150, 100 + 180 - 10));
  // The tap was at y 270, which is 170 inside the table; the top row covers 144 to 180, so row 0
  // is hit.
  EXPECT_EQ(rows.touched, std::vector<unsigned>{0});
  // A drag scrolls and does not count as a tap.
  zge::dragFrom(Vec2(150, 150), Vec2(0, 72), 4);
  EXPECT_EQ(rows.touched.size(), 1u);
  // Dragging up by 72 moves two rows: -540 + 72 = -468. Rows 2 to 6 are now in view, so row 6 must
  // exist and row 0 must be gone.
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -468));
  EXPECT_NE(zge::findByText("row 6"), nullptr);
  EXPECT_EQ(zge::findByText("row 0"), nullptr);
  // The 5 first cells plus at most one for each of the 2 rows that came in.
  EXPECT_LE(rows.created, 7);  // cells leaving the view were handed out again

  // Offsets stay inside the content; an animated move arrives after its time.
  table->setBounceable(false);
  // Without bounce, 50 lies past the end of the content and is pulled back to 0 at once.
  table->setContentOffset(Vec2(0, 50));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  // The animated form leaves the offset alone until time passes, so the check right after it still
  // sees 0; 0.3 seconds are enough to finish the move.
  table->setContentOffset(Vec2(0, -540), true);
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  advance(0.3);
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -540));
  EXPECT_NE(zge::findByText("row 0"), nullptr);

  // The table does not watch n. Only reloadData makes it ask for the count again and drop the
  // cells of vanished rows.
  rows.n = 2;
  table->reloadData();
  EXPECT_EQ(table->usedCellCount(), 2u);
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));  // shorter than the view
}

// A recycled cell's index is the "no row" value; asking where that row is finds nothing.
TEST_F(WidgetsTest, TableViewRowOffsetsOfNoRowAreEmpty) {
  Rows rows;
  rows.n = 3;
  auto* table = zge::TableView::create(&rows, Size(260, 180));
  zge::TableViewCell* spare = zge::TableViewCell::create();
  // Tries the index of an unused cell, the first index past the 3 rows, the one after it, and one
  // close to the top of the unsigned range, where adding to an index comes near to wrapping round.
  for (unsigned idx : {spare->getIdx(), 3u, 4u, 0xFFFFFFFEu}) {
    EXPECT_EQ(table->offsetFromIndex(idx), Vec2()) << idx;
    // Updating a row that does not exist must not make a cell, which the count of 3 at the end
    // confirms.
    table->updateCellAtIndex(idx);
  }
  // The last real row still has a proper offset: 2 rows of 36 give 72.
  EXPECT_EQ(table->offsetFromIndex(2), Vec2(0, 72));
  EXPECT_EQ(table->usedCellCount(), 3u);
}

// A data source that learns from inside tableCellAtIndex that its rows shrank and reloads: the
// table lays out the new rows only and reads no row past them.
class ShrinkingRows : public Rows {
 public:
  unsigned shrinkTo = 1;
  // The first layout runs with armed false and behaves as in Rows. shrunk is set before reloadData
  // because the reload calls this same method again; set later, each nested call would start
  // another reload.
  bool armed = false, shrunk = false;
  std::vector<unsigned> asked;
  zge::TableViewCell* tableCellAtIndex(zge::TableView* t, unsigned idx) override {
    if (armed) asked.push_back(idx);
    if (armed && !shrunk) {
      shrunk = true;
      n = shrinkTo;
      t->reloadData();
    }
    // The outer call still answers for the index it was asked, even if that row is gone by now.
    // The table has to notice this and not keep the cell.
    return Rows::tableCellAtIndex(t, idx);
  }
};

TEST_F(WidgetsTest, TableViewSurvivesAReloadFromItsDataSource) {
  for (unsigned shrinkTo : {0u, 1u, 2u}) {
    ShrinkingRows rows;
    rows.shrinkTo = shrinkTo;
    auto* table = zge::TableView::create(&rows, Size(260, 180));
    // create has already laid out the first 5 rows, so arming after it makes the scroll below the
    // first call that shrinks the rows.
    ASSERT_EQ(table->usedCellCount(), 5u);
    rows.armed = true;
    table->setContentOffset(Vec2(0, -300));  // scrolling asks for new rows
    ASSERT_TRUE(rows.shrunk);
    // After the first question, only rows that still exist are asked for.
    for (size_t k = 1; k < rows.asked.size(); ++k) EXPECT_LT(rows.asked[k], shrinkTo) << shrinkTo;
    // Counts what the outer, interrupted layout left behind: a cell it added after the nested
    // reload would make this one too many.
    EXPECT_EQ(table->usedCellCount(), shrinkTo) << shrinkTo;
    for (unsigned i = 0; i < shrinkTo; ++i) EXPECT_NE(table->cellAtIndex(i), nullptr) << shrinkTo;
  }
}

TEST_F(WidgetsTest, ScrollViewTakesTouchesInsideItsViewOnly) {
  auto* view = zge::ScrollView::create(Size(100, 100));
  view->setContentSize(Size(300, 100));
  view->setDirection(zge::ScrollViewDirection::Horizontal);
  view->setPosition(0, 0);
  scene->addChild(view);
  zge::dragFrom(Vec2(50, 50), Vec2(-60, 30));
  // The finger also moved 30 up, but a horizontal view follows only the x part.
  EXPECT_EQ(view->getContentOffset(), Vec2(-60, 0));
  zge::dragFrom(Vec2(150, 50), Vec2(-60, 0));  // outside the view
  EXPECT_EQ(view->getContentOffset(), Vec2(-60, 0));
  zge::dragFrom(Vec2(50, 50), Vec2(-500, 0));  // released beyond the end: settles at the end
  // The content is 300 wide and the view 100, so the last valid offset is 100 - 300 = -200.
  EXPECT_EQ(view->getContentOffset(), Vec2(-200, 0));
}

// Taken off the screen in the middle of a drag (its touch never ends for it) and shown again:
// the view takes the next touch.
TEST_F(WidgetsTest, ScrollViewLeftMidDragTakesTouchesAgain) {
  auto* view = zge::ScrollView::create(Size(100, 100));
  view->setContentSize(Size(300, 100));
  view->setDirection(zge::ScrollViewDirection::Horizontal);
  scene->addChild(view);
  // The touch can end in two ways while the view is away, lifted or cancelled, and neither may
  // leave it believing that a finger is still down. The offset is set back so both rounds start
  // alike.
  for (bool cancelled : {false, true}) {
    view->setContentOffset(Vec2(0, 0));
    zge::touchDown(Vec2(50, 50));
    zge::touchMove(Vec2(30, 50));
    ASSERT_TRUE(view->isDragging());
    // Removal gives up the parent's reference, so the test holds its own until addChild has taken
    // a new one. Without it the view could be freed between the two.
    view->retain();
    view->removeFromParentAndCleanup(false);
    if (cancelled)
      zge::Director::getInstance()->handleTouch(zge::TouchPhase::Cancelled, 0, Vec2(30, 50));
    else
      zge::touchUp(Vec2(30, 50));
    scene->addChild(view);
    view->release();
    EXPECT_FALSE(view->isDragging()) << cancelled;
    zge::dragFrom(Vec2(50, 50), Vec2(-60, 0));
    // The first drag moved it from 50 to 30, which is -20, and the second adds -60.
    EXPECT_EQ(view->getContentOffset(), Vec2(-80, 0)) << cancelled;  // 20 of the first drag
  }
}

TEST_F(WidgetsTest, RichTextLineLaysElementsSideBySide) {
  auto* line = zge::ui::RichTextLine::create();
  line->pushBackText(1, zge::Color3B(255, 0, 0), 255, "AB", "", 18);
  line->pushBackImage(2, zge::Color3B::white(), 255, "ui_guanb0.png");
  line->pushBackImage(3, zge::Color3B::white(), 255, "missing.png");
  line->pushBackText(4, zge::Color3B::white(), 255, "霜", "", 24);
  // "AB" at size 18 is 18 wide, the image 64 and the Chinese character at size 24 is 24. The
  // height is that of the tallest element, the image.
  EXPECT_EQ(line->getContentSize(), Size(18 + 64 + 24, 64));
  // Four elements were pushed, but the missing image makes no child. It leaves no gap either: the
  // last text starts at 18 + 64 = 82.
  ASSERT_EQ(line->getChildrenCount(), 3u);
  EXPECT_EQ(line->getChildren()[2]->getPositionX(), 82);
  EXPECT_EQ(line->getChildren()[0]->getColor(), zge::Color3B(255, 0, 0));
}

}  // namespace
