/*
 * Builds, takes apart, selects from and merges records, one class for each job. Each reads its
 * data pins in execute, makes or picks the result and puts it on the output with replaceSignal.
 * inferTypes reports beforehand what can be known of that result without running. ToRecord and
 * SubRecord also hold a choice value that they register with as a dependent, so a change of it
 * comes back through updateBecauseChangedAt; the choice must exist before settings are read or
 * saved.
 */
#include "kinds/recordbuild.h"

#include <cstring>
#include <string>
#include <vector>

#include "expr/symbolicexpr.h"
#include "kinds/componentset.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/cstring.h"
#include "values/inferredtype.h"
#include "values/enum.h"
#include "values/record.h"

namespace qel {

QEL_DEFINE_CLASS(ToRecord, "@");
QEL_DEFINE_CLASS(FromRecord, nullptr);
QEL_DEFINE_CLASS(SubRecord, "@");
QEL_DEFINE_CLASS(MergeRec, nullptr);

namespace {

constexpr PropEnumEntry shapes[] = {
    {"scalar", "Scalar", ToRecord::scalarShape},
    {"array", "Array", ToRecord::arrayShape},
    {nullptr, nullptr, 0},
};

// The list is new, and the caller receives it.
StrArray* oneName(const char* name) {
    StrArray* names = StrArray::new_();
    names->addStr(name);
    return names;
}

std::vector<InputTerm*> dataInputs(const NPortDevice* owner) {
    std::vector<InputTerm*> pins;
    // Pins count from 1; control pins are left out, so positions in the result can differ from pin
    // numbers.
    for (std::int16_t n = 1; n <= owner->numInputs(); ++n)
        if (owner->inputAt(n)->isDataPin()) pins.push_back(owner->inputAt(n));
    return pins;
}

// Null means no pin or nothing on it, and each caller raises its own error for that. A value of
// another type raises 464 here, which makes the cast below sound.
Record* recordOn(const NPortDevice* owner, InputTerm* pin) {
    Container* value = pin ? pin->signal() : nullptr;
    if (!value) return nullptr;
    if (!value->isRecord()) owner->errorNumberWithStrWithStr(464, value->typeStr(), "Record");
    return static_cast<Record*>(value);
}

// A Text array of the texts, in order.
Container* textList(const std::vector<std::string>& texts) {
    // Owned frees the half-filled list should a step before release raise.
    Owned<CString> list(CString::new_());
    list->numDims(1);
    // The array gets its length before the texts are written by index.
    list->curNumElements(static_cast<std::int32_t>(texts.size()));
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::int32_t at = static_cast<std::int32_t>(k);
        list->strAt(texts[k].c_str(), &at);
    }
    return list.release();
}

}  // namespace

// Build Record

Object* ToRecord::initialize() {
    NPortDevice::initialize();
    maxNumOutputs(1);
    outputType_ = newChoice("Output Shape", {{"Scalar", scalarShape}, {"Array 1D", arrayShape}}, scalarShape);
    // Without this registration, changes made through the choice would not reach
    // updateBecauseChangedAt.
    outputType_->addDependent(this);
    return this;
}

Object* ToRecord::free() {
    // The choice is released while this object still exists, since it is passed along as the
    // dependent.
    freeChoice(outputType_, this);
    return NPortDevice::free();
}

PropertyList* ToRecord::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<ToRecord>(list.get())
        .enumeration<&ToRecord::outputShape, &ToRecord::outputShape>("outputType", "Record output shape", shapes);
    return list.release();
}

std::int32_t ToRecord::outputShape() const { return outputType_->enumValue(); }

ToRecord* ToRecord::outputShape(std::int32_t shape) {
    // Any number other than scalarShape is taken as the array shape.
    const std::int32_t wanted = shape == scalarShape ? scalarShape : arrayShape;
    // Setting the same shape again sends no change, so the object is not marked modified or
    // uncompiled for nothing.
    if (wanted != outputShape()) {
        outputType_->enumValue(wanted);
        outputType_->changed();
    }
    return this;
}

void ToRecord::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != outputType_) return NPortDevice::updateBecauseChangedAt(sender, change, index);
    setModified();
    // The inferred output type depends on the shape, so what was compiled for the former shape no
    // longer fits.
    uncompile();
}

StrArray* ToRecord::dataInputNames() const { return oneName(nextInputName()); }

bool ToRecord::isValidName(const char* text) const { return SymbolicExpr::isValidNameIsIO(text, false); }

