/*
 * Keeps its own copy of a device's state: for each component a validity byte followed by its
 * value. The accessors find a component's slot through the driver's image, while the setOrd
 * methods and getOrd work on the driver first and then bring the copy up to date. recallState
 * gives the copy to the driver before a run. Posted components wait in compUpdates_ until
 * updateViews refreshes them and announces the widgets concerned. The state is written and read
 * back by component name, after which setInitials fills what still has validity 0. Methods that do
 * not test for a driver need one bound beforehand.
 */
#include "kinds/statevec.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "instio/cidformat.h"
#include "instio/iodevice.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(StateVec, nullptr, QEL_METHOD("sync", &StateVec::sync));

namespace comp = cid::component;
namespace ctl = cid::control;

namespace {

constexpr const char* syncPin = "Sync";

struct ValidityName {
    std::uint8_t code;
    const char* name;
};
// These names are what saveComponent writes and readComponent compares exactly, case included, so
// changing one would make existing saved states read as unknown.
constexpr ValidityName validityNames[] = {{0, "Zero"}, {cid::kValid, "Valid"}, {cid::kDontCare, "Dontcare"}, {cid::kInvalid, "Invalid"}};

// A saved validity name that is none of the four.
constexpr std::uint8_t unknownValidity = static_cast<std::uint8_t>(-100);

[[noreturn]] void unknownKind(std::uint8_t kind) { errNamed(NamedError::componentTypeUnknown, kind); }

[[noreturn]] void mismatch(const char* wanted, const char* found) {
    errNumberWithStrStrStr(640, wanted, found ? found : "", "");
}

// The next key of a component block, which must be the one named.
void expectKey(Stream* reader, const char* key, const char* shown) {
    const char* found = reader->nextKey();
    if (!found || std::strcmp(found, key) != 0) mismatch(shown, found);
}

}  // namespace

// Binding.

IdNPort* StateVec::driver(Driver* d) {
    IdNPort::driver(d);
    // Only an empty copy is sized, so one already filled survives the binding of another driver.
    // The zeros give each component validity 0, which setInitials takes as not set yet.
    if (d && state_.empty()) state_.assign(d->image().savedSize(), 0);
    return this;
}

void StateVec::setCurrent() {
    if (driver()) driver()->currentVector(this);
}

void StateVec::setName() {
    IdNPort::setName();
    setCurrent();
}

void StateVec::recallState() { driver()->recallVector(this, state_); }

// Reading the copy.

const std::uint8_t* StateVec::slot(int ord) const {
    // A slot starts with the validity byte and its value begins at the next one, hence the + 1 in
    // the accessors. With a copy of 40 bytes, offset 39 is accepted and 40 raises.
    const std::uint32_t at = driver()->image().savedOffset(ord);
    if (at >= state_.size()) raiseNamed(this, NamedError::componentOutsideState);
    return state_.data() + at;
}

std::uint8_t* StateVec::slot(int ord) { return const_cast<std::uint8_t*>(std::as_const(*this).slot(ord)); }

std::size_t StateVec::elements(int ord) const {
    const std::uint8_t* r = driver()->image().record(ord).data();
    // Widening the first factor makes the product a size_t; 3 rows of 4 columns give 12.
    return std::size_t{cidU16(r + comp::kRows)} * cidU16(r + comp::kColumns);
}

std::uint8_t StateVec::stateAtOrd(int ord) const { return slot(ord)[0]; }

// Serves the three numeric scalar kinds only; a string or an array raises with its kind.
double StateVec::valueAtOrd(int ord) const {
    const std::uint8_t kind = driver()->image().componentType(ord);
    if (kind == cid::kDiscrete || kind == cid::kInteger) return shortValueAtOrd(ord);
    if (kind == cid::kContinuous) return realValueAtOrd(ord);
    raiseNamed(this, NamedError::componentValueTypeUnknown, kind);
}

// The value follows a single byte and may lie unaligned, so it is read from its bytes and not
// through a double pointer.
double StateVec::realValueAtOrd(int ord) const { return cidF64(slot(ord) + 1); }

