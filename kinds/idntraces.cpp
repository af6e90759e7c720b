// A Component Driver's array and trace components: their descriptors' value expressions,
// the part of them the driver's panels show, and the rows a waveform offers as outputs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "instio/cidformat.h"
#include "instio/driver.h"
#include "kinds/idnport.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"

namespace qel {

namespace comp = cid::component;
namespace ctl = cid::control;

namespace {

// Reads and writes the value expressions held in component records, works out which rows of an
// array the graphs show, and turns a waveform's rows into tagged output names. An expression is
// found through the offset at kTraceInfo in its component's record; traceReal resolves it,
// traceInt rounds the result, and the trace type and point count come from traceInt. traceValue
// stores through the same expression kinds. traceSize walks the controls that widgetsOf lists and
// gathers rows in ShownRows. outputsToAddForName asks is2DWf for a row count and builds names that
// rowOfTag and tagComponent take apart again.
constexpr char rowPrefix[] = "__xyzzy__";
constexpr std::size_t rowPrefixSize = sizeof rowPrefix - 1;
// A row's number travels in one byte of a text, where 0 would end it: a waveform of more
// rows is refused.
constexpr int mostRowOutputs = 255;

// Toward zero, a number past the integers taken as the nearest one.
int truncated(double v) {
    // The negated comparison also catches NaN, which gives 0. These two range tests must precede
    // the cast, because casting a double outside the int range is undefined.
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(v);
}

}  // namespace

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double IdNPort::roundedHalfAway(double v) { return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5); }

// Row 3 of "wf" becomes the prefix, a byte of value 3, then "wf". The cast keeps only one byte, so
// the row must lie in 1 to 255.
std::string IdNPort::rowTag(int row, const std::string& component) {
    return std::string(rowPrefix) + static_cast<char>(row) + component;
}

// 0 means "no row tag" and is returned for null, for another prefix and for a text that ends right
// after the prefix. The unsigned cast lets row 200 read back as 200 where char is signed.
int IdNPort::rowOfTag(const char* tag) {
    if (!tag || std::strncmp(tag, rowPrefix, rowPrefixSize) != 0 || tag[rowPrefixSize] == 0) return 0;
    return static_cast<unsigned char>(tag[rowPrefixSize]);
}

// A text without a tag comes back whole and null comes back empty; the extra 1 steps over the row
// byte.
std::string IdNPort::tagComponent(const char* tag) {
    return rowOfTag(tag) != 0 ? std::string(tag + rowPrefixSize + 1) : std::string(tag ? tag : "");
}

const char* IdNPort::compTypeStrOf(int ord) const {
    static constexpr const char* traceNames[] = {nullptr, "Mag Spectrum", "Phase Spectrum", "Waveform", "Modulation Wf",
                                                 "Spectrum"};
    const std::uint8_t kind = driver_->image().componentType(ord);
    if ((kind != cid::kIntArray && kind != cid::kRealArray) || cidU16(driver_->image().record(ord).data() + comp::kTraceInfo) == 0)
        return compTypeStr(kind);
    const int type = traceTypeOf(ord);
    // The result is null when the stored trace type has no name here, so a caller must be ready
    // for that.
    return type >= 1 && type <= cid::kSpectrum ? traceNames[type] : nullptr;
}

// Descriptor values.

namespace {

// The operand's meaning follows the type: the value itself, a byte offset into the component's
// record, or a component number.
struct TraceExpr {
    std::uint8_t type;
    std::int16_t operand;
};

// The entries lie side by side from the kTraceInfo offset, with the type in byte 0 and the signed
// operand in bytes 2 and 3. An offset of 0 means there are no entries; it is not tested here, so
// it must be ruled out beforehand.
TraceExpr exprAt(const CidImage& img, int ord, int slot) {
    const std::uint8_t* r = img.record(ord).data();
    const std::uint8_t* e = r + cidU16(r + comp::kTraceInfo) + slot * cid::kValueRefSize;
    return {e[0], cidI16(e + 2)};
}

}  // namespace