void ToRecord::execute() {
    if (numOutputs() < 1) raiseNamed(this, NamedError::requiredOutputNotFound, "'Record'");
    std::vector<Container*> values;
    std::vector<const char*> names;
    for (InputTerm* pin : dataInputs(this)) {
        // Every data pin needs a value: a single empty one stops the build and is named in the
        // error.
        if (!pin->signal()) errorNumberWithStrWithStr(304, "nil on terminal:", pin->name());
        // values and names run in parallel, so entry k of one belongs to entry k of the other.
        // Both borrow from the pins.
        values.push_back(pin->signal());
        names.push_back(pin->name());
    }
    const auto count = static_cast<std::int16_t>(values.size());
    // The shape alone selects the builder; both get the same fields in pin order.
    Record* record = outputShape() == scalarShape ? Record::buildRecordScalar(count, values.data(), names.data())
                                           : Record::buildRecordArray(count, values.data(), names.data());
    outputAt(1)->replaceSignal(record);
}

NPortDevice* ToRecord::inferTypes() {
    if (numOutputs() >= 1)
        setOutputInferredTypeAtTo(1, InferredType::newTypeShape(EVAL_RECORD, outputShape() == scalarShape ? SHAPE_SCALAR
                                                                                                   : SHAPE_ARRAY_1D));
    return NPortDevice::inferTypes();
}

// UnBuild Record

Object* FromRecord::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    return this;
}

StrArray* FromRecord::dataOutputNames() const {
    Owned<StrArray> names(StrArray::new_());
    // Each of the two list outputs is offered until the object has it. With "Name List" already
    // present, the result is "Type List" followed by the next output name.
    for (const char* list : {"Name List", "Type List"})
        if (!outputNamed(list)) names->addStr(list);
    names->addStr(nextOutputName());
    return names.release();
}

void FromRecord::execute() {
    Record* record = recordOn(this, numInputs() >= 1 ? inputAt(1) : nullptr);
    if (!record) errorNumberWithStrWithStr(400, "on input terminal", " 'Record Data'");
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        OutputTerm* out = outputAt(n);
        if (!out->isDataPin()) continue;
        const char* name = out->name();
        // These two names are taken before any field lookup, so a field called "Name List" cannot
        // be fetched through an output of that name.
        const bool names = std::strcmp(name, "Name List") == 0, types = std::strcmp(name, "Type List") == 0;
        if (!names && !types) {
            // The output's own name selects the field.
            out->replaceSignal(record->getFieldNamed(name));
            continue;
        }
        std::vector<std::string> texts;
        // Fields count from 0, unlike the pins. Both lists follow field order, so entry k of one
        // describes entry k of the other.
        for (std::int16_t k = 0; k < record->numFields(); ++k)
            texts.emplace_back(names ? record->fieldNameAt(k) : record->fieldTypeAt(k));
        out->replaceSignal(textList(texts));
    }
}

NPortDevice* FromRecord::inferTypes() {
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const char* name = outputAt(n)->name();
        // Only the two lists have a type known in advance; that of a field depends on the record
        // that arrives.
        if (outputAt(n)->isDataPin() && (std::strcmp(name, "Name List") == 0 || std::strcmp(name, "Type List") == 0))
            setOutputInferredTypeAtTo(n, InferredType::newTypeShape(EVAL_TEXT, SHAPE_ARRAY_1D));
    }
    return NPortDevice::inferTypes();
}

// Sub Record

Object* SubRecord::initialize() {
    NPortDevice::initialize();
    maxNumInputs(2);
    maxNumOutputs(1);
    // The values 0 and 1 are what excludeFields tests and sets, so the order of the two entries
    // matters less than their numbers.
    exclude_ = newChoice("Selection", {{"Include fields", 0}, {"Exclude fields", 1}}, 0);
    exclude_->addDependent(this);
    return this;
}

Object* SubRecord::free() {
    freeChoice(exclude_, this);
    return NPortDevice::free();
}

bool SubRecord::excludeFields() const { return exclude_->enumValue() != 0; }

SubRecord* SubRecord::excludeFields(bool flag) {
    exclude_->enumValue(flag ? 1 : 0);
    exclude_->changed();
    return this;
}

void SubRecord::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // Only the modified mark is set here: the inferred type is the same for including and
    // excluding, so nothing is uncompiled as in ToRecord.
    if (!sender || sender != exclude_) return NPortDevice::updateBecauseChangedAt(sender, change, index);
    setModified();
}

StrArray* SubRecord::dataInputNames() const { return oneName(nextInputName()); }

void SubRecord::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    writer->atPutName(static_cast<std::int16_t>(level), "fields")->putValue(excludeFields() ? "exclude" : "include")->closeBlock();
}

void SubRecord::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "fields") != 0) return NPortDevice::getComponentFrom(name, reader);
    const char* word = reader->nextArg();
    // Only the word "include" selects including; a missing or different word reads as exclude.
    // Unlike excludeFields, this does not call changed().
    exclude_->enumValue(!word || std::strcmp(word, "include") != 0 ? 1 : 0);
}

