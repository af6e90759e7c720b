#pragma once

// The scrolling list of text lines of dialogs and browsers: the lines of a model, one
// highlighted line (the cursor), an optional set of selected lines shown as marks or
// check boxes, a type-ahead search by prefix, and two actions that tell the owner when
// the highlight moves and when a line is chosen.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/textview.h"

namespace qel {

class Enum;
class PixmapView;

class ListView : public TextView {
    QEL_CLASS(ListView, TextView)
public:
    Object* initialize() override;
    // A copy has no actions and pictures of its own, and the same highlight and marks.
    Object* copy() const override;
    Object* free() override;

    // An Enum model lists its pairs' texts, and the highlighted line is its value.
    ListView* modelIsEnum(bool flag);
    bool modelIsEnum() const { return modelIsEnum_; }
    int modelSize() const override;
    const char* formattedStrAt(int i) const override;
    // Pictures that lines can show in front of their text: the list owns them; with images
    // enabled, images() holds the picture index of each line, which the owner sets.
    int addImageNamed(const char* name);
    ListView* replaceImageAtWithImageNamed(int i, const char* name);
    ListView* enableImages() { return setImagesSize(modelSize()); }
    ListView* setImagesSize(int n);
    ListView* disableImages();
    std::vector<std::int32_t>& images() { return imageIndices_; }
    bool imagesEnabled() const { return imagesEnabled_; }
    PackedPoint imageOriginAt(int n) const;
    ListView* keyboardEnabled(bool flag);
    ListView* usedAsDropDown(bool flag);
    ListView* kbdFindEnabled(bool flag);
    bool kbdFindEnabled() const { return kbdFindEnabled_; }
    ListView* useCheckMarkHighlight();
    ListView* enableMultiSelection();
    ListView* setSelectionSize(int n);
    ListView* resizeSelections() { return setSelectionSize(modelSize()); }
    // The list owns both actions.
    ListView* selectedAction(Object* action);
    ListView* changeAction(Object* action);
    ListView* dependentMessage(Object* receiver, Selector s);
    SimpleText* clear() override;
    // Appends a copy of the text, making a list of texts the model when there is none.
    ListView* addStr(const char* text);
    ListView* sortLines();
    // Highlights and centres the first line of that text; none when no line has it.
    ListView* highlightStr(const char* text);

    int highlightedLine() const { return highlightedLine_; }
    ListView* highlight(int n);
    ListView* unHighlight() { return highlight(-1); }
    ListView* highlightAndShow(int n);
    ListView* highlightAndCenter(int n);
    void performChangeAction();
    void performSelectedAction();
    bool isSelected(int n) const;
    ListView* select(int n);
    ListView* deSelect(int n);
    ListView* toggleSelect(int n);
    ListView* preSelectEntry(int n);
    ListView* selectAll();
    ListView* clearAll();
    std::vector<int> indicesSelected() const;
    std::vector<std::string> stringsSelected() const;

    ListView* nextLine();
    ListView* prevLine();
    ListView* homeUp();
    ListView* homeDown();
    ListView* nextPage();
    ListView* prevPage();
    int lineIndexFromKeyboardSearch(char c);

    int leftMargin() const override { return checkMarks_ ? 1 : 6; }
    int lineHeight() const override { return TextView::lineHeight() - (checkMarks_ ? 2 : 0); }
    // An Enum model shows all its texts (up to the cap) as a list of texts does.
    int defaultNumLines() const override;
    PackedPoint positionOf(DispDriver& d, int n) override;
    // Origin and side of the check box of line n.
    PackedPoint checkBoxOriginAt(int n) const;
    int checkBoxSide() const;
    using TextView::extent;
    Rectangle* extent(PackedPoint e) override;
    void displayLineByIndexClipBy(DispDriver& d, int n, Region* clip) override;

    bool keyboardEvent() override;
    bool leftButtonDown() override;
    bool doubleClick() override;
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return keyboardEnabled_ && editEnabled_; }
    void setFocus() override { repaint(); }
    void killFocus() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    // The model as an Enum, nil unless it is one and the list was told so.
    Enum* enumModel() const;
    // An Enum model's value follows the highlighted line before the owner hears of it.
    void setEnumValue();
    void redrawLine(int n);
    void takeFocusOnClick();
    void setMark(int n, std::uint8_t on);

    std::int32_t highlightedLine_ = -1;
    std::int32_t searchStart_ = -1;
    Object* selectedAction_ = nullptr;
    Object* changeAction_ = nullptr;
    bool keyboardEnabled_ = true;
    std::vector<std::uint8_t> marks_;
    bool multiSelection_ = false;
    bool usedAsDropDown_ = false;
    bool checkMarks_ = false;
    bool kbdFindEnabled_ = false;
    bool modelIsEnum_ = false;
    std::vector<PixmapView*> imageList_;
    std::vector<std::int32_t> imageIndices_;
    bool imagesEnabled_ = false;
    std::int16_t imageWidth_ = 0, imageHeight_ = 0;
    double lastKeyTime_ = 0;
    char searchText_[40] = {};
};

}  // namespace qel