double IdNPort::traceReal(int ord, int slot) const {
    const CidImage& img = driver_->image();
    const TraceExpr e = exprAt(img, ord, slot);
    switch (e.type) {
    case cid::kImmediate: return e.operand;
    case cid::kPoolDouble: {
        // The real lies in the component's record, where a damaged file may point outside.
        const std::span<const std::uint8_t> r = img.record(ord);
        // The sign is tested first because -1 as a size_t plus 8 wraps round to 7 and would pass
        // the size test. A record of 40 bytes takes an offset of 32, whose double ends exactly at
        // 40, and refuses 33.
        if (e.operand < 0 || static_cast<std::size_t>(e.operand) + 8 > r.size())
            raiseNamed(this, NamedError::traceValueType, e.type, " is outside its component");
        return cidF64(r.data() + e.operand);
    }
    case cid::kComponentRef: {
        // A number that is no component gets kind 0 instead of a type lookup, and the error then
        // shows the number in place of a name.
        const std::uint8_t kind = img.isComponent(e.operand) ? img.componentType(e.operand) : 0;
        if (kind < cid::kDiscrete || kind > cid::kContinuous)
            raiseNamed(this, NamedError::traceValueComponentKind,
                       img.isComponent(e.operand) ? img.componentName(e.operand) : std::to_string(e.operand),
                       " is non-double/ordinal");
        return driver_->interpreter().number(e.operand);
    }
    default: raiseNamed(this, NamedError::traceValueType, e.type, " is non-double/ordinal");
    }
}

std::int32_t IdNPort::traceInt(int ord, int slot) const {
    const double v = traceReal(ord, slot);
    const double r = roundedHalfAway(v);
    // The limits are those of the unrounded value: 2147483647.4 still rounds to 2147483647, while
    // 2147483647.5 would round one past the largest integer. NaN fails both comparisons and is
    // refused too. The cast below relies on this test.
    if (!(v > -2147483648.5 && v < 2147483647.5)) errorNumberWithStr(403, "Int32");
    return static_cast<std::int32_t>(r);
}

// Changes what the expression refers to, never its type: an immediate is rewritten in place, a
// pooled double is overwritten in the record, and a component reference stores into that component
// through the interpreter.
void IdNPort::traceValue(int ord, int slot, double value) {
    CidImage& img = driver_->image();
    const TraceExpr e = exprAt(img, ord, slot);
    const std::span<std::uint8_t> r = img.record(ord);
    std::uint8_t* at = r.data() + cidU16(r.data() + comp::kTraceInfo) + slot * cid::kValueRefSize + 2;
    switch (e.type) {
    case cid::kImmediate:
        // An immediate has only 16 bits: 32767.4 is stored as 32767 and 32767.5 is refused. The
        // operand is set to 0 before the error is raised, so after a refusal the expression reads
        // as 0.
        if (!(value > -32768.5 && value < 32767.5)) {
            cidPutU16(at, 0);
            errorNumberWithStr(403, "Int16");
        }
        cidPutU16(at, static_cast<std::uint16_t>(static_cast<std::int16_t>(roundedHalfAway(value))));
        return;
    case cid::kPoolDouble:
        traceReal(ord, slot);  // checks the place
        cidPutF64(r.data() + e.operand, value);
        return;
    case cid::kComponentRef:
        traceReal(ord, slot);  // checks the component
        driver_->interpreter().storeNumber(e.operand, value);
        return;
    default: raiseNamed(this, NamedError::traceValueType, e.type, " is non-double/ordinal");
    }
}

int IdNPort::traceTypeOf(int ord) const {
    if (cidU16(driver_->image().record(ord).data() + comp::kTraceInfo) == 0) return 0;
    return traceInt(ord, cid::trace::kTraceType);
}

int IdNPort::checkedTraceType(int ord) const {
    const int type = traceTypeOf(ord);
    // A type of 0 may mean no trace information or a stored 0. Only the first returns quietly; a
    // stored 0 goes on to the checks below.
    if (type == 0 && cidU16(driver_->image().record(ord).data() + comp::kTraceInfo) == 0) return 0;
    const std::string name = driver_->image().componentName(ord);
    if (type == cid::kModulation)
        errorNumberWithStrWithStrWithStr(313, "Tracetype MODULATION", "yet in Xo Qel, used in component", name.c_str());
    if (type < cid::kMagSpectrum || type > cid::kSpectrum) {
        // The component's name is added first because the raising call does not return.
        errAddInfo(("Component '" + name + "' has bad TRACETYPE value").c_str());
        errorNumberWithStrWithStr(810, "in Instrument Driver, unknown trace type", std::to_string(type).c_str());
    }
    return type;
}

