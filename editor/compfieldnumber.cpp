// The number dialog of a CONTINUOUS field: the range and step on a line above the entry,
// the typed number brought to a legal value before it goes to the instrument; a
// NONDECIMAL field's entry shows the number in the base its Mode buttons choose.

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "editor/compfield.h"
#include "editor/genfield.h"
#include "instio/actiondisplay.h"
#include "instio/cidformat.h"
#include "instio/cidimage.h"
#include "instio/driver.h"
#include "kinds/idnport.h"
#include "kinds/statevec.h"
#include "runtime/namederrors.h"
#include "toolkit/buttonset.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/stringview.h"
#include "values/formatter.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

namespace ctl = cid::control;

namespace {

// The buttons that may differ from one run to the next. The dialog is kept, so editNumber()
// removes whichever are present and adds those that apply now.
constexpr const char* extraButtons[] = {"Query", "Auto", "Infinite"};
// The Mode buttons in order, with the base each stands for and its code in a Formatter.
struct Mode {
    const char* label;
    int base;
    std::int16_t formatterBase;
};
// The order must match the Mode buttons, because the active button's number is used directly as an
// index here.
constexpr Mode modes[] = {{"Binary", 2, 1}, {"Octal", 8, 2}, {"Decimal", 10, 0}, {"Hex", 16, 3}};

// Gives the index in modes, not the base: 16 gives 3 and 10 gives 2. A base without a button gives
// -1, which callers must test before indexing.
int modeOfBase(int base) {
    for (int i = 0; i < 4; ++i)
        if (modes[i].base == base) return i;
    return -1;
}

}  // namespace

std::string CompField::limitText(double value) const {
    std::string out;
    actionDisplayForm(value, nullptr, true, {stateVector_->driver()->deviceName(), 0}, out);
    return out;
}

// Takes the step from the widget's own record if that record is long enough and its flag is set,
// otherwise from the component. The size test must come first, so that the flag is not read past
// the end of a short record. The caller learns through widgetStep which source was used and passes
// the opposite to coerceFieldValue().
StepSpec CompField::stepInUse(bool* widgetStep) const {
    const std::span<const std::uint8_t> rec = widgetRecord();
    *widgetStep = rec.size() >= static_cast<std::size_t>(ctl::kContinuousSize) && rec[ctl::kStepFlag] != 0;
    StepSpec step = stateVector_->stepOf(*widgetStep ? rec.data() + ctl::kStepLog : stateVector_->stepAtOrd(component()));
    // An Int16 component without a step moves by 1.
    if (!step.log && step.first == 0 && stateVector_->driver()->image().componentType(component()) == cid::kInteger)
        step.first = 1;
    return step;
}

// A linear step keeps its size in first. A log step keeps its digits in first and its steps per
// decade in second.
std::string CompField::rangeLine(const StepSpec& step) const {
    const int comp = component();
    std::string line = "Range is " + limitText(stateVector_->lowerLimitAtOrd(comp)) + " to " +
                       limitText(stateVector_->upperLimitAtOrd(comp));
    if (!step.log) {
        // An Int16 component's step is never 0 here.
        if (step.first == 0) return line + " continuous";
        return line + " step " + limitText(step.first);
    }
    // The known sequences are matched on whole numbers, but any other pair is printed from the
    // original values with the steps per decade in front: first 1 and second 5 give "by Log(5,1)".
    const int digits = static_cast<int>(step.first), perDecade = static_cast<int>(step.second);
    if (digits == 1 && perDecade == 1) return line + " by decade";
    if (digits == 1 && perDecade == 2) return line + " by 1-3 sequence";
    if (digits == 1 && perDecade == 3) return line + " by 1-2-5 sequence";
    char text[80];
    std::snprintf(text, sizeof text, " by Log(%g,%g)", step.second, step.first);
    return line + text;
}

// Brings a number to the step in use and the component's present limits. editNumber() applies it
// both to the number first shown and to the one typed.
double CompField::legalValue(double value) const {
    bool widgetStep = false;
    const StepSpec step = stepInUse(&widgetStep);
    const int comp = component();
    return coerceFieldValue(!widgetStep, step, value, stateVector_->lowerLimitAtOrd(comp),
                            stateVector_->upperLimitAtOrd(comp));
}