std::int16_t StateVec::shortValueAtOrd(int ord) const { return cidI16(slot(ord) + 1); }

// The pointer leads into the copy itself: a later store to the component changes the text, and
// resizing state_ would end its validity.
const char* StateVec::strValueAtOrd(int ord) const { return reinterpret_cast<const char*>(slot(ord) + 1); }

std::vector<std::int16_t> StateVec::iarrayValueAtOrd(int ord) const {
    std::vector<std::int16_t> values(elements(ord));
    // Integers take 2 bytes each, so element 3 starts at byte 7 of the slot.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = cidI16(slot(ord) + 1 + 2 * i);
    return values;
}

std::vector<double> StateVec::rarrayValueAtOrd(int ord) const {
    std::vector<double> values(elements(ord));
    // Reals take 8 bytes each, so element 3 starts at byte 25 of the slot.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = cidF64(slot(ord) + 1 + 8 * i);
    return values;
}

// Copies the first size elements of one or two rows into the caller's buffer, ints or reals as
// isInt says; the component must be an array of that same kind. Rows count from 1, and a row2 of 0
// means that there is no second row.
void StateVec::arrayValueAtOrd(int ord, std::span<std::int16_t> ints, std::span<double> reals, bool isInt, int row1,
                               int row2, int size, int columns) const {
    const std::uint8_t* r = driver()->image().record(ord).data();
    if (r[comp::kType] != (isInt ? cid::kIntArray : cid::kRealArray))
        raiseNamed(this, NamedError::componentValueTypeUnknown, r[comp::kType]);
    const int rows = cidU16(r + comp::kRows);
    const auto inside = [&](int row) { return row >= 1 && row <= rows; };
    // The buffer is laid out by rows of size elements. With size 4 and row2 3, the second copy
    // fills places 8 to 11, so 12 places are needed.
    const std::size_t need = static_cast<std::size_t>(size) * static_cast<std::size_t>(row2 == 0 ? 1 : std::max(row2, 1));
    // All bounds are checked before the first element is copied, so a refused call leaves the
    // buffer as it was.
    if (size < 0 || size > columns || columns > cidU16(r + comp::kColumns) || !inside(row1) || (row2 != 0 && !inside(row2)) ||
        need > (isInt ? ints.size() : reals.size()))
        raiseNamed(this, NamedError::componentOutsideState);
    const auto copyRow = [&](int row, std::size_t to) {
        const std::uint8_t* from = slot(ord) + 1 + (isInt ? 2 : 8) * static_cast<std::size_t>(row - 1) * columns;
        for (std::size_t k = 0; k < static_cast<std::size_t>(size); ++k) {
            if (isInt) ints[to + k] = cidI16(from + 2 * k);
            else reals[to + k] = cidF64(from + 8 * k);
        }
    };
    copyRow(row1, 0);
    // row1 went to the start of the buffer whatever its number, but row2 goes to the place its own
    // number gives.
    if (row2 != 0) copyRow(row2, static_cast<std::size_t>(size) * static_cast<std::size_t>(row2 - 1));
}

// Storing into the copy.

void StateVec::realValueAtOrd(double value, int ord) { cidPutF64(slot(ord) + 1, value); }

void StateVec::shortValueAtOrd(std::int16_t value, int ord) { cidPutU16(slot(ord) + 1, static_cast<std::uint16_t>(value)); }

void StateVec::strValueAtOrd(const char* value, int ord) {
    const std::size_t most = cidU16(driver()->image().record(ord).data() + comp::kMaxLength);
    // A null value is stored as an empty text.
    std::string text = value ? value : "";
    if (text.size() > most) {
        const std::string name = driver()->image().componentName(ord);
        char line[400];
        // The two precisions keep the line well inside its 400 characters, however long the text
        // is.
        std::snprintf(line, sizeof line, "String value '%.200s' for comp '%.40s' too long, truncating", text.c_str(),
                      name.c_str());
        caution(line);
        text.resize(most);
    }
    // The terminator is copied too, so a text of the greatest length takes most + 1 bytes after
    // the validity byte.
    std::memcpy(slot(ord) + 1, text.c_str(), text.size() + 1);
}

