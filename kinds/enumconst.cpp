/*
 * Keeps an Enum constant, its initial text and its ordinal output in step. A new list arrives on
 * the control input, whose message runs setEnumList; that passes the container to enumValues,
 * which checks it, rebuilds the Enum in place and carries the current entry over by text. Each way
 * of running the constant lets the base class act first and then refreshes output 2 from the same
 * Enum.
 */
#include "kinds/enumconst.h"

#include <cstring>
#include <string>

#include "model/findengine.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/inferredtype.h"
#include "values/longint.h"

namespace qel {

namespace {

const char* const enumValuesInput = "Enum Values";

}  // namespace

QEL_DEFINE_CLASS(EnumConst, nullptr, QEL_METHOD("setEnumList", &EnumConst::setEnumList));

Object* EnumConst::initialize() {
    Constant::initialize();
    maxNumOutputs(2);
    return this;
}

Object* EnumConst::awake() {
    // An object that wakes with fewer than two outputs gains the Ordinal pin here, before the base
    // class wakes, so later code finds output 2.
    if (numOutputs() < 2) {
        OutputTerm* pin = addDataOutputAt("Ordinal", 2);
        pin->optional(false);
        changedAt(Change::outputAdded, 2);
    }
    return Constant::awake();
}

StrArray* EnumConst::controlInputNames() const {
    Owned<StrArray> names(Constant::controlInputNames());
    names->addStr(enumValuesInput);
    return names.release();
}

void EnumConst::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (!sc_strieq(name, enumValuesInput)) return Constant::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    // The constraints are unlocked only while they are changed. Any type and shape may arrive,
    // because enumValues accepts both an Enum and texts and does its own checking.
    pin->lockConstraints(false);
    pin->message(selectorFor("setEnumList"));
    pin->requireType(EVAL_ANY);
    pin->requireShape(SHAPE_ANY);
    pin->lockConstraints(true);
    pin->changed(Change::title);
}

EnumConst* EnumConst::setEnumList() {
    InputTerm* pin = controlInputNamed(enumValuesInput);
    if (!pin) raiseNamed(this, NamedError::terminalNotFound, "enum list");
    enumValues(pin->signal());
    terminate();
    return this;
}

EnumConst* EnumConst::enumValues(Container* entries) {
    if (!entries) errorNumberWithStr(400, "for 'Enum Values' list");
    auto* value = static_cast<Enum*>(dataContainer());
    if (!value || !value->isEnum()) raiseNamed(this, NamedError::selectionHoldsNoEnum);
    Container* texts = entries;
    // Every refusal comes before the first change to the Enum, so a rejected list leaves the old
    // entries standing. An Enum skips these checks, while other types must convert to text.
    if (!entries->isEnum()) {
        texts = entries->isCString() ? entries : entries->as(CString::classRecord());
        if (!texts) errorNumberWithStrWithStr(464, "'Enum Values' input container", "type Text");
        // A scalar text counts as a list of one entry; an array must have one dimension and at
        // least one element.
        const std::int32_t n = texts->isScalar() ? 1 : texts->curNumElements();
        if (n < 1) {
            addErrorInfo("'Enum Values' control input is a zero-length array.");
            errorNumberWithStr(412, "at least one element long.");
        }
        if (texts->numDims() > 1) {
            addErrorInfo("'Enum Values' control input cannot be a 2-Dim or greater array.");
            errorNumberWithStr(412, "of one dimension.");
        }
    }
    // Both texts are copied before the pairs are replaced, since the lookups below need them after
    // the old entries are gone.
    const std::string current = value->str();
    const std::string initial = initialValue() ? initialValue()->str() : "";
    if (entries->isEnum()) {
        value->useEnumPairsFrom(entries);
        value->scalarValue(entries->scalarValue());
    } else {
        value->freeEnumPairs();
        const std::int32_t n = texts->isScalar() ? 1 : texts->curNumElements();
        for (std::int32_t i = 0; i < n; ++i)
            value->addEnumStrValue(static_cast<CString*>(texts)->textAt(i), i);
        // The current entry follows its text, not its position: with "B" current, the new list
        // "B", "C" selects offset 0. If the text has gone, as with "A", "C", the negative answer
        // also becomes 0, the first entry.
        const std::int32_t at = value->offsetOfEnumStr(current.c_str());
        const auto index = static_cast<std::int16_t>(at < 0 ? 0 : at);
        value->scalarValue(&index);
    }
    // An initial text that the new list lacks is replaced by the first entry's text, so the
    // initial value still names an entry.
    if (initialValue() && value->offsetOfEnumStr(initial.c_str()) < 0) initialValue()->str(value->enumStrAt(0));
    value->changed(Change::value);
    return this;
}

void EnumConst::putOrdinalOut() {
    OutputTerm* out = outputAt(2);
    if (!out) return;
    auto* value = static_cast<Enum*>(dataContainer());
    const std::int32_t origin = 0;
    const std::int32_t ordinal = value->numEnumPairs() > 0 ? value->ordinalValueAt(&origin) : 0;
    Container* held = out->signal();
    // The held integer is overwritten only when it is an unshared LongInt; otherwise a new one
    // goes out, so that other holders of a shared container don't see their value change.
    if (held && !out->isShared() && held->class_() == LongInt::classRecord())
        static_cast<LongInt*>(held)->longValue(ordinal);
    else
        out->signal(static_cast<LongInt*>(LongInt::new_())->longValue(ordinal));
}

void EnumConst::execute() {
    Constant::execute();
    putOrdinalOut();
}

int EnumConst::executeAsyncStart() {
    const int answer = Constant::executeAsyncStart();
    // Until the base class answers asyncDone, output 2 keeps its earlier value.
    if (answer == asyncDone) putOrdinalOut();
    return answer;
}

Constant* EnumConst::autoTrigger() {
    Constant::autoTrigger();
    if (waitForEvent() && !isAutoTrigger()) putOrdinalOut();
    return this;
}

NPortDevice* EnumConst::inferTypes() {
    if (OutputTerm* out = outputAt(2); out && out->isDataPin()) out->inferredType(InferredType::newIntScalar());
    return Constant::inferTypes();
}

Constant* EnumConst::setModifiedIfNotInitialized() {
    // With the list input present, the base class's handling is skipped altogether.
    if (controlInputNamed(enumValuesInput)) return this;
    return Constant::setModifiedIfNotInitialized();
}

void EnumConst::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "initValue") != 0) return Constant::getComponentFrom(name, reader);
    const std::string type = reader->nextArg();
    // The old initial value is dropped first, so an Enum component without "datum" or "data"
    // leaves none. Enum values are stored as plain text; other types are read as containers of
    // their own type.
    initialValue(nullptr);
    if (type != "Enum") {
        initialValue(containerOfTypeFrom(type.c_str(), reader));
        return;
    }
    while (const char* key = reader->nextKey()) {
        if (std::strcmp(key, "datum") == 0 || std::strcmp(key, "data") == 0) {
            const char* text = reader->nextString(1);
            initialValue(static_cast<CString*>(CString::new_())->strValue(text ? text : ""));
        }
        reader->findClosure();
    }
}

void EnumConst::findUsing(FindEngine* finder) {
    Constant::findUsing(finder);
    const auto* value = static_cast<Enum*>(dataContainer());
    if (!value || !value->isEnum()) return;
    for (std::int16_t i = 0; i < value->numEnumPairs(); ++i) finder->searchStringPostResults(value->enumStrAt(i), true);
}

}  // namespace qel
