/*
 * Collects single values into a private copy of an input array and hands that copy over when
 * triggered. The copy is made by the first datum stored after a start or a trigger, and later data
 * go into the same copy. Both the data-pin and the XEQ entry points, and the interpretive one that
 * combines them, share this working array, so storing must come before handing over. Starting a
 * run or entering a context discards it.
 */
#include "kinds/toarray.h"

#include <string>

#include "model/controlcode.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/container.h"
#include "values/inferredtype.h"
#include "values/record.h"

namespace qel {

QEL_DEFINE_CLASS(ToArray, "@@s");

namespace {

// The choices must cover 1 to maxDims; the null row closes the table.
constexpr PropEnumEntry dimCounts[] = {
    {"1", "1", 1}, {"2", "2", 2}, {"3", "3", 3}, {"4", "4", 4}, {"5", "5", 5}, {"6", "6", 6},
    {"7", "7", 7}, {"8", "8", 8}, {"9", "9", 9}, {"10", "10", 10}, {nullptr, nullptr, 0},
};

std::string indexName(std::int32_t k) { return "Index " + std::to_string(k); }

}  // namespace

Object* ToArray::initialize() {
    NPortDevice::initialize();
    // Room for "Datum" and "Array" besides one input per dimension: 3 dimensions give 5.
    maxNumInputs(static_cast<std::int16_t>(numDims_ + 2));
    maxNumOutputs(1);
    return this;
}

Object* ToArray::free() {
    if (workArray_) workArray_->free();
    workArray_ = nullptr;
    return NPortDevice::free();
}

PropertyList* ToArray::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<ToArray>(list.get())
        .enumeration<&ToArray::numDims, &ToArray::numDims>("numDims", "Number of Dimensions", dimCounts);
    return list.release();
}

ToArray* ToArray::numDims(std::int32_t n) {
    if (n <= 0) errorNumberWithStrWithIntWithInt(401, "Num Dims", 1, maxDims);
    if (n > maxDims) errorNumberWithInt(433, maxDims);
    if (n == numDims_) return this;
    // Runs while numDims_ still holds the old count, which tells the rebuild which index inputs to
    // add or remove.
    if (numDataInputs() > 0) rebuildIndexInputs(numDims_, n);
    numDims_ = n;
    maxNumInputs(static_cast<std::int16_t>(n + 2));
    setModified();
    uncompile();
    return this;
}

void ToArray::rebuildIndexInputs(std::int32_t from, std::int32_t to) {
    // Only one of the two loops does anything. Going from 3 to 1 deletes "Index 3", then "Index
    // 2"; going from 1 to 3 adds "Index 2", then "Index 3".
    for (std::int32_t k = from; k > to; --k) disconnectAndDeleteInputTagged(indexName(k).c_str());
    for (std::int32_t k = from + 1; k <= to; ++k) {
        const std::string name = indexName(k);
        if (inputTagged(name.c_str())) continue;
        // The new input goes right behind the last data pin, so index inputs stay in order and
        // pins that carry no data stay after them.
        std::int16_t after = 0;
        for (std::int16_t i = 1; i <= numInputs(); ++i)
            if (inputAt(i)->isDataPin()) after = i;
        // The limit is raised before the pin is added, since numDims raises it only after this
        // rebuild.
        maxNumInputs(static_cast<std::int16_t>(k + 2));
        InputTerm* pin = addDataInputAt(name.c_str(), static_cast<std::int16_t>(after + 1));
        pin->tag(name.c_str());
        // The constraints are unlocked just long enough to require an Int32 scalar, then locked
        // again.
        pin->lockConstraints(false);
        pin->requireShape(SHAPE_SCALAR);
        pin->requireType(EVAL_INT32);
        pin->optional(false);
        pin->lockConstraints(true);
        changedAt(Change::inputAdded, after + 1);
    }
}

void ToArray::clear() {
    if (workArray_) workArray_->free();
    workArray_ = nullptr;
    // The output keeps its container; only the data in it is zeroed.
    if (OutputTerm* out = outputTagged("Array"); out && out->signal()) out->signal()->zeroDataBlock();
}

bool ToArray::contextEntry() {
    const bool answer = NPortDevice::contextEntry();
    clear();
    return answer;
}

