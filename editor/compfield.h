#pragma once

// The text box of a driver panel that shows one component of the instrument: its value,
// the label of its discrete value, or a button's caption. It keeps no value of its own:
// every draw reads the component's validity and value from the Panel Driver object's
// copy of the state and formats them.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "editor/idwidget.h"
#include "instio/actionformat.h"
#include "instio/fieldvalue.h"
#include "toolkit/textview.h"

namespace qel {

class ButtonSet;
class DlgBox;
class GenField;
class StateVec;
class StringView;

class CompField : public TextView, public IdWidget {
    QEL_CLASS(CompField, TextView)
public:
    static constexpr std::uint8_t styleNoEngr = 1;
    static constexpr std::uint8_t styleHighlight = 2;
    static constexpr std::uint8_t styleNonDecimal = 3;
    static constexpr std::uint8_t styleFileSelect = 4;

    Object* initialize() override;

    void stateVector(StateVec* s) { stateVector_ = s; }
    StateVec* stateVector() const { return stateVector_; }

    std::string compName() const;
    std::uint8_t state() const;
    double realValue() const;
    std::int16_t shortValue() const;
    std::uint16_t u_shortValue() const { return static_cast<std::uint16_t>(shortValue()); }
    const char* strValue() const;

    // The text of discrete value n: the widget's label for it while it has labels, else
    // the value's own name; a button's caption, its component's name without label.
    std::string labelAt(int n) const;
    std::string label() const;
    // The field's text, in one buffer all fields share (at most 999 characters): "?" for
    // an invalid component, "*" for one that does not matter, unless valid is set.
    const char* formattedStrAt(int n) const override { return formattedStrAt(n, false); }
    const char* formattedStrAt(int n, bool valid) const;
    int modelSize() const override { return 1; }

    // Redraws; a HIGHLIGHT toggle first shows a non-zero value inverted.
    void displayIdWidget();
    void setFlippedFgBg();
    void setNormalFgBg();
    bool flipped() const { return flipped_; }
    View* disableEditing() override;
    Object* free() override;

    // A press tracked while held; a release on the field shows the value (with Shift),
    // runs the widget's click action, or edits the component as its kind says.
    bool leftButtonDown() override;
    // The list of a DISCRETE field's offered values.
    void chooseFromList();
    // The Mode buttons of a NONDECIMAL number dialog: 0 binary, 1 octal, 2 decimal, 3 hex.
    CompField* nonDecMode();
    // The number or text dialog kept from an earlier click, or the last list.
    DlgBox* dialog() const { return dialog_; }

private:
    // The first button after OK and Cancel of the list and number dialogs.
    static constexpr int queryButton = 2;
    void showPressed(bool pressed);
    // One edit sent to the instrument through the Panel Driver object.
    void change(const std::function<void()>& edit);
    void runClickAction(int list);
    void editByKind();
    void showValue();
    void editNumber();
    void editText();
    std::string rangeLine(const StepSpec& step) const;
    std::string limitText(double value) const;
    // The step that applies, and whether it is the widget's own.
    StepSpec stepInUse(bool* widgetStep) const;
    double legalValue(double value) const;
    std::span<const std::uint8_t> widgetRecord() const;
    int component() const;
    std::uint8_t kind() const;
    std::uint8_t style() const;
    std::vector<FormatItem> formatItems() const;
    std::string formattedText() const;
    std::string numberText() const;
    void exchangeColors();

    StateVec* stateVector_ = nullptr;
    bool flipped_ = false;
    DlgBox* dialog_ = nullptr;
    GenField* entry_ = nullptr;
    StringView* range_ = nullptr;
    ButtonSet* modes_ = nullptr;
};

}  // namespace qel
