#pragma once

// The one-line field that shows the current string of an Enum value and offers the
// others in a drop-down list: a click on the field or Down opens the list, a click or
// Space in it chooses, Escape closes it unchanged, Tab chooses the highlighted string
// and moves on. The stored extent includes a square button at the right of the text.

#include <cstdint>

#include "runtime/selector.h"
#include "toolkit/textview.h"

namespace qel {

class Enum;
class ListView;

class EnumField : public TextView {
    QEL_CLASS(EnumField, TextView)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // ---- Value
    Enum* enumModel() const;
    const char* str() const override;
    EnumField* str(const char* text);
    std::int32_t enumValue() const;
    EnumField* enumValue(std::int32_t ordinal);
    EnumField* addEnumStr(const char* text);
    EnumField* addEnumStrValue(const char* text, std::int32_t ordinal);
    EnumField* name(const char* text);
    int modelSize() const override { return 1; }
    const char* formattedStrAt(int i) const override;
    EnumField* dependentMessage(Object* dependent, Selector message);
    void sendDependentMessage();
    EnumField* asPopUp() { return this; }
    EnumField* asCyclic() { return this; }
    EnumField* asDropDown() { return this; }

    // ---- Geometry: the text area lies left of the button.
    using TextView::extent;
    PackedPoint extent() const override;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    int defaultWidth() override { return defaultWidth_; }
    EnumField* defaultWidth(int w);
    int labelWidth() const;
    bool canStretchY() override { return false; }

    // ---- The list
    ListView* dropDownList() const { return list_; }
    bool isOpen() const { return list_ && !listErased_; }
    EnumField* showDropDown();
    void processDropDown();
    // The list's choice becomes the value.
    EnumField* accept();
    EnumField* eraseDropDown();
    bool isEventOnButton() const;
    // Immediate feedback of a press on the screen.
    EnumField* drawButtonPushed(bool pushed);

    // ---- Drawing and events
    void paintViewport(DispDriver& d, Region* region) override;
    void displayLineByIndexClipBy(DispDriver& d, int i, Region* clip) override;
    bool leftButtonDown() override;
    bool nonClientLeftButtonDown() override { return leftButtonDown(); }
    bool doubleClick() override;
    bool keyboardEvent() override;
    View* enableEditing() override;
    View* disableEditing() override;
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return editEnabled_; }
    void setFocus() override { repaint(); }
    void killFocus() override { repaint(); }

private:
    Enum* ensureModel();
    void drawButton(DispDriver& d, bool pushed, Region* region);
    void freeList();
    bool passToList(char replacement);

    ListView* list_ = nullptr;
    bool listErased_ = false;
    Object* dependent_ = nullptr;
    Selector dependentMessage_ = Selector(0);
    std::int16_t defaultWidth_ = -1;
};

}  // namespace qel