void StateVec::iarrayValueAtOrd(const std::vector<std::int16_t>& values, int ord) {
    // Surplus values are ignored and places without a value keep theirs: 5 values for 12 places
    // leave the last 7 unchanged.
    const std::size_t n = std::min(values.size(), elements(ord));
    for (std::size_t i = 0; i < n; ++i) cidPutU16(slot(ord) + 1 + 2 * i, static_cast<std::uint16_t>(values[i]));
}

void StateVec::rarrayValueAtOrd(const std::vector<double>& values, int ord) {
    const std::size_t n = std::min(values.size(), elements(ord));
    for (std::size_t i = 0; i < n; ++i) cidPutF64(slot(ord) + 1 + 8 * i, values[i]);
}

// Writing through the driver.

void StateVec::setOrdRealValue(int ord, double value) {
    driver()->setReal(ord, value);
    // The copy takes what the interpreter holds after the set, not the argument, so the two agree
    // even where the set altered the value.
    const double back = driver()->interpreter().number(ord);
    if (driver()->image().componentType(ord) == cid::kContinuous) realValueAtOrd(back, ord);
    else shortValueAtOrd(static_cast<std::int16_t>(back), ord);
}

void StateVec::setOrdStrValue(int ord, const char* value) {
    driver()->setText(ord, value ? value : "");
    // The qualified call asks the base class for the text; an unqualified one would only read back
    // this copy.
    strValueAtOrd(IdNPort::strValueAtOrd(ord), ord);
}

// The driver gets the component first; updateComp then brings the result into the copy.
void StateVec::getOrd(int ord) {
    driver()->get(ord);
    updateComp(ord);
}

void StateVec::updateComp(int ord) { driver()->updateComp(ord, state_); }

// Views.

void StateVec::postViewUpdate(int ord) {
    ActionInterpreter& in = driver()->interpreter();
    if (in.panelMode) {
        const CidImage& img = driver()->image();
        for (int widget : widgetsOf(ord)) {
            const std::uint8_t* r = img.record(widget).data();
            // An update list of 0 means that the widget has no actions to run. Outside panel mode
            // none are run at all and the component is only posted.
            if (const int list = cidI16(r + ctl::kUpdateList)) in.runActions(list, cidI16(r + ctl::kComponent));
        }
    }
    postViewUpdateNoUpdateActions(ord);
}

void StateVec::postViewUpdateNoUpdateActions(int ord) {
    // Each component is posted once and keeps the place of its first post. The search runs from
    // the back, where a repeated post is found soonest.
    if (std::find(compUpdates_.rbegin(), compUpdates_.rend(), ord) == compUpdates_.rend()) compUpdates_.push_back(ord);
}

void StateVec::updateViews() {
    viewUpdates_.clear();
    // The posts are moved out before the loop, so one made while it runs waits for the next call
    // and does not disturb the iteration.
    const std::vector<int> posted = std::move(compUpdates_);
    compUpdates_.clear();
    for (int ord : posted) {
        updateComp(ord);
        for (int widget : widgetsOf(ord)) {
            const auto w = static_cast<std::int16_t>(widget);
            // A widget that belongs to two posted components is listed once.
            if (std::find(viewUpdates_.rbegin(), viewUpdates_.rend(), w) == viewUpdates_.rend()) viewUpdates_.push_back(w);
        }
    }
    // The widget list is filled only for the length of this notice, so dependents must read it
    // while they handle the change.
    changedAt(Change::widgetsChanged, 0);
    viewUpdates_.clear();
}

void StateVec::panelShow(int panel, bool show) {
    changedAt(show ? Change::panelShown : Change::panelHidden, panel);
}

void StateVec::notifyMessage(const std::string& text) {
    // Stored before the notice, so that dependents can read the text when it reaches them.
    message_ = text;
    changedAt(Change::driverMessage, 0);
}

// Running.

void StateVec::prepareRun() { recallState(); }

void StateVec::runEnded() {
    updateViews();
    IdNPort::runEnded();
}

