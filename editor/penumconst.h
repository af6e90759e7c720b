#pragma once

// The open view of a Selection Control: one widget over the object's Enum value, in the
// presentation the object was given (radio buttons, a cycling button, a list, a drop-down
// field, a pop-up list or a slider over the entries). Every choice the operator makes is
// stored in the value by the widget and then runs the object when it waits or executes
// on entry.

#include <cstdint>

#include "editor/pvalueview.h"

namespace qel {

class ButtonSet;
class EnumConst;
class EnumField;
class TitledVG;

class PEnumConst : public PValueView {
    QEL_CLASS(PEnumConst, PValueView)
public:
    enum Format : std::int16_t { buttons, cyclic, scrollList, dropDown, popUp, slider };

    Object* copy() const override;

    int selectionFormat() const { return selectionFormat_; }
    // Shows the value in the presentation's widget and fits the frame to it; nothing
    // when the presentation is in force already.
    PEnumConst* selectionFormat(int format);
    PEnumConst* setButtonsMode() { return selectionFormat(buttons); }
    PEnumConst* setCyclicMode() { return selectionFormat(cyclic); }
    PEnumConst* setScrollListMode() { return selectionFormat(scrollList); }
    PEnumConst* setDropDownMode() { return selectionFormat(dropDown); }
    PEnumConst* setPopupMode() { return selectionFormat(popUp); }
    PEnumConst* setSliderMode() { return selectionFormat(slider); }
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

    // The properties page: the presentation, the slider's orientation, and the initial
    // entry above the start settings.
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    // The page's format buttons' message: the slider's layout only for the slider.
    PEnumConst* formatModeChanged();
    ButtonSet* formatButtons() const { return formatButtons_; }
    ButtonSet* layoutButtons() const { return layoutButtons_; }
    TitledVG* layoutGroup() const { return layoutGroup_; }
    EnumField* initialValueField() const { return initialField_; }

    void saveToLevel(Stream* writer, int level) override;
    using PValueView::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    void install() override;
    DepObject* watchedPart() override;
    void refresh() override;

private:
    View* newWidget(int format) const;

    // The open page's fields, the dialog's; nil while no page is open.
    ButtonSet* formatButtons_ = nullptr;
    ButtonSet* layoutButtons_ = nullptr;
    TitledVG* layoutGroup_ = nullptr;
    EnumField* initialField_ = nullptr;

    std::int16_t selectionFormat_ = buttons;
    View* valueField_ = nullptr;
    bool horizontalLayoutRead_ = false;
};

}  // namespace qel
