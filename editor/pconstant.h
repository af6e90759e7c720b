#pragma once

// The open view of the constants: the value in a field the operator types into. A
// scalar is one line; an array one element per line, at most ten in view, with a
// scroll bar. A scalar integer or real whose stepping is on shows a stepping field
// instead, whose buttons add or take one detent. Each entry is evaluated into the constant's own value, marks the program
// modified (unless the constant is reset at each run anyway) and, for a constant that
// executes on entry or waits for one, runs it. Text and time-stamp constants take their
// text as typed instead of evaluating it.

#include "editor/pvalueview.h"

namespace qel {

class ButtonSet;
class CheckBox;
class Constant;
class Container;
class CXField;
class Formatter;
class GenField;
class SpinField;
class StringView;
class TitledVG;

class PConstant : public PValueView {
    QEL_CLASS(PConstant, PValueView)
public:
    Object* copy() const override;
    Object* free() override;

    // The field shown: the text field, or the stepping field while stepping is on.
    GenField* valueField() const { return valueField_; }
    Constant* constant() const;
    // What the field sends after each entry.
    PConstant* autoTrigger();

    Formatter* formatter() const { return formatter_; }
    // Takes f (nil: the shared format); the number-format views give their field a copy.
    PConstant* formatter(Formatter* f);
    bool showsReal() const { return showReal_; }
    bool showsInt() const { return showInt_; }
    // The number kinds offer the "Number" page: real formats for a real value, integer
    // ones for an integer; the chosen format shows at once.
    bool hasNumberFormat() override;
    Formatter* ownNumberFormat() override;
    void ownNumberFormat(Formatter* f) override;
    PTabVG* addPropertiesTo(PropDlg* dialog) override;

    // The properties page: the value's shape and its entry settings, and for the number
    // kinds its stepping; the start groups stand beside them.
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    // "Scalar" or "1D Array" was chosen on the page.
    PConstant* configModeChanged();
    // The stepping box of the page was ticked or cleared.
    PConstant* spinFieldOn();
    PConstant* spinFieldOff();
    // Stores the step of the stepping field: at least 0, whole for an integer value.
    PConstant* setNewDetent(double x);
    // Shows the stepping field (made at the first call) or the text field in the other's place.
    PConstant* setToSpinField();
    PConstant* setToCXField();

    // The page's fields, nil while no page is open.
    struct PageFields {
        ButtonSet* mode = nullptr;
        StringView* sizeLabel = nullptr;
        CXField* size = nullptr;
        CheckBox* sizeFixed = nullptr;
        CheckBox* indices = nullptr;
        CheckBox* password = nullptr;
        TitledVG* stepping = nullptr;
        CheckBox* stepOn = nullptr;
        ViewGroup* detentRow = nullptr;
        CXField* detent = nullptr;
        GenField* initial = nullptr;
    };
    const PageFields& page() const { return page_; }

    bool haveForegroundColor() override { return false; }
    PackedPoint defaultExtent() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    void saveToLevel(Stream* writer, int level) override;
    using PValueView::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    static constexpr int maxLinesShown = 10;

protected:
    // The field this kind shows its value in.
    virtual GenField* defaultValueField();
    void install() override;
    DepObject* watchedPart() override;
    void refresh() override;

private:
    static bool isSteppable(const Container* value);
    SpinField* defaultSpinField();
    void showField(GenField* next);
    int linesShown() const;
    bool offersStepping() const;
    void showConfigMode(bool array);
    void enableDetentRow(bool flag);

    PageFields page_;

    // Both owned: the one not shown is detached.
    GenField* textField_ = nullptr;
    SpinField* spinField_ = nullptr;
    GenField* valueField_ = nullptr;
    Formatter* formatter_ = nullptr;
    bool showReal_ = false;
    bool showInt_ = false;
};

// Text Constant: the typed text is the value.
class PLConstant : public PConstant {
    QEL_CLASS(PLConstant, PConstant)

protected:
    GenField* defaultValueField() override;
};

// Date/Time Constant: the typed date and time are read by the value.
class PTSConstant : public PConstant {
    QEL_CLASS(PTSConstant, PConstant)

protected:
    GenField* defaultValueField() override;
};

}  // namespace qel