// Builds the dialog on the first call, then on each call refreshes the range line, the entry and
// the extra buttons before running it. Cancel returns before anything is written to the state
// vector.
void CompField::editNumber() {
    StateVec* o = stateVector_;
    const int comp = component();
    const CidImage& image = o->driver()->image();
    const std::uint8_t type = image.componentType(comp);
    if (type != cid::kContinuous && type != cid::kInteger) {
        const char* name = IdNPort::compTypeStr(type);
        raiseNamed(this, NamedError::continuousWidgetType, name ? name : "");
    }
    const bool nonDecimalField = style() == styleNonDecimal;
    if (!dialog_) {
        dialog_ = DlgBox::new_();
        dialog_->title(((type == cid::kContinuous ? "Continuous component " : "Integer component ") + compName()).c_str());
        dialog_->addOKButton();
        dialog_->addCancelButton();
        range_ = StringView::new_();
        dialog_->addField(range_);
        entry_ = GenField::new_();
        if (nonDecimalField) {
            // The cast of entry_->container() to LongInt further down depends on this model, and
            // the base changes go to the formatter set with it.
            entry_->privateModel(LongInt::new_());
            entry_->formatter(Formatter::new_());
        }
        entry_->fieldWidth(20);
        dialog_->addField(entry_);
        if (nonDecimalField) {
            dialog_->addField(StringView::new_()->str("Mode"));
            modes_ = ButtonSet::new_();
            for (const Mode& m : modes) modes_->addButton(m.label);
            // Hex is only the starting choice; the base in the widget's record replaces it before
            // the dialog runs.
            modes_->activateButton(3);
            modes_->dependentMessage(this, "nonDecMode");
            dialog_->addField(modes_);
        }
        dialog_->initialFocusField(entry_);
    }
    bool widgetStep = false;
    const StepSpec step = stepInUse(&widgetStep);
    range_->str(rangeLine(step).c_str());
    range_->setDefaultExtent();
    const std::uint8_t displayBase = widgetRecord()[0];
    if (nonDecimalField) {
        // The field shows the 16 bits unsigned; the entry starts from the same number.
        const double start = coerceFieldValue(!widgetStep, step, u_shortValue(), 0, 65535);
        // The mode is -1 for a base with no button. The entry still receives its number then, but
        // the formatter is left alone and the error is raised before a button is activated.
        const int mode = modeOfBase(displayBase);
        if (mode >= 0) entry_->formatter()->intBase(modes[mode].formatterBase);
        static_cast<LongInt*>(entry_->container())->longValue(static_cast<std::int32_t>(start));
        if (mode < 0) raiseNamed(this, NamedError::unknownNonDecimalMode, displayBase);
        modes_->activateButton(mode);
    } else {
        const double start = legalValue(type == cid::kContinuous ? realValue() : shortValue());
        entry_->str(Real::formatRealUsingWidth(start, GenField::defaultFormatter(), 1000));
    }
    entry_->setDefaultExtent();

    for (const char* label : extraButtons)
        if (dialog_->buttonNamed(label)) dialog_->removeButton(label);
    const std::uint8_t* compRecord = image.record(comp).data();
    const bool query = cidU16(compRecord + cid::component::kGetList) != 0;
    if (query) dialog_->addButton("Query");
    const std::uint8_t special = type == cid::kContinuous ? compRecord[cid::component::kContinuousRange] : 0;
    // Buttons count from 0 in the order added: OK, Cancel, then Query if present. Auto or Infinite
    // is therefore 3 after Query and 2 without it.
    const int specialButton = special ? (query ? 3 : 2) : -1;
    if (special) dialog_->addButton(special == 1 ? "Auto" : "Infinite");
    dialog_->setDefaultExtent();
    dialog_->outsideOrigin(bottomCenter());
    if (!dialog_->edit()) return;

    o->setModified();
    if (nonDecimalField) {
        const int mode = modes_->activeButton();
        // The chosen base is stored in the image's record for this widget, which is why const is
        // cast away. This precedes the Query test, so the choice is kept when Query is pressed
        // too.
        if (mode >= 0 && mode < 4)
            static_cast<CidImage&>(o->driver()->image()).record(widgetOrd())[0] = static_cast<std::uint8_t>(modes[mode].base);
    }
    const int pressed = dialog_->selectedButton();
    // The test of query matters because without that button Auto or Infinite stands in its place.
    if (query && pressed == queryButton) {
        change([&] { o->getOrd(comp); });
        return;
    }
    std::string text = entry_->str() ? entry_->str() : "";
    // Three stars cannot be converted to a number, so the extent is set again and the text read
    // once more.
    if (strcasecmp(text.c_str(), "***") == 0) {
        dialog_->setDefaultExtent();
        text = entry_->str() ? entry_->str() : "";
    }
    // Auto and Infinite go to the state vector as they are; passing them through legalValue()
    // would force them into the numeric range.
    change([&] {
        if (type == cid::kContinuous) {
            double value = 0;
            if (pressed == specialButton) value = special == 1 ? actionAuto : actionInfinite;
            else if (strcasecmp(text.c_str(), "auto") == 0) value = actionAuto;
            else if (strcasecmp(text.c_str(), "infinite") == 0) value = actionInfinite;
            else {
                int count = 0;
                value = legalValue(Real::deformatNumberWith(text.c_str(), &count));
            }
            o->setOrdRealValue(comp, value);
        } else if (nonDecimalField) {
            // The number is limited as unsigned, from 0 to 65535 and not by the component's own
            // limits, and only then read as signed. An entry of 65535 is stored as -1.
            const double typed = LongInt::deformatLongInt(text.c_str()) & 0xFFFF;
            const auto bits = static_cast<std::uint16_t>(static_cast<long>(coerceFieldValue(!widgetStep, step, typed, 0, 65535)));
            o->setOrdRealValue(comp, static_cast<std::int16_t>(bits));
        } else {
            // The sign is settled before the limits apply: 40000 becomes -25536 and is then
            // brought into range. The truncation drops any fraction the step leaves.
            const auto typed = static_cast<std::int16_t>(LongInt::deformatLongInt(text.c_str()) & 0xFFFF);
            o->setOrdRealValue(comp, std::trunc(legalValue(typed)));
        }
    });
}

// Answers the message set on the Mode buttons. It changes only the formatter's base, so the number
// in the entry stays the same; editNumber() stores the base once the dialog is accepted.
CompField* CompField::nonDecMode() {
    const int mode = modes_ ? modes_->activeButton() : -1;
    if (mode < 0 || mode > 3 || !entry_) return this;
    entry_->formatter()->intBase(modes[mode].formatterBase);
    if (entry_->str() && strcasecmp(entry_->str(), "***") == 0) dialog_->setDefaultExtent();
    // Redraws only an entry that is on the screen.
    if (currentDispDriver && !entry_->isErased()) entry_->display();
    return this;
}

}  // namespace qel
