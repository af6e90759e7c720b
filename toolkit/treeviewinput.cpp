// The tree's keys and mouse, the selection moves and expanding a whole branch.

#include <algorithm>

#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/stdcursors.h"
#include "toolkit/treeview.h"

namespace qel {

namespace {

// The far end is excluded: from 10 with size 9 covers 10 to 18.
bool within(int v, int from, int size) { return v >= from && v < from + size; }

}  // namespace

void TreeView::takeFocus() {
    DispDriver* d = currentDispDriver;
    if (d && d->getFocus() != this) d->setFocus(this);
}

// The shared path for keyboard moves. A null target returns false and sends nothing, so callers
// can pass a failed lookup straight in.
bool TreeView::moveSelectionTo(TreeNode* target) {
    if (!target) return false;
    // Carries the item being left, or null, while the mouse handlers send the item being entered.
    // The result isn't checked, so the dependent can't stop the move this way.
    sendNotificationWithParam(selChanging, selection_ ? selection_->item : nullptr);
    // Scrolling comes first so that the highlight is drawn at the row's final position.
    makeItemVisibleInView(target);
    highlightItem(target);
    sendNotificationWithParam(selChanged, selection_->item);
    return true;
}

bool TreeView::nextLine() { return moveSelectionTo(getNextVisibleItem(selection_)); }
bool TreeView::prevLine() { return moveSelectionTo(getPrevVisibleItem(selection_)); }

bool TreeView::nextPage() {
    const int lh = std::max(lineHeight(), 1);
    // With top and bottom 199 apart and lines of 20 a page is 9 lines, one fewer than the ten that
    // fit, so one line of context remains. The min stops at the last line.
    const int page = (bottom() - top()) / lh;
    return moveSelectionTo(itemAtLineIndex(std::min(visibleLines_ - 1, selection_->lineIndex + page)));
}

bool TreeView::prevPage() {
    const int lh = std::max(lineHeight(), 1);
    const int page = (top() - bottom()) / lh;
    return moveSelectionTo(itemAtLineIndex(std::max(selection_->lineIndex + page, 0)));
}

bool TreeView::homeUp() { return moveSelectionTo(firstTopLevel()); }
bool TreeView::homeDown() { return moveSelectionTo(itemAtLineIndex(visibleLines_ - 1)); }

bool TreeView::gotoFirstChildOfCurrentNode() { return moveSelectionTo(selection_->firstChild); }

bool TreeView::gotoParentOfCurrentNode() {
    // A top-level item's parent is the root, which has no item and so can't be selected.
    return selection_->parent != root_ && moveSelectionTo(selection_->parent);
}

// False means there was nothing to open, which keyboardEvent uses to step to the first child
// instead.
bool TreeView::expandCurrentNode() {
    if (!selection_ || !selection_->firstChild || selection_->expanded()) return false;
    sendNotificationWithParam(itemExpanding, selection_->item);
    expandWithCode(selection_, expandIt);
    sendNotificationWithParam(itemExpanded, selection_->item);
    return true;
}

bool TreeView::collapseCurrentNode() { return expandWithCode(selection_, collapse); }

// Drawing waits until the whole branch is open; an error puts the cursor and drawing
// back before it goes on.
bool TreeView::expandBranch(TreeNode* node) {
    if (!node || !node->firstChild) return false;
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[waitCursor]);
    // Disabling is counted, so each way out must call restore exactly once: the error handler
    // before passing the error on, or the normal path after the guard.
    displayDisable();
    auto restore = [&] {
        displayEnable();
        if (d) d->popCursor();
    };
    escGuard(
        [&] {
            // Takes itself as a parameter because a lambda can't name itself. Items open from the
            // top down; those already open send nothing, but their children are still visited.
            auto open = [&](auto& self, TreeNode* n) -> void {
                if (n->firstChild && !n->expanded()) {
                    sendNotificationWithParam(itemExpanding, n->item);
                    expandWithCode(n, expandIt);
                    sendNotificationWithParam(itemExpanded, n->item);
                }
                // The next link is read after the child's whole branch is done, so a dependent
                // told along the way must leave these nodes in the tree.
                for (TreeNode* c = n->firstChild; c; c = c->next) self(self, c);
            };
            open(open, node);
        },
        [&](int) {
            restore();
            propagateError();
        });
    restore();
    repaint();
    return true;
}