// A setting of 0 means no sync component. The driver is tested as well, so controlInputNames can
// ask before one is bound.
bool StateVec::haveSyncComponent() const { return driver() && driver()->image().setting(cid::header::kSync) != 0; }

void StateVec::sync() {
    if (!haveSyncComponent()) raiseNamed(this, NamedError::syncComponentMissing);
    // Makes this vector the driver's current one before the interpreter works on the component.
    setCurrent();
    const int ord = driver()->image().setting(cid::header::kSync);
    ActionInterpreter& in = driver()->interpreter();
    // The component is 1 while its get runs and is put back to 0 afterwards; the posted views
    // follow only then.
    in.storeNumber(ord, 1);
    in.get(ord);
    in.storeNumber(ord, 0);
    updateViews();
}

StrArray* StateVec::controlInputNames() const {
    StrArray* names = IdNPort::controlInputNames();
    if (haveSyncComponent()) names->addStr(syncPin);
    return names;
}

void StateVec::configControlInputNamedAt(const char* name, std::int16_t n) {
    // The name is matched without regard to case, and names other than this one go to the base
    // class.
    if (::strcasecmp(name, syncPin) != 0) return IdNPort::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    pin->unlock();
    pin->message(selectorFor("sync"));
    pin->requireType(EVAL_INT32);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
}

// Saved form.

void StateVec::setInitials() {
    if (!driver()) return;
    const CidImage& img = driver()->image();
    for (int ord : img.componentChain()) {
        // A validity other than 0 means that a value is already there, from a saved state or an
        // earlier call, and it must not be overwritten.
        if (stateAtOrd(ord) != 0) continue;
        const std::uint8_t* r = img.record(ord).data();
        switch (r[comp::kType]) {
        case cid::kDiscrete:
        case cid::kInteger: shortValueAtOrd(cidI16(r + comp::kInitial), ord); break;
        case cid::kContinuous: realValueAtOrd(cidF64(r + comp::kContinuousInitial), ord); break;
        case cid::kString: {
            // An offset of 0 stands for no initial text, which gives an empty string.
            const std::uint16_t initial = cidU16(r + comp::kInitialText);
            strValueAtOrd(initial ? img.textAt(ord, initial).c_str() : "", ord);
            break;
        }
        // Arrays take no initial elements here and keep what the copy holds, which is zeros after
        // a fresh binding; only their validity is set below.
        case cid::kIntArray:
        case cid::kRealArray: break;
        default: unknownKind(r[comp::kType]);
        }
        slot(ord)[0] = r[comp::kValidity];
    }
}