NPortDevice* ToArray::preRun() {
    NPortDevice::preRun();
    clear();
    return this;
}

void ToArray::putDataIntoArray() {
    InputTerm* datumPin = inputTagged("Datum");
    if (!datumPin) raiseNamed(this, NamedError::requiredInputIsMissing, "'Datum'");
    Container* datum = datumPin->signal();
    if (!datum) errorNumberWithStr(400, "-- 'Datum' input signal must be non-nil");
    InputTerm* arrayPin = inputTagged("Array");
    if (!arrayPin) raiseNamed(this, NamedError::requiredInputIsMissing, "'Array'");
    Container* array = arrayPin->signal();
    // With no array and no working copy there is nowhere to store, so the datum is passed over
    // without an error.
    if (!array && !workArray_) return;
    // While a working copy exists, the "Array" value is neither read nor compared again, so a new
    // array there takes effect only after the copy has been handed over or cleared.
    if (!workArray_) {
        if (array->numDims() != numDims_) {
            addErrorInfo("Input data and Num Dims field");
            errorNumber(415);
        }
        workArray_ = static_cast<Container*>(array->copy());
    }
    // The datum is converted to the array's type, not the reverse, so the array keeps its type
    // whatever arrives.
    Container* converted = datum->as(workArray_->class_());
    if (!converted) {
        addErrorInfo("Input Datum type cannot be coerced to input Array type");
        errorNumberWithStrWithStr(464, datum->typeStr(), workArray_->typeStr());
    }
    if (converted->isRecord() && !static_cast<Record*>(converted)->schemaConformsToDegree(workArray_, 3))
        errorNumberWithStr(417, "for Array and Datum values");
    if (converted->numExplicitFields() != workArray_->numExplicitFields())
        errorNumberWithStr(416, "and number of coordinate dimensions");
    // The bounds are the working copy's: a store never leaves it.
    std::int32_t at[maxDims] = {};
    for (std::int32_t k = 1; k <= numDims_; ++k) {
        InputTerm* pin = inputTagged(indexName(k).c_str());
        if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputIsMissing, "'" + indexName(k) + "'");
        // Indexes count from 0 and the cast drops the fraction: in a dimension of size 4, 2.9
        // stores at 2, while 4 is refused with the range 0 to 3.
        const auto i = static_cast<std::int32_t>(pin->signal()->realValue());
        const std::int32_t size = workArray_->dimSizeAt(static_cast<std::int16_t>(k));
        if (i < 0 || i >= size) {
            const std::string text = "for Index " + std::to_string(k) + " (" + std::to_string(i) + ") is";
            errorNumberWithStrWithIntWithInt(401, text.c_str(), 0, size - 1);
        }
        at[k - 1] = i;
    }
    // The store comes last, so a datum refused by a check above leaves the elements already
    // collected unchanged.
    workArray_->scalarValueAt(converted->scalarValue(), at);
}

void ToArray::executeDataPins() { putDataIntoArray(); }

void ToArray::executeXeqPin() {
    OutputTerm* out = outputTagged("Array");
    if (!out) raiseNamed(this, NamedError::requiredOutputIsMissing, "'Array'");
    out->replaceSignal(workArray_);
    // The output now owns the array; without this reset, clear or free would release it a second
    // time.
    workArray_ = nullptr;
}

ControlCode ToArray::executeWith(InterpThread* thread) {
    this->thread(thread);
    activate();
    // Storing comes before the trigger test, so a datum arriving together with XEQ is part of the
    // output. Invalidating it keeps the next activation from storing it again.
    if (InputTerm* datum = inputTagged("Datum"); datum && datum->isValid()) {
        putDataIntoArray();
        datum->invalidate();
    }
    if (!triggered()) {
        deactivate();
        return ControlCode::NotReady;
    }
    executeXeqPin();
    propagate(thread);
    return ControlCode::Done;
}

NPortDevice* ToArray::inferTypes() {
    // The output is a copy of the "Array" input with elements replaced, so it takes that input's
    // inferred type.
    if (InputTerm* in = inputTagged("Array"); in && numOutputs() >= 1) setOutputInferredTypeAtTo(1, in->inferredType());
    return NPortDevice::inferTypes();
}

}  // namespace qel
