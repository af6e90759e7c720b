#pragma once

// A tree of labelled items with optional pictures, expand boxes and connecting lines.
// Items are nodes linked to their parent and siblings; the tree lays the visible ones
// out in lines, draws them, takes the mouse and keys, and tells one dependent of each
// user action with a code and the item's record. The programming interface keeps the
// item records, insert positions, expand codes and state bits that callers of tree
// controls expect; the layout and drawing are the tree's own.

#include <cstdint>
#include <vector>

#include "runtime/selector.h"
#include "toolkit/view3d.h"

namespace qel {

class PixmapView;
class ToolTip;
struct TreeNode;

// An item's data, as stored and as callers pass it in and get it out.
struct TreeItem {
    enum Mask : std::uint16_t {
        maskText = 0x1,
        maskImage = 0x2,
        maskData = 0x4,
        maskState = 0x8,
        maskSelectedImage = 0x20,
        maskOwnedData = 0x80,
    };
    enum State : std::uint16_t { stateBold = 0x10, stateExpanded = 0x20, stateImageBits = 0xF000 };

    std::uint16_t mask = 0;
    TreeNode* node = nullptr;
    std::uint16_t state = 0;
    std::uint16_t stateMask = 0;
    // In a stored record the tree's own copy; in getItem the caller's buffer of textMax
    // bytes.
    char* text = nullptr;
    std::int16_t textMax = 0;
    std::int16_t image = 0;
    std::int16_t selectedImage = 0;
    std::int16_t descendants = 0;
    // With maskOwnedData a malloc'd block that the tree frees with the item.
    std::intptr_t data = 0;
};

// One per item, plus the root, which has no item.
struct TreeNode {
    TreeNode* parent = nullptr;
    TreeNode* prev = nullptr;
    TreeNode* next = nullptr;
    TreeNode* firstChild = nullptr;
    TreeNode* lastChild = nullptr;
    TreeItem* item = nullptr;
    std::int16_t level = -1;
    std::int32_t lineIndex = 0;

    bool expanded() const { return item && (item->state & TreeItem::stateExpanded); }
};

class TreeView : public View3d {
    QEL_CLASS(TreeView, View3d)
public:
    // Insert positions: as the parent, the root; as the sibling to insert after, first,
    // last or sorted by text.
    static inline TreeNode* const insertRoot = reinterpret_cast<TreeNode*>(std::uintptr_t(0xFFFF0000));
    static inline TreeNode* const insertFirst = reinterpret_cast<TreeNode*>(std::uintptr_t(0xFFFF0001));
    static inline TreeNode* const insertLast = reinterpret_cast<TreeNode*>(std::uintptr_t(0xFFFF0002));
    static inline TreeNode* const insertSorted = reinterpret_cast<TreeNode*>(std::uintptr_t(0xFFFF0003));
    enum ExpandCode : int { collapse = 1, expandIt = 2, toggle = 3, collapseReset = 4 };
    enum Notification : std::int16_t {
        selChanging = 16383,
        selChanged = 16382,
        itemExpanding = 16379,
        itemExpanded = 16378,
        keyPressed = 16372,
        dblClick = 16371,
        click = 16370,
        rightClick = 16369,
        stateImageClick = 16368,
    };
    enum Style : std::int16_t { hasButtons = 1, hasLines = 2, linesAtRoot = 4 };

    Object* initialize() override;
    Object* copy() const override;
    // The colours every tree allocates on first use.
    static ColorIndex defEditableFgIndex();
    static ColorIndex defEditableBgIndex();
    static ColorIndex defHighlightFgIndex();
    static ColorIndex defHighlightBgIndex();
    Object* free() override;

    // Items (treeview.cpp).
    TreeNode* insertItemWithParentAfterChild(TreeItem* record, TreeNode* parent, TreeNode* after);
    bool deleteItem(TreeNode* node);
    TreeView* deleteAllItems();
    bool setItem(TreeItem* record);
    bool privateSetItem(TreeItem* record);
    bool getItem(TreeItem* record) const;
    TreeNode* getRootItem() const { return root_; }
    TreeNode* getChildItem(TreeNode* n) const { return n ? n->firstChild : nullptr; }
    TreeNode* getNextSiblingItem(TreeNode* n) const { return n->next; }
    TreeNode* getPrevSiblingItem(TreeNode* n) const { return n->prev; }
    TreeNode* getParentItem(TreeNode* n) const { return n->parent; }
    TreeNode* getNextVisibleItem(TreeNode* n) const;
    TreeNode* getPrevVisibleItem(TreeNode* n) const;
    TreeNode* getSelectedItem() const { return selection_; }
    TreeItem* getSelectedItemData() const { return selection_ ? selection_->item : nullptr; }
    int getCount() const { return count_; }
    bool expandWithCode(TreeNode* node, int code);
    bool ensureVisible(TreeNode* node);
    TreeView* selectItem(TreeNode* node) { return highlightItem(node); }
    bool isHighlightedItemASubNodeOf(TreeNode* node) const;
    bool nodeContainsCurrentSelection(TreeNode* node) const;
    // The dependent is sent the selector with the code and the item's record.
    TreeView* dependentMessage(Object* receiver, Selector s);
    Object* dependent() const { return dependent_; }
    TreeView* sendNotificationWithParam(std::int16_t code, TreeItem* record);
    std::int16_t styleFlags() const { return style_; }
    TreeView* styleFlags(std::int16_t flags);
    bool doubleClickExpands() const { return doubleClickExpands_; }
    TreeView* doubleClickExpands(bool flag) { return doubleClickExpands_ = flag, this; }
    int addImageNamed(const char* name);
    TreeView* replaceImageAtWithImageNamed(int i, const char* name);
    int addStateImageNamed(const char* name);
    TreeView* replaceStateImageAtWithImageNamed(int i, const char* name);
    TreeView* setIndent(int n);
    int getIndent() const { return indent_; }
    TreeView* lineSpace(int n);
    int lineSpace() const { return lineSpace_; }
    TreeView* numLines(int n) { return lines_ = std::int16_t(n), this; }
    int numLines() const { return lines_; }
    TreeView* numColumns(int n) { return columns_ = std::int16_t(n), this; }
    int numColumns();
    bool editEnabled() const { return editable_; }
    View* enableEditing() override;
    View* disableEditing() override;
    using View3d::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    FontIndex font() const { return font_; }
    View* font(FontIndex f) override;
    int visibleLineCount() const { return visibleLines_; }
    int dataWidth() const { return dataWidth_; }
    PackedPoint scrollOffset() const { return {hOffset_, vOffset_}; }