// The entries must be written in the order name, typeStr, state and then value, or numRows,
// numCols and values, because readComponent expects them in that sequence.
void StateVec::saveComponent(int ord, Stream* writer, std::int16_t level) const {
    const CidImage& img = driver()->image();
    const std::uint8_t kind = img.componentType(ord);
    // The range test relies on the kinds being numbered without gaps from kDiscrete to kRealArray.
    if (kind < cid::kDiscrete || kind > cid::kRealArray) unknownKind(kind);
    const auto in = static_cast<std::int16_t>(level + 1);
    writer->atPutName(level, "idComp")->newLine();
    writer->atPutNameStr(in, "name", img.componentName(ord).c_str());
    writer->atPutNameStr(in, "typeStr", compTypeStr(kind));
    // A code without a name is written as an empty text, which readComponent turns into
    // unknownValidity.
    const char* validity = "";
    for (const ValidityName& v : validityNames)
        if (v.code == stateAtOrd(ord)) validity = v.name;
    writer->atPutNameStr(in, "state", validity);
    switch (kind) {
    case cid::kDiscrete: {
        const std::vector<std::string> names = img.valueNames(ord);
        // A negative index becomes a very large one here, so it falls back to the first name just
        // as 5 does among 3 names.
        const auto index = static_cast<std::size_t>(shortValueAtOrd(ord));
        const std::string shown = index < names.size() ? names[index] : names.empty() ? "" : names.front();
        writer->atPutNameStr(in, "value", shown.c_str());
        break;
    }
    case cid::kInteger:
    case cid::kContinuous: writer->atPutName(in, "value")->putReal(valueAtOrd(ord))->closeBlock(); break;
    case cid::kString: writer->atPutNameStr(in, "value", strValueAtOrd(ord)); break;
    default: {
        const std::uint8_t* r = img.record(ord).data();
        writer->atPutName(in, "numRows")->putInt(cidU16(r + comp::kRows))->closeBlock();
        writer->atPutName(in, "numCols")->putInt(cidU16(r + comp::kColumns))->closeBlock();
        writer->atPutName(in, "values")->newLine();
        const int columns = cidU16(r + comp::kColumns);
        const bool ints = kind == cid::kIntArray;
        const std::vector<std::int16_t> iv = ints ? iarrayValueAtOrd(ord) : std::vector<std::int16_t>{};
        const std::vector<double> rv = ints ? std::vector<double>{} : rarrayValueAtOrd(ord);
        const std::size_t count = ints ? iv.size() : rv.size();
        // Lines break every 8 integers or 4 reals, counted over the whole array.
        const std::size_t perLine = ints ? 8 : 4;
        for (std::size_t i = 0; i < count; ++i) {
            // Each row is a block of its own. With 2 rows of 3 columns, one opens before elements
            // 0 and 3 and closes after 2 and 5. If there are 0 columns count is 0 as well, so the
            // division is not reached.
            if (i % static_cast<std::size_t>(columns) == 0) writer->atPutChar(static_cast<std::int16_t>(level + 2), '(');
            if (ints) writer->putInt(iv[i]);
            else writer->putReal(rv[i]);
            if ((i + 1) % perLine == 0) writer->newLine();
            if ((i + 1) % static_cast<std::size_t>(columns) == 0) writer->closeBlock();
        }
        writer->closeBlockAt(in);
        break;
    }
    }
    writer->closeBlockAt(level);
}

void StateVec::saveImplementationToLevel(Stream* writer, int level) {
    IdNPort::saveImplementationToLevel(writer, level);
    // Without a driver there is no image to name the components, and no state block is written.
    if (!driver()) return;
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, "state")->newLine();
    for (int ord : driver()->image().savedChain()) saveComponent(ord, writer, static_cast<std::int16_t>(level + 1));
    writer->closeBlockAt(at);
}