void SubRecord::execute() {
    // The pins are found by tag, so their order and visible names do not matter. All three are
    // checked before any value is read.
    OutputTerm* out = outputTagged("record");
    if (!out) raiseNamed(this, NamedError::requiredOutputNotFound, "Record");
    InputTerm* recordPin = inputTagged("record");
    if (!recordPin) raiseNamed(this, NamedError::requiredInputNotFound, "Record");
    InputTerm* fieldsPin = inputTagged("fields");
    if (!fieldsPin) raiseNamed(this, NamedError::requiredInputNotFound, "'fields'");
    Record* record = recordOn(this, recordPin);
    if (!record) errorNumberWithStrWithStr(400, "on input terminal", " 'Record'");
    Container* given = fieldsPin->signal();
    if (!given) errorNumberWithStrWithStr(400, "on input terminal", " 'fields'");
    // A single text and an array of texts are both handled by the loop over curNumElements below.
    Container* texts = given->asType(EVAL_TEXT);
    if (!texts) errorNumberWithStrWithStr(464, given->typeStr(), "Text");

    std::vector<std::string> selection;
    // Excluding starts from all fields and strikes out the listed ones; including starts from
    // nothing and adds them. For a record A, B, C and a list C, A, including gives C, A in the
    // order of the list and excluding leaves B.
    if (excludeFields())
        for (std::int16_t k = 0; k < record->numFields(); ++k) selection.emplace_back(record->fieldNameAt(k));
    for (std::int32_t i = 0; i < texts->curNumElements(); ++i) {
        const std::string name = texts->strAt(&i);
        // Empty entries are passed over rather than reported as unknown fields.
        if (name.empty()) continue;
        const std::int16_t field = record->schemaFieldNdx(name.c_str());
        // An unknown name raises in both modes, so a misspelt exclusion does not go unnoticed.
        if (field < 0) errorNumberWithStrWithStrWithStr(628, "'", name.c_str(), "'");
        if (!excludeFields()) {
            // The record's own spelling is kept, not the one in the list.
            selection.emplace_back(record->fieldNameAt(field));
            continue;
        }
        // The comparison ignores case. A name listed twice finds nothing to strike the second time
        // and the loop simply ends.
        for (auto at = selection.begin(); at != selection.end(); ++at)
            if (sc_stricmp(at->c_str(), name.c_str()) == 0) {
                selection.erase(at);
                break;
            }
    }
    // Nothing selected clears the output instead of making a record without fields.
    if (selection.empty()) {
        out->replaceSignal(nullptr);
        return;
    }
    // A separate list is needed because copyRecordWithFields takes a StrArray; Owned frees it
    // after the copy or on an error.
    Owned<StrArray> names(StrArray::new_());
    for (const std::string& name : selection) names->addStr(name.c_str());
    out->replaceSignal(Record::copyRecordWithFields(record, names.get()));
}

NPortDevice* SubRecord::inferTypes() {
    if (OutputTerm* out = outputTagged("record")) {
        // The type is set by pin number, so the tagged pin's position has to be searched for.
        for (std::int16_t n = 1; n <= numOutputs(); ++n)
            if (outputAt(n) == out) setOutputInferredTypeAtTo(n, InferredType::newTypeShape(EVAL_RECORD, SHAPE_ANY));
    }
    return NPortDevice::inferTypes();
}

// Merge Record

Object* MergeRec::initialize() {
    NPortDevice::initialize();
    maxNumOutputs(1);
    return this;
}

StrArray* MergeRec::dataInputNames() const { return oneName(nextInputName()); }

InputTerm* MergeRec::addDataInputAt(const char* name, std::int16_t n) {
    InputTerm* pin = NPortDevice::addDataInputAt(name, n);
    // The constraints are opened just long enough to require a record, then locked again so the
    // requirement stays.
    pin->lockConstraints(false);
    pin->requireType(EVAL_RECORD);
    pin->lockConstraints(true);
    return pin;
}

void MergeRec::execute() {
    if (numOutputs() < 1) raiseNamed(this, NamedError::requiredOutputNotFound, "'Record'");
    // Owned frees the partly merged record if a later input raises.
    Owned<Record> merged;
    for (InputTerm* pin : dataInputs(this)) {
        Container* value = pin->signal();
        // An input without a value is skipped, where ToRecord would raise.
        if (!value) continue;
        if (!merged) {
            // Checked only for the first value, which is cast to Record; later ones are passed to
            // mergeRecord as they are.
            if (!value->isRecord()) errorNumberWithStrWithStr(418, "-- parameter is not a Record", "");
            // The first record is copied because the merging changes it, and the original still
            // belongs to its input pin.
            merged.reset(static_cast<Record*>(value->copy()));
        } else {
            merged->mergeRecord(value);
        }
    }
    // With no value on any input, this puts null on the output.
    outputAt(1)->replaceSignal(merged.release());
}

NPortDevice* MergeRec::inferTypes() {
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newTypeShape(EVAL_RECORD, SHAPE_ANY));
    return NPortDevice::inferTypes();
}

}  // namespace qel
