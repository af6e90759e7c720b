/*
 * Works out the text and colours of a panel field. formattedStrAt takes the kind from the widget
 * record and the validity from the state vector, then hands on to labelAt for captions and
 * discrete values, formattedText for strings or numberText for numbers. These all read through
 * stateVector_, which must be set before they are used. The finished text lands in one static
 * buffer that the next field overwrites. For a highlight toggle the value shows as swapped
 * colours, and flipped_ records which way round they are.
 */
#include "editor/compfield.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "instio/actiondisplay.h"
#include "instio/cidformat.h"
#include "instio/cidimage.h"
#include "instio/driver.h"
#include "kinds/idnport.h"
#include "kinds/statevec.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"

namespace qel {

QEL_DEFINE_CLASS(CompField, nullptr, QEL_METHOD("nonDecMode", &CompField::nonDecMode));

namespace ctl = cid::control;

namespace {

// The buffer has one byte more, for the closing zero.
constexpr std::size_t textLimit = 999;
// The text the last field formatted.
char sharedText[textLimit + 1];

// Copies because callers mostly pass temporary strings. The pointer stays good, but its text
// changes with the next call for any field, so a caller that needs it longer must copy it.
const char* keep(const std::string& text) {
    const std::size_t n = std::min(text.size(), textLimit);
    std::memcpy(sharedText, text.data(), n);
    sharedText[n] = 0;
    return sharedText;
}

// An unsigned 16-bit value in base 2, 8 or 16 (10 otherwise), as many digits as 16 bits need.
std::string nonDecimal(std::uint16_t value, int base) {
    if (base != 2 && base != 8 && base != 16) base = 10;
    // Enough for 65535, which is 177777 in base 8 and FFFF in base 16.
    const int digits = base == 2 ? 16 : base == 8 ? 6 : base == 16 ? 4 : 5;
    std::string out(static_cast<std::size_t>(digits), '0');
    // Fills from the right and stops once the value is used up, leaving the zeros in front: 10
    // gives 000A in base 16 and 000010 in base 10 would be 00010, five digits.
    for (int i = digits - 1; i >= 0 && value; --i, value = static_cast<std::uint16_t>(value / base))
        out[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value % base];
    return out;
}

}  // namespace

Object* CompField::initialize() {
    super::initialize();
    centerJustify();
    borderWidth(1);
    flipped_ = false;
    return this;
}

std::span<const std::uint8_t> CompField::widgetRecord() const {
    // The cast is unchecked: the driver's image must be a CidImage.
    return static_cast<const CidImage&>(stateVector_->driver()->image()).record(widgetOrd());
}

int CompField::component() const { return cidI16(widgetRecord().data() + ctl::kComponent); }
std::uint8_t CompField::kind() const { return widgetRecord()[ctl::kType]; }
std::uint8_t CompField::style() const { return widgetRecord()[ctl::kStyle]; }

std::string CompField::compName() const { return stateVector_->driver()->image().componentName(component()); }
std::uint8_t CompField::state() const { return stateVector_->stateAtOrd(component()); }
double CompField::realValue() const { return stateVector_->realValueAtOrd(component()); }
std::int16_t CompField::shortValue() const { return stateVector_->shortValueAtOrd(component()); }
const char* CompField::strValue() const { return stateVector_->strValueAtOrd(component()); }

std::string CompField::labelAt(int n) const {
    const CidImage& image = stateVector_->driver()->image();
    const std::span<const std::uint8_t> rec = widgetRecord();
    std::vector<std::string> labels;
    // The labels are a chain inside the record: each entry starts with the 16-bit offset of the
    // next, and its text begins 3 bytes in. Offset 0, or one too close to the record's end, ends
    // the walk.
    for (std::size_t at = cidU16(rec.data() + ctl::kLabels); at && at + 3 < rec.size(); at = cidU16(rec.data() + at))
        labels.push_back(image.textAt(widgetOrd(), static_cast<int>(at) + 3));
    const std::uint8_t k = kind();
    if (k == cid::kButton) return labels.empty() ? compName() : labels.front();
    if (k != cid::kDiscreteSelector && k != cid::kDisplay && k != cid::kToggle) raiseNamed(this, NamedError::labelOfNonDiscrete);
    const std::vector<std::string> names = image.valueNames(component());
    // A negative value counts as 0.
    const std::size_t i = n > 0 ? static_cast<std::size_t>(n) : 0;
    // The range is set by the component's value names, not by the labels. With three names and two
    // labels, value 2 shows its name and value 3 raises.
    if (i >= names.size()) raiseNamed(this, NamedError::discreteValueOutOfRange, compName());
    return i < labels.size() ? labels[i] : names[i];
}

std::string CompField::label() const {
    if (kind() != cid::kButton && kind() != cid::kDiscreteSelector) raiseNamed(this, NamedError::labelOfNonButton);
    return labelAt(0);
}

const char* CompField::formattedStrAt(int, bool valid) const {
    // Emptied first, so that a raise below does not leave the text of another field in the buffer.
    sharedText[0] = 0;
    const std::uint8_t k = kind();
    // A caption does not depend on the value, so buttons are done before validity is looked at.
    if (k == cid::kButton) return keep(label());
    const std::uint8_t validity = state();
    // State 0 is formatted like a valid one. With valid set, the value is formatted whatever its
    // state.
    if (validity != 0 && validity != cid::kValid && !valid) {
        if (validity == cid::kInvalid) return keep("?");
        if (validity == cid::kDontCare) return keep("*");
        raiseNamed(this, NamedError::componentHasNoState, compName());
    }
    if (k == cid::kDiscreteSelector || k == cid::kToggle) return keep(labelAt(shortValue()));
    // Relies on kToggle having the highest number of the kinds handled here.
    if (k == cid::kXyGraph || k > cid::kToggle) raiseNamed(this, NamedError::unknownWidgetType);
    const std::uint8_t type = stateVector_->driver()->image().componentType(component());
    // labelAt accepts only some kinds, so a discrete component in a number or input field raises
    // there.
    if (type == cid::kDiscrete) return keep(labelAt(shortValue()));
    // A display shows the string as it is; other kinds put it through the widget's format.
    if (type == cid::kString) return keep(k == cid::kDisplay ? std::string(strValue()) : formattedText());
    if (type != cid::kInteger && type != cid::kContinuous) {
        const char* name = IdNPort::compTypeStr(type);
        raiseNamed(this, NamedError::componentTypeForWidget, name ? name : "");
    }
    return keep(numberText());
}

std::vector<FormatItem> CompField::formatItems() const {
    const std::span<const std::uint8_t> rec = widgetRecord();
    // The image's total size comes first, then its item count and items.
    const std::size_t at = cidU16(rec.data() + ctl::kFormat);
    // An empty list tells callers that there is no format, and they fall back on a default or the
    // plain text.
    if (!at || at + 2 >= rec.size()) return {};
    return readFormatItems(rec.subspan(at + 2), {stateVector_->driver()->deviceName(), 0});
}

std::string CompField::formattedText() const {
    std::string out = strValue();
    // If formatting raises, the error is cleared and out keeps the plain string, so a bad format
    // does not stop the field from being drawn.
    const std::vector<FormatItem> items = formatItems();
    if (!items.empty())
        escGuard([&] { out = formatOutput(items, ActionValue::ofText(out), {stateVector_->driver()->deviceName(), 0}); },
                 [](int) { errClear(); });
    return out;
}

std::string CompField::numberText() const {
    const std::uint8_t k = kind();
    const std::uint8_t type = stateVector_->driver()->image().componentType(component());
    const bool nonDecimalField = k == cid::kContinuousControl && style() == styleNonDecimal;
    // The record's first byte is passed as the base. The value is taken as unsigned, so -1 shows
    // as FFFF in base 16.
    if (nonDecimalField && type == cid::kInteger) return nonDecimal(u_shortValue(), widgetRecord()[0]);
    const double value = type == cid::kContinuous ? realValue() : shortValue();
    // The fraction is dropped and the low 16 bits kept: 300.7 becomes 300, or 012C in base 16.
    if (nonDecimalField) return nonDecimal(static_cast<std::uint16_t>(static_cast<long>(value)), widgetRecord()[0]);
    // Input fields do not get engineering form, whatever their style.
    const bool engineering = (k == cid::kContinuousControl || k == cid::kDisplay) && style() != styleNoEngr;
    std::vector<FormatItem> items = formatItems();
    if (items.empty()) items = k == cid::kInputField ? formatDefaultExponent() : formatDefaultFixed();
    std::string out;
    actionDisplayForm(value, &items, engineering, {stateVector_->driver()->deviceName(), 0}, out);
    return out;
}

void CompField::displayIdWidget() {
    // The colours must be right before display draws with them.
    if (kind() == cid::kToggle && style() == styleHighlight) {
        if (shortValue() != 0) setFlippedFgBg();
        else setNormalFgBg();
    }
    if (currentDispDriver && !isErased()) display();
}

void CompField::exchangeColors() {
    // Both colours are read before either is set, or the second would be lost.
    const ColorIndex fg = foregroundColorIndex(), bg = backgroundColorIndex();
    foregroundColorIndex(bg);
    backgroundOnlyColorIndex(fg);
}

void CompField::setFlippedFgBg() {
    // A second exchange would undo the first, so repeated calls must stop here.
    if (flipped_) return;
    exchangeColors();
    flipped_ = true;
}

void CompField::setNormalFgBg() {
    if (!flipped_) return;
    exchangeColors();
    flipped_ = false;
}

Object* CompField::free() {
    // The dialog goes before the base class frees the field, while dialog_ can still be read.
    if (dialog_) dialog_ = static_cast<DlgBox*>(dialog_->free());
    return super::free();
}

// Raises on each call; no return is needed because raiseNamed does not come back.
View* CompField::disableEditing() { raiseNamed(this, NamedError::compFieldEditDisabled); }

}  // namespace qel