// One idComp block; false after the last.
bool StateVec::readComponent(Stream* reader) {
    const char* key = reader->nextKey();
    if (!key) return false;
    if (std::strcmp(key, "idComp") != 0) mismatch("idComp", key);
    expectKey(reader, "name", "name");
    const char* nameArg = reader->nextArg();
    // Names are cut to 31 characters before the lookup in the image.
    const std::string name = std::string(nameArg ? nameArg : "").substr(0, 31);
    reader->findClosure();
    expectKey(reader, "typeStr", "typeStr");
    const char* typeArg = reader->nextArg();
    const std::uint8_t kind = compTypeNamed(typeArg ? typeArg : "");
    if (kind == 0) errNumberWithStrStrStr(641, "typeStr ", typeArg ? typeArg : "", "");
    reader->findClosure();

    const CidImage& img = driver()->image();
    const int ord = img.findComponent(name);
    // The same name with another type does not count as a match, since the saved value would not
    // fit the slot.
    const bool matched = ord != 0 && img.componentType(ord) == kind;
    const auto note = [&](const std::string& text) { recordGetCaution("Component '" + name + "':  " + text); };
    if (!matched) {
        note(ord != 0 ? "Type mismatch between saved state and ID file" : "Does not exist in ID file");
        // Passes over the rest of the block; returning true lets the following components still be
        // read.
        reader->findClosure();
        return true;
    }
    expectKey(reader, "state", "state");
    const char* validity = reader->nextArg();
    // Any name not in the table leaves this code, 156 as an unsigned byte. As it is not 0,
    // setInitials keeps the value read here.
    std::uint8_t code = unknownValidity;
    for (const ValidityName& v : validityNames)
        if (validity && std::strcmp(v.name, validity) == 0) code = v.code;
    slot(ord)[0] = code;
    reader->findClosure();

    if (kind == cid::kIntArray || kind == cid::kRealArray) {
        expectKey(reader, "numRows", "'numRows'");
        const int savedRows = reader->nextInt16();
        reader->findClosure();
        expectKey(reader, "numCols", "'numCols'");
        const int savedCols = reader->nextInt16();
        reader->findClosure();
        const std::uint8_t* r = img.record(ord).data();
        const int rows = cidU16(r + comp::kRows);
        const int cols = cidU16(r + comp::kColumns);
        // A difference in size is only noted; the part that both sizes share is still taken.
        if (rows != savedRows || cols != savedCols) note("Mismatch of array ROWS or COLS");
        expectKey(reader, "values", "'values'");
        // A saved 3 by 4 array read into 2 by 5 gives 2 rows of 4 values; the fifth column stays
        // 0.
        const int takenRows = std::max(0, std::min(savedRows, rows));
        const int takenCols = std::max(0, std::min(savedCols, cols));
        std::vector<double> values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0);
        // The loop covers all the saved rows, also those not taken, so that the reader passes each
        // of their blocks.
        for (int row = 0; row < std::max(savedRows, 0); ++row) {
            reader->findChar('(');
            for (int col = 0; row < takenRows && col < takenCols; ++col)
                values[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col)] =
                    reader->nextReal();
            reader->findClosure();
        }
        if (kind == cid::kIntArray) {
            std::vector<std::int16_t> ints(values.begin(), values.end());
            iarrayValueAtOrd(ints, ord);
        } else {
            rarrayValueAtOrd(values, ord);
        }
    } else {
        expectKey(reader, "value", "'value'");
        switch (kind) {
        case cid::kDiscrete: {
            const char* text = reader->nextArg();
            const std::vector<std::string> names = img.valueNames(ord);
            std::size_t index = 0;
            while (index < names.size() && (!text || ::strcasecmp(names[index].c_str(), text) != 0)) ++index;
            // The comparison ignores case. A missing or unknown name is noted and replaced by
            // index 0.
            if (index == names.size()) {
                index = 0;
                note(std::string("Discrete value '") + (text ? text : "") + "' does not exist, using first value.");
            }
            shortValueAtOrd(static_cast<std::int16_t>(index), ord);
            break;
        }
        case cid::kInteger: shortValueAtOrd(reader->nextInt16(), ord); break;
        case cid::kContinuous: realValueAtOrd(reader->nextReal(), ord); break;
        default: {
            const char* text = reader->nextArg();
            strValueAtOrd(text ? text : "", ord);
            break;
        }
        }
    }
    // The first call closes the value or values entry, the second the idComp block around it.
    reader->findClosure();
    reader->findClosure();
    return true;
}

void StateVec::readState(Stream* reader) {
    if (!driver()) raiseNamed(this, NamedError::ioDeviceNameMissing, name());
    escGuard(
        [&] {
            while (readComponent(reader)) {
            }
            // Components that the saved state did not mention still have validity 0 and receive
            // their initial values here.
            setInitials();
        },
        [&](int code) {
            // After a failed read the driver is unbound, so the object does not go on with a state
            // read only in part; the error then continues to the caller with its code.
            IdNPort::driver(nullptr);
            escSetCode(code);
            propagateError();
        });
}

void StateVec::getComponentFrom(const char* key, Stream* reader) {
    if (std::strcmp(key, "state") == 0) {
        readState(reader);
        return;
    }
    IdNPort::getComponentFrom(key, reader);
    // The driver is tested after the base class has read the entry, because reading it may be what
    // binds one.
    if (std::strcmp(key, "createFromMenu") == 0 && driver() && driver()->numStates() > 1) driver()->setSavedCompsInvalid();
}

Object* StateVec::awake() {
    IdNPort::awake();
    // Fills only components whose validity is still 0, so a state that was read stays; without a
    // driver it returns at once.
    setInitials();
    return this;
}

}  // namespace qel