int IdNPort::tracePoints(int ord) const {
    const int points = traceInt(ord, cid::trace::kPoints);
    // The column count is the upper limit, itself included: with 100 columns, 0 to 100 points pass
    // and 101 raises.
    if (points < 0 || points > cidU16(driver_->image().record(ord).data() + comp::kColumns))
        raiseNamed(this, NamedError::componentOutsideState);
    return points;
}

// The displayed part.

double IdNPort::valueAtExpr(const std::uint8_t* expr) const {
    // A non-zero first byte means a double held in the expression; zero means that a component
    // number lies at the same place, whose value the interpreter supplies.
    if (expr[0] != 0) return cidF64(expr + cid::kOperandValue);
    const int ord = cidI16(expr + cid::kOperandValue);
    if (!driver_->image().isComponent(ord)) raiseNamed(this, NamedError::componentTypeUnknown, ord);
    return driver_->interpreter().number(ord);
}

namespace {

// Rows of an array as the traces show them; a third row ends the count.
struct ShownRows {
    // Rows count from 1, so 0 in r1 or r2 means that the place is still free.
    int r1 = 0, r2 = 0, size = 0;
    bool tooMany = false;
    // A row shown with n points.
    void take(int row, int n) {
        if (r1 == 0 || row == r1) {
            size = r1 == 0 ? n : std::max(size, n);
            r1 = row;
        } else if (r2 == 0 || row == r2) {
            // The first sight of a second row replaces the size, and later sights only raise it:
            // row 1 with 50 points, then row 2 with 20, leaves 20.
            size = r2 == 0 ? n : std::max(size, n);
            r2 = row;
        } else {
            tooMany = true;
        }
    }
};

}  // namespace

// Answers how many rows of the component are shown, 0 to 2, or -1 for more than can be reported.
// With -1 the three results stay 0.
int IdNPort::traceSize(int ord, int& r1, int& r2, int& size) const {
    const CidImage& img = driver_->image();
    const auto shape = [&](int c, int* rows, int* columns) {
        const std::uint8_t* r = img.record(c).data();
        *rows = cidU16(r + comp::kRows);
        *columns = cidU16(r + comp::kColumns);
    };
    ShownRows shown;
    // One trace; false when it leaves the answer at 0.
    const auto trace = [&](const std::uint8_t* t) {
        const int y = cidI16(t + ctl::kYData + ctl::kDataComponent), x = cidI16(t + ctl::kXData + ctl::kDataComponent);
        // True here means that the trace is passed over and the walk goes on. An x of 0 is valid:
        // the trace has no x array.
        if (!img.isComponent(y) || (x != 0 && !img.isComponent(x))) return true;
        const double xMin = valueAtExpr(t + ctl::kXMin), xMax = valueAtExpr(t + ctl::kXMax);
        int yRows = 0, yColumns = 0;
        shape(y, &yRows, &yColumns);
        // Row 5 of a three-row array becomes 3, while -1, which stands for all rows, stays below
        // the cap and is handled further down.
        int yRow = std::min(truncated(valueAtExpr(t + ctl::kYData)), yRows);
        int count = std::min(truncated(valueAtExpr(t + ctl::kYData + ctl::kDataHigh)), yColumns);
        int xRow = 0;
        if (x) {
            int xRows = 0, xColumns = 0;
            shape(x, &xRows, &xColumns);
            const int row = truncated(valueAtExpr(t + ctl::kXData));
            xRow = std::min(row == -1 ? 1 : row, xRows);
            // The shortest limit wins: y asking for 100 of 80 columns and x asking for 60 of 200
            // gives 60 points.
            count = std::min({count, truncated(valueAtExpr(t + ctl::kXData + ctl::kDataHigh)), xColumns});
        }
        int first = 1, last = count;
        // Without an x array or the log flag, the x limits select the points: limits 10 and 50
        // with 40 points give 10 to 40, which is 31 points.
        if (!x && !t[ctl::kXLog]) {
            first = std::max(1, truncated(xMin));
            last = std::min(truncated(xMax), count);
        }
        const int n = std::max(0, last - first + 1);
        if (x == ord && xRow >= 1) {
            // An x row beside two others is passed over; beside one, too many.
            if (shown.r1 != 0 && xRow != shown.r1 && shown.r2 == 0) shown.tooMany = true;
            else if (shown.r1 == 0 || xRow == shown.r1 || xRow == shown.r2) shown.take(xRow, n);
        }
        if (y != ord) return true;
        // All rows of a two-row array are taken as row 1 here and row 2 below. More than two rows
        // end the whole search with the answer 0.
        if (yRow == -1) {
            if (yRows > 2) return false;
            if (yRows == 2) shown.take(1, n);
            yRow = yRows;
        }
        // A row below the first shows nothing.
        if (yRow >= 1) shown.take(yRow, n);
        return true;
    };
    r1 = r2 = size = 0;
    for (int widget : widgetsOf(ord)) {
        const std::uint8_t* w = img.record(widget).data();
        if (w[ctl::kType] != cid::kXyGraph) continue;
        int seen = 0;
        for (int at = cidI16(w + ctl::kNext); at != 0 && img.isControl(at) && seen < img.slotCount();
             at = cidI16(img.record(at).data() + ctl::kNext), ++seen) {
            const std::uint8_t* t = img.record(at).data();
            // Markers may stand between the traces; a control of another type ends this graph's
            // list.
            if (t[ctl::kType] == cid::kMarker) continue;
            if (t[ctl::kType] != cid::kTrace) break;
            if (!trace(t)) {
                r1 = shown.r1, r2 = shown.r2, size = shown.size;
                return 0;
            }
            if (shown.tooMany) return -1;
        }
    }
    r1 = shown.r1, r2 = shown.r2, size = shown.size;
    return shown.r2 ? 2 : shown.r1 ? 1 : 0;
}

