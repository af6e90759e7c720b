#pragma once

// The open view of a Selection Control: one widget over the object's Enum value, in the
// presentation the object was given (radio buttons, a cycling button, a list, a drop-down
// field, a pop-up list or a slider over the entries). Every choice the operator makes is
// stored in the value by the widget and then runs the object when it waits or executes
// on entry.

#include <cstdint>

#include "editor/pvalueview.h"

namespace qel {

class EnumConst;

class PEnumConst : public PValueView {
    QEL_CLASS(PEnumConst, PValueView)
public:
    enum Format : std::int16_t { buttons, cyclic, scrollList, dropDown, popUp, slider };

    Object* copy() const override;

    int selectionFormat() const { return selectionFormat_; }
    View* valueField() const { return valueField_; }
    // Drops the current widget and shows the value in w.
    PEnumConst* valueField(View* w);
    EnumConst* enumConst() const;
    // What the widget sends after each choice.
    PEnumConst* autoTrigger();

    // The object menu's entry editor, offered while no program runs on an object of
    // the program's own that is not locked.
    MenuView* defaultMenu() override;
    bool editEntriesAllowed() const;
    PEnumConst* editEnumValues();

    void saveToLevel(Stream* writer, int level) override;
    using PValueView::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    void install() override;
    DepObject* watchedPart() override;
    void refresh() override;

private:
    View* newWidget(int format) const;
    // The frame that shows the view, or else the view, takes the size that shows it.
    void fitFrame();

    std::int16_t selectionFormat_ = buttons;
    View* valueField_ = nullptr;
    bool horizontalLayoutRead_ = false;
};

}  // namespace qel