bool TreeView::keyboardEvent() {
    if (!editable_ || !firstTopLevel()) return false;
    // Gives the key handlers below a selection they can dereference. It is set directly, without
    // selection notifications.
    if (!selection_) selection_ = firstTopLevel();
    // Sent before the key is interpreted, so the dependent hears of keys the tree then declines
    // too.
    sendNotificationWithParam(keyPressed, selection_->item);
    const InputEvent& e = currentEvent;
    if (e.keyTextLength > 0) {
        if (e.keyTextLength != 1) return false;
        switch (e.keyText[0]) {
        case ' ':
            // Takes the focus only when no view has it.
            if (currentDispDriver && !currentDispDriver->getFocus()) currentDispDriver->setFocus(this);
            return true;
        case '*': expandBranch(selection_); return true;
        case '+': expandCurrentNode(); return true;
        case '-': collapseCurrentNode(); return true;
        default: return false;
        }
    }
    const bool shift = e.modifiers & modifierShift;
    // With Control held, keys scroll the view and leave the selection alone.
    if (e.modifiers & modifierControl) {
        switch (e.keyCode) {
        case keyLeft: scrollRight(1); return true;
        case keyRight: scrollLeft(1); return true;
        case keyUp: scrollDown(1); return true;
        case keyDown: scrollUp(1); return true;
        case keyHome: shift ? scrollHomeDown() : scrollHomeUp(); return true;
        case keyPageUp: scrollPageUp(); return true;
        case keyPageDown: scrollPageDown(); return true;
        default: return false;
        }
    }
    switch (e.keyCode) {
    case keyLeft:
        // Left closes an open item first and goes to the parent only when there was nothing to
        // close. The key counts as handled even if neither happens.
        if (!collapseCurrentNode()) gotoParentOfCurrentNode();
        return true;
    case keyRight:
        if (!expandCurrentNode()) gotoFirstChildOfCurrentNode();
        return true;
    case keyUp: prevLine(); return true;
    case keyDown: nextLine(); return true;
    case keyHome: shift ? homeDown() : homeUp(); return true;
    case keyPageUp: prevPage(); return true;
    case keyPageDown: nextPage(); return true;
    default: return false;
    }
}

bool TreeView::leftButtonDown() {
    if (!editable_) return false;
    takeFocus();
    const PackedPoint p = currentEvent.position;
    TreeNode* n = itemAtPoint(p);
    if (!n) return true;
    PackedPoint ro, rs, so, ss, bo, bs;
    imageLabelRectOfItem(n, ro, rs);
    stateImageRectOfItem(n, so, ss);
    buttonRectOfItem(n, bo, bs);
    const bool inRow = within(p.y(), ro.y(), rs.y());
    // Accepts 13 pixels from the box's left edge, the 9 of the box and 4 beyond, for an easier
    // target. Top-level items have no box.
    if (n->parent != root_ && within(p.x(), bo.x(), 13) && inRow) {
        TreeNode* before = selection_;
        expandWithCode(n, toggle);
        // Toggling can move the selection, for example out of a closed branch; comparing with the
        // earlier node tells whether selChanged is due.
        if (selection_ != before) sendNotificationWithParam(selChanged, selection_->item);
    } else if (within(p.x(), ro.x(), rs.x()) && inRow && n != selection_) {
        sendNotificationWithParam(selChanging, n->item);
        highlightItem(n);
        sendNotificationWithParam(selChanged, n->item);
    }
    const bool onState = hasStatePicture(n) && within(p.x(), so.x(), ss.x() + 4) && inRow;
    // Sent for a press anywhere on an item's line, even beside its label, and after any selection
    // change.
    sendNotificationWithParam(onState ? stateImageClick : click, n->item);
    return true;
}

bool TreeView::doubleClick() {
    if (!editable_) return true;
    const PackedPoint p = currentEvent.position;
    TreeNode* n = itemAtPoint(p);
    if (!n) return true;
    PackedPoint ro, rs;
    imageLabelRectOfItem(n, ro, rs);
    // Outside the pictures and label the second press counts as an ordinary one, so quick clicks
    // on the box toggle it each time.
    if (!(within(p.x(), ro.x(), rs.x()) && within(p.y(), ro.y(), rs.y()))) return leftButtonDown();
    if (doubleClickExpands_) {
        // Both codes go out whichever way the toggle turns, so the dependent must read the item's
        // state to tell opening from closing.
        sendNotificationWithParam(itemExpanding, n->item);
        expandWithCode(n, toggle);
        sendNotificationWithParam(itemExpanded, n->item);
    }
    sendNotificationWithParam(dblClick, n->item);
    return true;
}

bool TreeView::rightButtonUp() {
    if (!editable_) return false;
    takeFocus();
    TreeNode* n = itemAtPoint(currentEvent.position);
    if (!n) return true;
    // Anywhere on the line selects the item, since x isn't tested here; the dependent therefore
    // gets rightClick with that item already selected.
    if (n != selection_) {
        sendNotificationWithParam(selChanging, n->item);
        highlightItem(n);
        sendNotificationWithParam(selChanged, n->item);
    }
    sendNotificationWithParam(rightClick, n->item);
    return true;
}

}  // namespace qel