    // Layout and drawing (treeviewdraw.cpp).
    int fontHeight();
    int charWidth();
    int lineHeight();
    int maxHeight();
    PackedPoint defaultExtent() override;
    TreeView* setMinimumExtentUsingFont();
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    int widthOf(const char* text);
    TreeView* updateDataExtent();
    TreeNode* itemAtLineIndex(int n) const;
    TreeNode* itemAtPoint(PackedPoint p);
    bool isItemVisible(TreeNode* node);
    // Rectangles of an item's row parts: origin and size.
    int yStartOfItem(TreeNode* node);
    int xStartOfItem(TreeNode* node);
    void buttonRectOfItem(TreeNode* node, PackedPoint& o, PackedPoint& s);
    void labelRectOfItem(TreeNode* node, PackedPoint& o, PackedPoint& s);
    void imageLabelRectOfItem(TreeNode* node, PackedPoint& o, PackedPoint& s);
    void stateImageRectOfItem(TreeNode* node, PackedPoint& o, PackedPoint& s);
    TreeView* makeItemVisibleInView(TreeNode* node);
    TreeView* highlightItem(TreeNode* node);
    void displayView(DispDriver& d, Region* clip) override;
    void displayTreeItemClipBy(DispDriver& d, TreeNode* node, Region* clip);
    View* scroll(int dx, int dy) override;
    int unitWidth() override { return charWidth(); }
    int unitHeight() override { return lineHeight(); }
    int dataTop() override { return top() + vOffset_; }
    int dataLeft() override { return left() + hOffset_; }
    int dataRight() override;
    int dataBottom() override;

    // Input (treeviewinput.cpp).
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return editable_; }
    void setFocus() override { repaint(); }
    void killFocus() override { repaint(); }
    bool keyboardEvent() override;
    bool leftButtonDown() override;
    bool doubleClick() override;
    bool rightButtonDown() override { return true; }
    bool rightButtonUp() override;
    bool nextLine();
    bool prevLine();
    bool nextPage();
    bool prevPage();
    bool homeUp();
    bool homeDown();
    bool gotoFirstChildOfCurrentNode();
    bool gotoParentOfCurrentNode();
    bool expandCurrentNode();
    bool collapseCurrentNode();
    bool expandBranch(TreeNode* node);

    // A label cut off at the view's right edge shows whole in a tip while the pointer
    // rests on it (treeviewtips.cpp). Off until switched on.
    TreeView* tipsEnabled(bool flag);
    bool tipsEnabled() const { return tip_ != nullptr; }
    ToolTip* tip() const { return tip_; }
    bool cursorMove() override;
    void killMouseFocus() override;

private:
    void freeSubtree(TreeNode* node);
    void moveSelectionOutOf(TreeNode* node);
    void redrawItem(TreeNode* node);
    bool moveSelectionTo(TreeNode* target);
    void takeFocus();
    TreeNode* firstTopLevel() const { return root_ ? root_->firstChild : nullptr; }
    bool hasStatePicture(const TreeNode* node) const;
    void copyTreeFrom(const TreeView* other);

    TreeNode* root_ = nullptr;
    TreeNode* selection_ = nullptr;
    std::vector<PixmapView*> images_;
    std::vector<PixmapView*> stateImages_;
    std::int16_t style_ = hasButtons | hasLines;
    std::int16_t imageWidth_ = 0, imageHeight_ = 0;
    std::int16_t stateImageWidth_ = 0, stateImageHeight_ = 0;
    std::int16_t lines_ = 10;
    std::int16_t columns_ = 20;
    std::int16_t lineSpace_ = 4;
    std::int16_t indent_ = 15;
    std::int32_t visibleLines_ = 0;
    std::int32_t dataWidth_ = 0;
    std::int32_t hOffset_ = 0, vOffset_ = 0;
    std::int32_t count_ = 0;
    Object* dependent_ = nullptr;
    Selector dependentMessage_ = nullptr;
    bool editable_ = true;
    bool doubleClickExpands_ = true;
    FontIndex font_ = 0;
    std::int16_t fontHeight_ = 0;
    ColorIndex keptBorder_ = 0;
    ToolTip* tip_ = nullptr;
    // The item the tip was last set for; the mouse focus the tree took and from whom.
    TreeNode* tipItem_ = nullptr;
    View* capturedFrom_ = nullptr;
    bool capturing_ = false;
};

}  // namespace qel