std::vector<int> IdNPort::widgetsOf(int ord) const {
    const CidImage& img = driver_->image();
    std::vector<int> widgets;
    int at = cidI16(img.record(ord).data() + comp::kFirstControl);
    // A chain longer than the driver has controls loops.
    for (int seen = 0; at != 0 && img.isControl(at) && seen < img.slotCount(); ++seen) {
        const std::uint8_t* r = img.record(at).data();
        const int linked = cidI16(r + ctl::kNext);
        // A link is replaced by the control it points to, but the walk continues from the link's
        // own record, so it stays in this component's chain.
        widgets.push_back(r[ctl::kType] == cid::kLink && img.isControl(linked) ? linked : at);
        at = cidI16(r + ctl::kNextInComponent);
    }
    return widgets;
}

// Row outputs.

int IdNPort::is2DWf(const std::string& component) const {
    const CidImage& img = driver_->image();
    const int ord = img.findComponent(component);
    if (ord == 0) errorNumberWithStr(405, ("Component named '" + component + "'").c_str());
    const std::uint8_t kind = img.componentType(ord);
    if (kind >= cid::kDiscrete && kind <= cid::kString) return 0;
    if (kind != cid::kIntArray && kind != cid::kRealArray) raiseNamed(this, NamedError::componentTypeUnknown, kind);
    const int rows = cidU16(img.record(ord).data() + comp::kRows);
    // The trace type is checked before the row count, so a bad type raises even for an array of
    // one row.
    return checkedTraceType(ord) == cid::kWaveform && rows > 1 ? rows : 0;
}

StrArray* IdNPort::outputsToAddForName(const char* text) const {
    // Keeps what stands before the first space; without a space, find gives npos and substr keeps
    // the whole text.
    const std::string component = text ? std::string(text).substr(0, std::string(text).find(' ')) : "";
    const int rows = driver_ ? is2DWf(component) : 0;
    if (rows == 0) return super::outputsToAddForName(component.c_str());
    if (rows > mostRowOutputs) raiseNamed(this, NamedError::waveformRowsTooMany);
    // Owned frees the list if adding a name raises; release then hands it to the caller.
    Owned<StrArray> names(StrArray::new_());
    for (int row = 1; row <= rows; ++row) names->addStr(rowTag(row, component).c_str());
    return names.release();
}

}  // namespace qel
