/*
 * Keeps a tree of nodes under a root_ that is no row itself, and edits, walks and copies it.
 * Inserts and deletes relink siblings, keep count_ and the ancestors' descendants in step, and
 * call updateDataExtent when the rows shown may have changed. Callers pass and read items through
 * a TreeItem record whose mask says which fields take part. selection_ points into the tree, so it
 * is moved out of a branch that is deleted or collapsed. Fonts and colours are shared by all
 * trees, while each tree owns its pictures and texts.
 */
#include "toolkit/treeview.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"

namespace qel {

QEL_DEFINE_CLASS(TreeView, nullptr, QEL_METHOD("deleteAllItems", &TreeView::deleteAllItems),
                 QEL_METHOD("expandCurrentNode", &TreeView::expandCurrentNode),
                 QEL_METHOD("collapseCurrentNode", &TreeView::collapseCurrentNode));

namespace {

// Allocated from the driver on first use, for every tree.
bool classSetUp = false;
FontIndex dialogFont = 0;
ColorIndex editText = 0, editBackground = 0, litText = 0, litBackground = 0;

// Made with new[], so whoever drops an item's text must use delete[]. Null stays null.
char* copyText(const char* s) {
    if (!s) return nullptr;
    const std::size_t n = std::strlen(s) + 1;
    char* t = new char[n];
    std::memcpy(t, s, n);
    return t;
}

PixmapView* pictureNamed(const char* name) {
    PixmapView* p = PixmapView::new_();
    p->borderWidth(0);
    p->fileName(name);
    return p;
}

}  // namespace

// These four answer 0 until a tree has been initialized with a driver present.
ColorIndex TreeView::defEditableFgIndex() { return editText; }
ColorIndex TreeView::defEditableBgIndex() { return editBackground; }
ColorIndex TreeView::defHighlightFgIndex() { return litText; }
ColorIndex TreeView::defHighlightBgIndex() { return litBackground; }

Object* TreeView::initialize() {
    super::initialize();
    // Without a driver the flag stays clear and a later tree tries again. This has to come before
    // the shared colours and font are used below.
    if (!classSetUp && currentDispDriver) {
        DispDriver* d = currentDispDriver;
        dialogFont = d->allocFontByPropertyName("Dialog Box Text");
        editText = d->allocColorByName("Edit Field Text");
        editBackground = d->allocColorByName("Edit Field");
        litText = d->allocColorByName("Highlighted Edit Field Text");
        litBackground = d->allocColorByName("Highlighted Edit Field");
        classSetUp = true;
    }
    borderColorIndex(0);
    backgroundOnlyColorIndex(editBackground);
    makeEditField();
    enableVScrollbar();
    enableHScrollbar();
    font(dialogFont);
    return this;
}

Object* TreeView::copy() const {
    auto* twin = static_cast<TreeView*>(super::copy());
    // The receiver, tip, selection and capture belong to the original, and some point into its
    // tree, so the twin starts without them. copyTreeFrom then sets root_ and selection_ from the
    // copied nodes.
    twin->dependent_ = nullptr;
    twin->dependentMessage_ = nullptr;
    // free releases each picture, so the twin cannot share them.
    for (PixmapView*& p : twin->images_) p = static_cast<PixmapView*>(p->copy());
    for (PixmapView*& p : twin->stateImages_) p = static_cast<PixmapView*>(p->copy());
    twin->root_ = twin->selection_ = nullptr;
    twin->tip_ = nullptr;
    twin->tipItem_ = nullptr;
    twin->capturedFrom_ = nullptr;
    twin->capturing_ = false;
    twin->copyTreeFrom(this);
    return twin;
}

// Same shape, own texts; the copy shares the data blocks and does not free them.
void TreeView::copyTreeFrom(const TreeView* other) {
    if (!other->root_) return;
    // A lambda cannot name itself, so it is passed in as self. Each child's copy is appended
    // behind lastChild, which keeps the siblings in order.
    auto copyNode = [&](auto& self, const TreeNode* from, TreeNode* parent) -> TreeNode* {
        auto* n = new TreeNode;
        n->parent = parent;
        n->level = from->level;
        n->lineIndex = from->lineIndex;
        if (from->item) {
            // The plain copy still points at the original's node and text, so both are replaced.
            n->item = new TreeItem(*from->item);
            n->item->node = n;
            n->item->text = copyText(from->item->text);
            n->item->mask &= std::uint16_t(~TreeItem::maskOwnedData);
        }
        // The twin selects the copy of the node that the original has selected.
        if (from == other->selection_) selection_ = n;
        for (const TreeNode* c = from->firstChild; c; c = c->next) {
            TreeNode* cn = self(self, c, n);
            cn->prev = n->lastChild;
            (n->lastChild ? n->lastChild->next : n->firstChild) = cn;
            n->lastChild = cn;
        }
        return n;
    };
    root_ = copyNode(copyNode, other->root_, nullptr);
}

Object* TreeView::free() {
    tipsEnabled(false);
    // The tree goes while the view is still whole, because deleteItem calls updateDataExtent.
    if (root_) deleteAllItems();
    for (PixmapView* p : images_) p->free();
    for (PixmapView* p : stateImages_) p->free();
    images_.clear();
    stateImages_.clear();
    return super::free();
}

// ---- Items

TreeNode* TreeView::insertItemWithParentAfterChild(TreeItem* record, TreeNode* parent, TreeNode* after) {
    // Made on the first insert and given no item: the root is not counted, and walks up the
    // ancestors stop before it.
    if (!root_) root_ = new TreeNode;
    auto* node = new TreeNode;
    node->item = new TreeItem;
    node->item->node = node;
    // privateSetItem finds the item through this link, and the caller can read the new node from
    // it. The text is copied, so the caller keeps its own buffer.
    record->node = node;
    privateSetItem(record);
    // insertRoot is a marker and not a node, so it is replaced before parent is used.
    if (parent == insertRoot || !parent) parent = root_;
    node->parent = parent;
    // Puts node behind prev, or in front when prev is null. Where there is no neighbour on a side,
    // the parent's firstChild or lastChild is set instead.
    auto linkAfter = [&](TreeNode* prev) {
        node->prev = prev;
        node->next = prev ? prev->next : parent->firstChild;
        (prev ? prev->next : parent->firstChild) = node;
        (node->next ? node->next->prev : parent->lastChild) = node;
    };
    const char* text = (node->item->mask & TreeItem::maskText) ? node->item->text : nullptr;
    if (!parent->firstChild) {
        parent->firstChild = parent->lastChild = node;
    } else if (after == insertFirst) {
        linkAfter(nullptr);
    } else if (after == insertSorted && text) {
        // Stops at the first sibling whose text is greater, ignoring case, and goes in front of
        // it; equal texts keep their order of insertion. "b" put into "a", "B", "c" stops at "c"
        // and lands behind "B". Siblings without text are passed over.
        TreeNode* before = parent->firstChild;
        while (before && !(before->item->text && sc_stricmp(text, before->item->text) < 0)) before = before->next;
        linkAfter(before ? before->prev : parent->lastChild);
    } else if (after == insertLast || after == insertSorted || !after) {
        // A sorted insert without a text to compare also goes last.
        linkAfter(parent->lastChild);
    } else {
        // after has to be a child of parent, because its links are used as they stand.
        linkAfter(after);
    }
    node->level = std::int16_t(parent->level + 1);
    ++count_;
    for (TreeNode* a = parent; a && a != root_; a = a->parent) ++a->item->descendants;
    if (parent == root_ || parent->expanded()) updateDataExtent();
    return node;
}

bool TreeView::deleteItem(TreeNode* node) {
    if (!node || !root_) return false;
    // The tip's item may be among those going.
    tipItem_ = nullptr;
    if (node == root_) {
        selection_ = nullptr;
        freeSubtree(root_);
        root_ = nullptr;
        updateDataExtent();
        return true;
    }
    TreeNode* parent = node->parent;
    const bool shown = parent == root_ || parent->expanded();
    if (nodeContainsCurrentSelection(node)) {
        // With collapsed siblings A, B and C, deleting a selected B selects C, and deleting C
        // selects B. An expanded node's next row is its own child, which the parent test turns
        // down, since that child is freed too; the row above is taken then.
        TreeNode* next = shown ? getNextVisibleItem(node) : nullptr;
        // A subtree under a collapsed parent takes the selection to that parent.
        selection_ = !shown                          ? parent
                     : next && next->parent == parent ? next
                                                      : getPrevVisibleItem(node);
        if (selection_ == root_) selection_ = nullptr;
    }
    // The whole branch goes: a node with 3 descendants takes 4 off each ancestor. This reads
    // node->item, so it comes before the freeing.
    for (TreeNode* a = parent; a && a != root_; a = a->parent) a->item->descendants -= node->item->descendants + 1;
    freeSubtree(node);
    if (shown) updateDataExtent();
    return true;
}

// Children first; each node leaves its siblings before it is freed.
void TreeView::freeSubtree(TreeNode* node) {
    while (node->firstChild) freeSubtree(node->firstChild);
    if (TreeNode* p = node->parent) {
        (node->prev ? node->prev->next : p->firstChild) = node->next;
        (node->next ? node->next->prev : p->lastChild) = node->prev;
    }
    if (TreeItem* item = node->item) {
        delete[] item->text;
        // Owned data is released with free, so it has to come from malloc, unlike the text.
        if (item->mask & TreeItem::maskOwnedData) std::free(reinterpret_cast<void*>(item->data));
        delete item;
        --count_;
    }
    delete node;
}

TreeView* TreeView::deleteAllItems() {
    deleteItem(root_);
    return this;
}

bool TreeView::privateSetItem(TreeItem* record) {
    if (!record || !record->node || !record->node->item) return false;
    TreeItem* item = record->node->item;
    item->mask |= record->mask;
    if (record->mask & TreeItem::maskText) {
        // Copied before the old text is deleted, so record->text may be the item's own text.
        char* t = copyText(record->text);
        delete[] item->text;
        item->text = t;
    }
    if (record->mask & TreeItem::maskImage) item->image = record->image;
    if (record->mask & TreeItem::maskSelectedImage) item->selectedImage = record->selectedImage;
    if (record->mask & (TreeItem::maskData | TreeItem::maskOwnedData)) item->data = record->data;
    // Only the bits in stateMask change: a state of 5 with stateMask 4 and record state 0 becomes
    // 1.
    if (record->mask & TreeItem::maskState)
        item->state = std::uint16_t((item->state & ~record->stateMask) | (record->state & record->stateMask));
    return true;
}

bool TreeView::setItem(TreeItem* record) {
    if (!privateSetItem(record)) return false;
    TreeNode* n = record->node;
    bool shown = true;
    // One collapsed ancestor is enough to hide the item, and then nothing needs redrawing.
    for (TreeNode* a = n->parent; a && a != root_; a = a->parent) shown = shown && a->expanded();
    if (shown) redrawItem(n);
    return true;
}

bool TreeView::getItem(TreeItem* record) const {
    if (!record || !record->node || !record->node->item) return false;
    const TreeItem* item = record->node->item;
    if (record->mask & TreeItem::maskText) {
        // The size includes the closing zero: "Root" needs 5. With textMax 4 the caller gets a
        // null text and 5 in textMax, and can ask again with a larger buffer. An item without text
        // needs 1 and reads as empty.
        const int need = item->text ? int(std::strlen(item->text)) + 1 : 1;
        if (record->textMax < need) {
            record->text = nullptr;
            record->textMax = std::int16_t(need);
        } else if (record->text) {
            std::strncpy(record->text, item->text ? item->text : "", std::size_t(record->textMax));
        }
    }
    if (record->mask & TreeItem::maskImage) record->image = item->image;
    if (record->mask & TreeItem::maskSelectedImage) record->selectedImage = item->selectedImage;
    if (record->mask & (TreeItem::maskData | TreeItem::maskOwnedData)) record->data = item->data;
    if (record->mask & TreeItem::maskState) record->state = item->state & record->stateMask;
    return true;
}

TreeNode* TreeView::getNextVisibleItem(TreeNode* n) const {
    if (!n) return nullptr;
    // An open node is followed by its first child. Otherwise the walk climbs until some ancestor
    // has a next sibling, and null means that this was the last row.
    if (n->firstChild && n->expanded()) return n->firstChild;
    for (; n && n != root_; n = n->parent)
        if (n->next) return n->next;
    return nullptr;
}

TreeNode* TreeView::getPrevVisibleItem(TreeNode* n) const {
    if (!n) return nullptr;
    // The row above is the last open descendant of the previous sibling: if A is open and holds B
    // and C, the row before A's next sibling is C. A first child follows its parent, except at the
    // top, where the root is no row.
    if (TreeNode* p = n->prev) {
        while (p->expanded() && p->lastChild) p = p->lastChild;
        return p;
    }
    return n->parent == root_ ? nullptr : n->parent;
}

bool TreeView::expandWithCode(TreeNode* node, int code) {
    // A node without children has nothing to open or close, and the root is refused because it has
    // no item.
    if (!node || !node->firstChild || !node->item || code < collapse || code > collapseReset) return false;
    TreeItem* item = node->item;
    const bool open = node->expanded();
    // Tells whether the state changed: collapsing a closed node or expanding an open one answers
    // false, while toggle always answers true.
    bool answer = true;
    switch (code) {
    case collapse:
        if (open) {
            item->state &= std::uint16_t(~TreeItem::stateExpanded);
            moveSelectionOutOf(node);
        } else {
            answer = false;
        }
        break;
    case expandIt:
        if (!open) item->state |= TreeItem::stateExpanded;
        answer = !open;
        break;
    case toggle:
        if (open) moveSelectionOutOf(node);
        item->state ^= TreeItem::stateExpanded;
        break;
    case collapseReset:
        if (open) {
            // The node is closed and the selection moved out before the children go, so deleteItem
            // has no selection to move and leaves the extent to the single update after the
            // switch.
            item->state &= std::uint16_t(~TreeItem::stateExpanded);
            moveSelectionOutOf(node);
            while (node->firstChild) deleteItem(node->firstChild);
        } else {
            answer = false;
        }
        break;
    }
    updateDataExtent();
    repaint();
    return answer;
}

void TreeView::moveSelectionOutOf(TreeNode* node) {
    // The selected node counts as containing the selection, but it stays visible when it is closed
    // itself, so it is left alone.
    if (selection_ && selection_ != node && nodeContainsCurrentSelection(node)) highlightItem(node);
}

bool TreeView::ensureVisible(TreeNode* node) {
    if (!node || node == root_) return false;
    bool opened = false;
    for (TreeNode* a = node->parent; a && a != root_; a = a->parent)
        if (!a->expanded()) a->item->state |= TreeItem::stateExpanded, opened = true;
    // The newly opened rows must be counted before the view scrolls to the node.
    if (opened) updateDataExtent();
    makeItemVisibleInView(node);
    highlightItem(node);
    repaint();
    return true;
}

bool TreeView::isHighlightedItemASubNodeOf(TreeNode* node) const {
    // The walk starts at the selection itself, so a selected node counts as its own sub node;
    // deleteItem relies on this.
    for (TreeNode* a = selection_; a && a != root_; a = a->parent)
        if (a == node) return true;
    return false;
}

bool TreeView::nodeContainsCurrentSelection(TreeNode* node) const { return node && isHighlightedItemASubNodeOf(node); }

TreeView* TreeView::dependentMessage(Object* receiver, Selector s) {
    dependent_ = receiver;
    dependentMessage_ = s;
    return this;
}

TreeView* TreeView::sendNotificationWithParam(std::int16_t code, TreeItem* record) {
    // The record travels as a pointer in a Word, so the receiver has to cast it back to TreeItem*.
    if (dependent_) msgSend(dependent_, dependentMessage_, Word(code), reinterpret_cast<Word>(record));
    return this;
}

TreeView* TreeView::styleFlags(std::int16_t flags) {
    style_ = flags;
    return this;
}

int TreeView::addImageNamed(const char* name) {
    PixmapView* p = pictureNamed(name);
    // The first picture sets the size for the whole list and may widen the indent: a width of 16
    // raises an indent of 10 to 19 and leaves one of 24 alone.
    if (images_.empty()) {
        imageWidth_ = std::int16_t(p->width());
        imageHeight_ = std::int16_t(p->height());
        indent_ = std::int16_t(std::max<int>(indent_, imageWidth_ + 3));
    }
    images_.push_back(p);
    return int(images_.size()) - 1;
}

int TreeView::addStateImageNamed(const char* name) {
    PixmapView* p = pictureNamed(name);
    if (stateImages_.empty()) {
        stateImageWidth_ = std::int16_t(p->width());
        stateImageHeight_ = std::int16_t(p->height());
    }
    stateImages_.push_back(p);
    return int(stateImages_.size()) - 1;
}

namespace {

void replacePicture(const Object* owner, std::vector<PixmapView*>& list, int i, const char* name) {
    // An empty list is left as it is. Otherwise, with three pictures, an index outside 0 to 2 is
    // reported. The new picture is not measured, so the sizes taken from the first one added stay.
    if (list.empty()) return;
    if (i < 0 || i >= int(list.size())) owner->boundsErrorRange(i, 0, long(list.size()) - 1);
    list[std::size_t(i)]->free();
    list[std::size_t(i)] = pictureNamed(name);
}

}  // namespace

TreeView* TreeView::replaceImageAtWithImageNamed(int i, const char* name) {
    replacePicture(this, images_, i, name);
    return this;
}

TreeView* TreeView::replaceStateImageAtWithImageNamed(int i, const char* name) {
    replacePicture(this, stateImages_, i, name);
    return this;
}

TreeView* TreeView::setIndent(int n) {
    // Negative values become 0. The value also replaces an indent that addImageNamed widened.
    indent_ = std::int16_t(std::max(n, 0));
    return this;
}

TreeView* TreeView::lineSpace(int n) {
    lineSpace_ = std::int16_t(std::max(n, 0));
    return this;
}

int TreeView::numColumns() {
    const int w = charWidth();
    // The width is 0 while no font size is known, and must not be divided by.
    return w > 0 ? width() / w : 0;
}

View* TreeView::enableEditing() {
    if (!editable_) {
        editable_ = true;
        backgroundOnlyColorIndex(editBackground);
        repaint();
    }
    return this;
}

View* TreeView::disableEditing() {
    if (editable_) {
        editable_ = false;
        // Shows the colour that backgroundColorIndex put aside while the tree was editable.
        backgroundOnlyColorIndex(keptBorder_);
        repaint();
    }
    return this;
}

// While editable the colour is kept for the read-only look.
View3d* TreeView::backgroundColorIndex(ColorIndex c) {
    if (!editable_) return super::backgroundColorIndex(c);
    keptBorder_ = c;
    return borderColorIndex(c);
}

View* TreeView::font(FontIndex f) {
    font_ = f;
    // The height is measured once here and kept; without a driver it is 0 until font is called
    // again.
    fontHeight_ = std::int16_t(currentDispDriver ? currentDispDriver->heightOf(f) : 0);
    return this;
}

}  // namespace qel
