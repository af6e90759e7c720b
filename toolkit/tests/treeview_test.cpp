/*
 * Checks the tree view both as a data structure and as a widget: inserting, deleting and copying
 * nodes, expanding and selecting, keyboard and pointer input, scrolling, tips and drawing. Input
 * is put into currentEvent and the tree's handler is called directly, without the loop. The tree
 * reports to a TreeListener, whose list lets a test compare the notifications and their order. A
 * test that attaches the tree to the driver removes it again before TearDown frees it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/tooltip.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/treeview.h"

namespace qel {

// Writes down every notification a tree sends as "code text".
class TreeListener : public Object {
    QEL_CLASS(TreeListener, Object)
public:
    // A null item, or one without text, is written as "nil", so that its code is still recorded.
    void note(int code, TreeItem* item) {
        heard.push_back(std::to_string(code) + " " + (item && item->text ? item->text : "nil"));
    }
    std::vector<std::string> heard;
};

QEL_DEFINE_CLASS(TreeListener, nullptr, QEL_METHOD("note:item:", &TreeListener::note));

namespace {

using P = PackedPoint;

class TreeViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        tree = TreeView::new_();
        tree->outsideOrigin({10, 10});
        tree->outsideExtent({200, 120});
        listener = TreeListener::new_();
        tree->dependentMessage(listener, "note:item:");
    }
    void TearDown() override {
        tree->free();
        listener->free();
        WidgetTest::TearDown();
    }
    TreeNode* add(const char* text, TreeNode* parent = TreeView::insertRoot, TreeNode* after = TreeView::insertLast,
                  bool expanded = false) {
        // mask tells the tree which fields of the record are filled in, and stateMask which bits
        // of state count. The expanded bit is given at insertion, before the node has any
        // children.
        TreeItem r;
        r.mask = TreeItem::maskText | TreeItem::maskState;
        r.text = const_cast<char*>(text);
        r.stateMask = TreeItem::stateExpanded;
        r.state = expanded ? TreeItem::stateExpanded : 0;
        return tree->insertItemWithParentAfterChild(&r, parent, after);
    }
    std::vector<std::string> children(TreeNode* parent) {
        std::vector<std::string> out;
        for (TreeNode* n = tree->getChildItem(parent); n; n = n->next) out.emplace_back(n->item->text ? n->item->text : "");
        return out;
    }
    std::vector<std::string> visible() {
        std::vector<std::string> out;
        // The walk starts at the root's first child, because the root itself is not one of the
        // listed items.
        for (TreeNode* n = tree->getChildItem(tree->getRootItem()); n; n = tree->getNextVisibleItem(n))
            out.emplace_back(n->item->text);
        return out;
    }
    std::string selected() {
        TreeItem* i = tree->getSelectedItemData();
        return i ? i->text : "nil";
    }
    bool key(int code, int modifiers = 0) {
        // The event is cleared first, so that no text, key or modifier from an earlier call is
        // left in it.
        currentEvent = {};
        currentEvent.keyCode = std::int16_t(code);
        currentEvent.modifiers = std::int16_t(modifiers);
        return tree->keyboardEvent();
    }
    bool typed(char c) {
        currentEvent = {};
        currentEvent.keyText[0] = c;
        currentEvent.keyTextLength = 1;
        return tree->keyboardEvent();
    }
    P labelCentre(TreeNode* n) {
        P o, s;
        // o receives the label's origin and s its size; origin plus half the size is a point well
        // inside the label.
        tree->labelRectOfItem(n, o, s);
        return {o.x() + s.x() / 2, o.y() + s.y() / 2};
    }

    TreeView* tree;
    TreeListener* listener;
};

TEST_F(TreeViewTest, SortedInsertIgnoresCaseAndPutsItemsWithoutTextLast) {
    TreeNode* p = add("p");
    for (const char* t : {"b", "A", "c"}) add(t, p, TreeView::insertSorted);
    TreeItem none;
    // This record carries no text, so it goes behind the sorted ones; the "a0" after it goes to
    // the front by request.
    tree->insertItemWithParentAfterChild(&none, p, TreeView::insertSorted);
    add("a0", p, TreeView::insertFirst);
    EXPECT_EQ(children(p), (std::vector<std::string>{"a0", "A", "b", "c", ""}));
    EXPECT_EQ(p->item->descendants, 5);
    EXPECT_EQ(tree->getCount(), 6);
    TreeNode* b = p->firstChild->next->next;
    // A node given as the third argument is the one to insert behind: after a0, A and b, the new
    // b2 has index 3.
    add("b2", p, b);
    EXPECT_EQ(children(p)[3], "b2");
}

TEST_F(TreeViewTest, OnlyVisibleItemsCountTowardTheDataExtent) {
    TreeNode* p = add("parent");
    add("a long child label", p);
    EXPECT_EQ(tree->visibleLineCount(), 1);
    // While p is closed its longer child adds neither a line nor any width; opening p adds both.
    const int narrow = tree->dataWidth();
    EXPECT_TRUE(tree->expandWithCode(p, TreeView::expandIt));
    EXPECT_EQ(tree->visibleLineCount(), 2);
    EXPECT_GT(tree->dataWidth(), narrow);
    EXPECT_FALSE(tree->expandWithCode(p, TreeView::expandIt)) << "already open";
    EXPECT_FALSE(tree->expandWithCode(p->firstChild, TreeView::toggle)) << "no children";
    EXPECT_FALSE(tree->expandWithCode(p, 9));
}

TEST_F(TreeViewTest, DeletingTheSelectionMovesItToAVisibleNeighbour) {
    struct Case {
        const char* name;
        const char* remove;
        const char* expect;
    };
    // The tree is p with a, b and c, and a1 below a. Deleting a gives the selection to p, the line
    // above, and not to the next sibling b, because a is open and has a child.
    for (const Case& c : {Case{"next sibling", "b", "c"}, Case{"last child: previous", "c", "b"},
                          Case{"expanded with children: previous visible", "a", "p"},
                          Case{"only top-level item", "p", "nil"}}) {
        SCOPED_TRACE(c.name);
        tree->deleteAllItems();
        TreeNode* p = add("p", TreeView::insertRoot, TreeView::insertLast, true);
        TreeNode* a = add("a", p, TreeView::insertLast, true);
        add("a1", a);
        TreeNode* b = add("b", p);
        TreeNode* cc = add("c", p);
        TreeNode* gone = std::string(c.remove) == "a" ? a : std::string(c.remove) == "b" ? b
                                                         : std::string(c.remove) == "c" ? cc
                                                                                        : p;
        tree->selectItem(gone);
        EXPECT_TRUE(tree->deleteItem(gone));
        EXPECT_EQ(selected(), c.expect);
    }
    EXPECT_FALSE(tree->deleteItem(nullptr));
}

TEST_F(TreeViewTest, DeletingKeepsDescendantCountsAndItemCount) {
    TreeNode* p = add("p", TreeView::insertRoot, TreeView::insertLast, true);
    TreeNode* a = add("a", p);
    add("a1", a);
    add("a2", a);
    add("b", p);
    // The count covers the whole branch: a, a1, a2 and b. Deleting a takes three off, 4 - 3 = 1.
    EXPECT_EQ(p->item->descendants, 4);
    tree->deleteItem(a);
    EXPECT_EQ(p->item->descendants, 1);
    EXPECT_EQ(tree->getCount(), 2);
    EXPECT_EQ(children(p), std::vector<std::string>{"b"});
    // Removing the one remaining child has to clear both ends of the list, or p would keep
    // pointing at a deleted node.
    tree->deleteItem(p->firstChild);
    EXPECT_EQ(p->firstChild, nullptr);
    EXPECT_EQ(p->lastChild, nullptr);
}

TEST_F(TreeViewTest, CollapsingMovesASelectionInsideToTheItem) {
    TreeNode* p = add("p", TreeView::insertRoot, TreeView::insertLast, true);
    TreeNode* a = add("a", p, TreeView::insertLast, true);
    // Closing p hides a1 and its parent a, so the selection has to go up two levels, to p.
    tree->selectItem(add("a1", a));
    EXPECT_TRUE(tree->expandWithCode(p, TreeView::collapse));
    EXPECT_EQ(selected(), "p");
    EXPECT_FALSE(tree->expandWithCode(p, TreeView::collapse));
}

TEST_F(TreeViewTest, CollapseAndResetRemovesChildrenOnlyWhenOpen) {
    TreeNode* p = add("p");
    add("a", p);
    EXPECT_FALSE(tree->expandWithCode(p, TreeView::collapseReset));
    EXPECT_EQ(children(p).size(), 1u);
    tree->expandWithCode(p, TreeView::expandIt);
    EXPECT_TRUE(tree->expandWithCode(p, TreeView::collapseReset));
    EXPECT_TRUE(children(p).empty());
    EXPECT_FALSE(p->expanded());
}

TEST_F(TreeViewTest, GetItemReportsTheSizeATooSmallBufferNeeds) {
    TreeNode* n = add("label");
    char buffer[4] = "xyz";
    TreeItem r;
    r.node = n;
    r.mask = TreeItem::maskText;
    r.text = buffer;
    r.textMax = 4;
    // "label" takes 5 bytes and a terminator, so 4 is too small. getItem() still gives true, but
    // sets text to null and textMax to the 6 bytes needed, and the caller can try again with a
    // larger buffer.
    EXPECT_TRUE(tree->getItem(&r));
    EXPECT_EQ(r.text, nullptr);
    EXPECT_EQ(r.textMax, 6);
    char big[8];
    r.text = big;
    r.textMax = 8;
    EXPECT_TRUE(tree->getItem(&r));
    EXPECT_STREQ(big, "label");
    TreeItem none;
    EXPECT_FALSE(tree->getItem(&none));
}

TEST_F(TreeViewTest, SetItemChangesOnlyTheMaskedStateBits) {
    TreeNode* n = add("n");
    TreeItem r;
    r.node = n;
    r.mask = TreeItem::maskState;
    r.stateMask = TreeItem::stateBold;
    // Both bits are set in state, but stateMask lets just the bold one through, so the item does
    // not become expanded.
    r.state = TreeItem::stateBold | TreeItem::stateExpanded;
    EXPECT_TRUE(tree->setItem(&r));
    EXPECT_EQ(n->item->state, TreeItem::stateBold);
    TreeItem stray;
    EXPECT_FALSE(tree->setItem(&stray));
}

TEST_F(TreeViewTest, ACopySharesDataBlocksWithoutFreeingThem) {
    TreeItem r;
    // maskOwnedData makes the tree the owner of the malloc'ed block, and the test itself does not
    // free it. The copy carries the same pointer but not the ownership.
    r.mask = TreeItem::maskText | TreeItem::maskOwnedData;
    r.text = const_cast<char*>("owner");
    auto* block = static_cast<int*>(std::malloc(sizeof(int)));
    *block = 42;
    r.data = reinterpret_cast<std::intptr_t>(block);
    TreeNode* n = tree->insertItemWithParentAfterChild(&r, TreeView::insertRoot, TreeView::insertLast);
    add("child", n);
    // The selection is set on a child, so that the copy has to select its own matching node and
    // not the original's.
    tree->selectItem(n->firstChild);
    auto* twin = static_cast<TreeView*>(tree->copy());
    TreeNode* tn = twin->getChildItem(twin->getRootItem());
    EXPECT_EQ(tn->item->data, r.data);
    EXPECT_STREQ(tn->item->text, "owner");
    EXPECT_NE(tn->item->text, n->item->text);
    EXPECT_EQ(twin->getSelectedItem(), tn->firstChild);
    // The copy starts with no dependent, so it does not notify the original's listener.
    EXPECT_EQ(twin->dependent(), nullptr);
    twin->free();
    EXPECT_EQ(*block, 42) << "the original still owns its block (ASan checks the free)";
}

TEST_F(TreeViewTest, LeftCollapsesThenGoesToTheParent) {
    TreeNode* p = add("p", TreeView::insertRoot, TreeView::insertLast, true);
    TreeNode* a = add("a", p, TreeView::insertLast, true);
    add("a1", a);
    tree->selectItem(a);
    // a is open, so the first Left closes it and keeps the selection; the second finds it closed
    // and goes up to p.
    EXPECT_TRUE(key(keyLeft));
    EXPECT_FALSE(a->expanded());
    EXPECT_EQ(selected(), "a");
    EXPECT_TRUE(key(keyLeft));
    EXPECT_EQ(selected(), "p");
    EXPECT_TRUE(key(keyRight));
    EXPECT_EQ(selected(), "a") << "p is open: Right goes to its first child";
    EXPECT_TRUE(key(keyRight));
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(selected(), "a");
    EXPECT_TRUE(key(keyDown));
    EXPECT_EQ(selected(), "a1");
    EXPECT_TRUE(key(keyHome));
    EXPECT_EQ(selected(), "p");
    // Shift with Home goes to the last visible item, here a1.
    EXPECT_TRUE(key(keyHome, modifierShift));
    EXPECT_EQ(selected(), "a1");
    EXPECT_FALSE(typed('x'));
}

TEST_F(TreeViewTest, KeysWithoutASelectionStartAtTheFirstItem) {
    add("first");
    add("second");
    listener->heard.clear();
    // With nothing selected, Down counts from the first item, so one key press lands on "second".
    // There is no 16382 for "first", which is passed over on the way.
    EXPECT_TRUE(key(keyDown));
    EXPECT_EQ(selected(), "second");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"16372 first", "16383 first", "16382 second"}));
}

TEST_F(TreeViewTest, StarExpandsTheWholeBranchWithTwoNotificationsEach) {
    TreeNode* p = add("p");
    TreeNode* a = add("a", p);
    add("a1", a);
    add("b", p);
    tree->selectItem(p);
    listener->heard.clear();
    // a1 and b have no children and so send nothing; p is opened and reported before a.
    EXPECT_TRUE(typed('*'));
    EXPECT_EQ(visible(), (std::vector<std::string>{"p", "a", "a1", "b"}));
    EXPECT_EQ(listener->heard,
              (std::vector<std::string>{"16372 p", "16379 p", "16378 p", "16379 a", "16378 a"}));
    EXPECT_EQ(displayDisableCount, 0);
}

TEST_F(TreeViewTest, DoubleClickTogglesThenNotifies) {
    TreeNode* p = add("p");
    add("a", p);
    listener->heard.clear();
    currentEvent = {};
    currentEvent.position = labelCentre(p);
    EXPECT_TRUE(tree->doubleClick());
    EXPECT_TRUE(p->expanded());
    // 16371 comes after the pair that opening sends, so by then the listener finds the item
    // already open.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"16379 p", "16378 p", "16371 p"}));
}

TEST_F(TreeViewTest, ClickSelectsAndAClickOnTheBoxToggles) {
    TreeNode* p = add("p", TreeView::insertRoot, TreeView::insertLast, true);
    TreeNode* a = add("a", p);
    add("a1", a);
    listener->heard.clear();
    currentEvent = {};
    currentEvent.position = labelCentre(a);
    EXPECT_TRUE(tree->leftButtonDown());
    EXPECT_EQ(selected(), "a");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"16383 a", "16382 a", "16370 a"}));
    P bo, bs;
    tree->buttonRectOfItem(a, bo, bs);
    // The middle of the box lies 4 in from its corner. The click on the label before this selected
    // a without opening it.
    currentEvent.position = {bo.x() + 4, bo.y() + 4};
    EXPECT_TRUE(tree->leftButtonDown());
    EXPECT_TRUE(a->expanded());
}

// Only a label the right edge cuts off gets the tip, placed over the label; the tree
// holds the mouse focus while the pointer is on it and gives it back when it leaves.
TEST_F(TreeViewTest, ACutOffLabelShowsWholeInATipOverIt) {
    tree->attachTo(driver);
    tree->tipsEnabled(true);
    // The switch is shared beyond this test, so its value is kept and put back at the end.
    const bool tipsWere = DispDriver::toolTipsEnabled();
    DispDriver::toolTipsEnabled(true);
    const std::string longText(60, 'w');
    TreeNode* shortItem = add("short");
    TreeNode* longItem = add(longText.c_str());
    auto pointAt = [&](P p) {
        currentEvent = {};
        currentEvent.kind = EventKind::cursorMove;
        currentEvent.position = p;
        tree->cursorMove();
    };
    P o, s;
    tree->labelRectOfItem(shortItem, o, s);
    pointAt(o + P(3, 3));
    EXPECT_EQ(driver->getMouseFocus(), tree);
    EXPECT_EQ(tree->tip()->str(), nullptr) << "a label that fits has no tip";
    tree->labelRectOfItem(longItem, o, s);
    pointAt(o + P(3, 3));
    ASSERT_NE(tree->tip()->str(), nullptr);
    EXPECT_EQ(std::string(tree->tip()->str()), longText);
    EXPECT_EQ(tree->tip()->origin(), o + P(1, 1));
    // (300, 300) is outside the view, which spans 10 to 210 across and 10 to 130 down.
    pointAt({300, 300});
    EXPECT_EQ(driver->getMouseFocus(), nullptr);
    tree->removeFromSuperView();
    DispDriver::toolTipsEnabled(tipsWere);
}

TEST_F(TreeViewTest, ScrollingStopsAtTheDataEdges) {
    for (int i = 0; i < 30; ++i) add(("item " + std::to_string(i) + " with a label wider than the view").c_str());
    const int lh = tree->lineHeight();
    // This is far more than the data allows. The offset stops where the last line meets the bottom
    // edge, at the height less 30 lines, which is negative.
    tree->scroll(-100000, -100000);
    EXPECT_EQ(tree->scrollOffset().y(), tree->height() - lh * 30);
    EXPECT_EQ(tree->scrollOffset().x(), tree->width() - tree->dataWidth());
    tree->scroll(100000, 100000);
    EXPECT_EQ(tree->scrollOffset(), P(0, 0));
    tree->selectItem(tree->itemAtLineIndex(0));
    EXPECT_TRUE(key(keyPageDown));
    EXPECT_EQ(tree->getSelectedItem()->lineIndex, (tree->bottom() - tree->top()) / lh);
    EXPECT_LT(tree->scrollOffset().y(), 0) << "the new selection was brought into view";
}

TEST_F(TreeViewTest, ItemsUnderCollapsedParentsAreNotVisibleOrHit) {
    TreeNode* p = add("p");
    TreeNode* a = add("a", p);
    EXPECT_FALSE(tree->isItemVisible(a));
    EXPECT_TRUE(tree->isItemVisible(p));
    EXPECT_EQ(tree->itemAtPoint(labelCentre(p)), p);
    // Five lines down is empty, since p is the one visible line.
    EXPECT_EQ(tree->itemAtPoint({20, tree->top() + 5 * tree->lineHeight()}), nullptr);
    // Making a visible opens p above it and also selects a, although nothing was selected before.
    EXPECT_TRUE(tree->ensureVisible(a));
    EXPECT_TRUE(tree->isItemVisible(a));
    EXPECT_EQ(selected(), "a");
}

// The drawing of one item below the top level: its box with a plus while collapsed,
// the line up to the parent and across to the label.
TEST_F(TreeViewTest, ACollapsedItemWithChildrenShowsABoxedPlus) {
    tree->attachTo(driver);
    TreeNode* p = add("p", TreeView::insertRoot, TreeView::insertLast, true);
    TreeNode* a = add("a", p);
    add("a1", a);
    P bo, bs;
    tree->buttonRectOfItem(a, bo, bs);
    const int bx = bo.x(), by = bo.y();
    auto lines = [&] {
        // Whatever was drawn before is thrown away, so the log read below holds just this one
        // item.
        driver->takeLog();
        tree->displayTreeItemClipBy(*driver, a, nullptr);
        std::vector<std::string> out;
        // Kept entries are cut at " c", which leaves "line x,y x,y" to compare with the strings
        // below.
        for (const std::string& l : driver->takeLog())
            if (l.rfind("line", 0) == 0) out.push_back(l.substr(0, l.find(" c")));
        return out;
    };
    auto at = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
    const std::string minus = "line " + at(bx + 2, by + 4) + " " + at(bx + 6, by + 4);
    const std::string plus = "line " + at(bx + 4, by + 2) + " " + at(bx + 4, by + 6);
    std::vector<std::string> collapsed = lines();
    EXPECT_NE(std::find(collapsed.begin(), collapsed.end(), minus), collapsed.end());
    EXPECT_NE(std::find(collapsed.begin(), collapsed.end(), plus), collapsed.end());
    tree->expandWithCode(a, TreeView::expandIt);
    std::vector<std::string> open = lines();
    EXPECT_EQ(std::find(open.begin(), open.end(), plus), open.end());
    // The last child's own line stops at its row's middle: no line down to the row bottom.
    const std::string down = "line " + at(bx + 4, by + 9);
    // A prefix is enough here: a line that starts just below the box would be wrong wherever it
    // ended.
    EXPECT_EQ(std::count_if(open.begin(), open.end(), [&](const std::string& l) { return l.rfind(down, 0) == 0; }), 0);
    tree->removeFromSuperView();
}

TEST_F(TreeViewTest, TopLevelItemsHaveNeitherBoxNorLines) {
    tree->attachTo(driver);
    // p has a child, but at the top level even that gives it no box.
    TreeNode* p = add("p");
    add("a", p);
    driver->takeLog();
    tree->displayTreeItemClipBy(*driver, p, nullptr);
    for (const std::string& l : driver->takeLog()) EXPECT_NE(l.rfind("line", 0), 0u) << l;
    tree->removeFromSuperView();
}

}  // namespace
}  // namespace qel
