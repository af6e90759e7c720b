/*
 * Builds one array out of successive input values and hands it to the "Array" output on a trigger.
 * Both engines meet in collect, which appends flat or as a slice according to the shape choice,
 * and in output, which trims the array and gives it away. The collection takes its class from the
 * first value, and later values must convert to it. collected_, lastSlice_ and sliceCapacity_
 * belong together: a capacity of 0 means that no slice storage is being managed, so whatever drops
 * or hands over the collection resets the counters too.
 */
#include "kinds/collector.h"

#include <cstring>

#include "kinds/componentset.h"
#include "model/inferredtype.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/record.h"

namespace qel {

QEL_DEFINE_CLASS(Collector, "@@ii@");

namespace {

// Outer size of a new slice collection; doubling takes it to 20, 40 and so on.
constexpr std::int32_t firstSlices = 10;
constexpr std::int32_t flatShape = 0;
constexpr std::int32_t sliceShape = 1;

}  // namespace

Object* Collector::initialize() {
    Clearable::initialize();
    shapeChoice_ = newChoice("Output Shape", {{"1 Dim Array", flatShape}, {"n+1 Dim Array", sliceShape}}, flatShape);
    // As a dependent of the choice, this object hears of a new shape through
    // updateBecauseChangedAt.
    shapeChoice_->addDependent(this);
    return this;
}

Object* Collector::free() {
    if (collected_) collected_->free();
    collected_ = nullptr;
    freeChoice(shapeChoice_, this);
    return Clearable::free();
}

PropertyList* Collector::createPropertyList() {
    Owned<PropertyList> list(Clearable::createPropertyList());
    TypedProps<Collector>(list.get())
        .add<propBoolean, &Collector::oneDArrayOut, &Collector::oneDArrayOut, true>("output1D", "Output shape 1d");
    return list.release();
}

bool Collector::oneDArrayOut() const { return shapeChoice_->enumValue() == flatShape; }

Collector* Collector::oneDArrayOut(bool flag) {
    if (flag != oneDArrayOut()) {
        shapeChoice_->enumValue(flag ? flatShape : sliceShape);
        // The notice is what marks the edit and uncompiles; setting the shape already in force
        // sends none.
        shapeChoice_->changed();
    }
    return this;
}

void Collector::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != shapeChoice_) return Clearable::updateBecauseChangedAt(sender, change, index);
    setModified();
    // The output's inferred shape follows the mode.
    uncompile();
}

void Collector::clear() {
    // The array already handed to the output is zeroed as well, not just the one being built.
    if (OutputTerm* out = outputAt(1); out && out->signal()) out->signal()->zeroDataBlock();
    if (collected_) collected_->free();
    collected_ = nullptr;
    lastSlice_ = sliceCapacity_ = 0;
}

NPortDevice* Collector::preRun() {
    Clearable::preRun();
    // The execute methods use this pointer without looking it up again, so preRun has to come
    // before them.
    dataInput_ = inputTagged("Data");
    if (!dataInput_) raiseNamed(this, NamedError::requiredDataInputMissing, "'Data'");
    return this;
}

void Collector::executeDataPins() { collect(dataInput_->signal()); }

void Collector::executeXeqPin() {
    // XEQ fired with nothing collected: a one-dimensional container of the input's inferred type
    // stands in. Enum becomes text, as in collect, and a type that is unknown or has no container
    // class becomes Int32. sliceCapacity_ is 0 here, so output does not trim it.
    if (!collected_) {
        std::int16_t type = EVAL_ANY, shape = SHAPE_ANY;
        if (InferredTypeRef in{dataInput_->inferredType()}) in->queryUnionShape(type, shape);
        if (type == EVAL_ENUM) type = EVAL_TEXT;
        if (type == EVAL_ANY || !Container::classForType(type)) type = EVAL_INT32;
        collected_ = Container::ofType(type);
        collected_->numDims(1);
    }
    output();
}

ControlCode Collector::executeWith(InterpThread* thread) {
    this->thread(thread);
    activate();
    // Data is taken before the trigger test, so a value arriving together with XEQ is part of the
    // output. Invalidating the pin keeps the same value from being collected again at the next
    // activation.
    if (dataInput_->isValid()) {
        collect(dataInput_->signal());
        dataInput_->invalidate();
    }
    if (!triggered()) {
        deactivate();
        return ControlCode::NotReady;
    }
    if (collected_) {
        output();
    } else if (OutputTerm* out = outputTagged("Array")) {
        out->replaceSignal(nullptr);
    }
    propagate(thread);
    return ControlCode::Done;
}

void Collector::collect(Container* in) {
    if (!in) return;
    Owned<Container> text;
    // Enums are gathered as their texts. The copy lives until collect returns, long enough for
    // either append to take its elements.
    if (in->isEnum()) {
        text.reset(static_cast<Container*>(in->as(CString::classRecord())->copy()));
        in = text.get();
    }
    if (oneDArrayOut())
        appendFlat(in);
    else
        appendSlice(in);
}

void Collector::appendFlat(Container* in) {
    if (!collected_) {
        Owned<Container> first(static_cast<Container*>(in->copy()));
        // The element count is read before the shape is flattened and set again after it: a 2 by 3
        // array becomes 6 elements in a row.
        const std::int32_t n = first->curNumElements();
        first->numDims(1);
        first->curNumElements(n);
        collected_ = first.release();
        return;
    }
    Container* conv = converted(in);
    if (conv->isScalar())
        collected_->appendScalarValue(conv->scalarValue());
    else
        collected_->concatResult(in, collected_);
}

void Collector::appendSlice(Container* in) {
    const std::int16_t dims = static_cast<std::int16_t>(in->numDims() + 1);
    if (!collected_) {
        // A slice collection needs one dimension more than the value has, which its class may not
        // allow.
        if (in->maxNumDims() < dims) errorNumberWithInt(433, in->maxNumDims());
        Owned<Container> first(static_cast<Container*>(in->copy()));
        if (in->isRecord()) {
            first->numDims(dims);
            first->curNumElements(in->curNumElements());
        } else {
            // The outer size comes first and the value's own sizes follow: a first value of 3
            // elements gives 10 by 3. Records take the branch above and keep no spare slices.
            std::int32_t sizes[10] = {firstSlices};
            for (std::int16_t d = 1; d < dims; ++d) sizes[d] = in->dimSizeAt(d);
            first->numDims(dims);
            first->dimSizes(sizes);
            lastSlice_ = 0;
            sliceCapacity_ = firstSlices;
            collected_ = first.release();
            storeSlice(in, 0);
            return;
        }
        collected_ = first.release();
        return;
    }
    ++lastSlice_;
    const std::int16_t outer = collected_->numDims();
    // lastSlice_ is the place about to be filled. With the 11th value it is 10, which reaches the
    // capacity of 10, so the outer size becomes 20 while the inner sizes stay.
    if (lastSlice_ >= sliceCapacity_ && !in->isRecord()) {
        sliceCapacity_ *= 2;
        std::int32_t sizes[10] = {sliceCapacity_};
        for (std::int16_t d = 2; d <= outer; ++d) sizes[d - 1] = collected_->dimSizeAt(d);
        collected_->dimSizes(sizes);
    }
    Container* conv = in->as(collected_->class_());
    if (!conv) dropAndRaise(464, nullptr);
    // Each inner size must equal the value's size one dimension down: a 10 by 3 collection takes 3
    // elements and refuses 4 with error 416.
    bool fits = conv->numDims() == outer - 1;
    for (std::int16_t d = 2; fits && d <= outer; ++d) fits = collected_->dimSizeAt(d) == conv->dimSizeAt(d - 1);
    if (!fits) dropAndRaise(416, nullptr);
    conv = converted(in);
    if (in->isRecord()) {
        collected_->appendScalarValue(in->scalarValue());
        return;
    }
    storeSlice(conv, lastSlice_);
}

void Collector::storeSlice(Container* slice, std::int32_t index) {
    const std::int32_t count = slice->curNumElements();
    // Offset in elements, not bytes: slice 2 of 3-element values starts at element 6. This holds
    // because every slice has the same count, which appendSlice checks first.
    const std::int32_t at = index * count;
    // Texts are copied one by one: a slot owns its text.
    if (slice->isCString()) {
        for (std::int32_t i = 0; i < count; ++i) collected_->scalarValueAtOffset(slice->scalarValueAtOffset(i), at + i);
        return;
    }
    const auto size = static_cast<std::size_t>(slice->elementSize());
    std::memcpy(static_cast<unsigned char*>(collected_->writableBits()) + size * static_cast<std::size_t>(at),
                slice->rawBits(), size * static_cast<std::size_t>(count));
}

Container* Collector::converted(Container* in) {
    // Three checks in turn: the class must convert, the number of fields must agree, and a
    // Record's schema must conform. Each failure ends in dropAndRaise, so callers get a usable
    // value or no return.
    Container* conv = in->as(collected_->class_());
    if (!conv) dropAndRaise(464, nullptr);
    if (conv->numExplicitFields() != collected_->numExplicitFields())
        dropAndRaise(416, "and number of coordinate dimensions");
    if (conv->isRecord() && !static_cast<Record*>(conv)->schemaConformsToDegree(collected_, 3))
        dropAndRaise(416, "and Record fields ");
    return conv;
}

void Collector::dropAndRaise(int n, const char* text) {
    // The local owner keeps the collection alive for its type name in the message, while the
    // members are already reset for a fresh start.
    Owned<Container> dropped(collected_);
    collected_ = nullptr;
    lastSlice_ = sliceCapacity_ = 0;
    if (n == 464) {
        const std::string from = dataInput_->signal() ? dataInput_->signal()->typeStr() : "";
        errorNumberWithStrWithStrWithStr(464, from.c_str(), dropped->typeStr(), "");
    }
    if (text) errorNumberWithStr(n, text);
    errorNumber(n);
}

void Collector::output() {
    // Cuts the spare slices off: after 11 values of 3 elements the 20 by 3 storage becomes 11 by
    // 3. Flat and Record collections have no spare slices and pass by.
    if (!oneDArrayOut() && sliceCapacity_ > 0) {
        if (lastSlice_ != sliceCapacity_) {
            std::int32_t sizes[10] = {lastSlice_ + 1};
            for (std::int16_t d = 2; d <= collected_->numDims(); ++d) sizes[d - 1] = collected_->dimSizeAt(d);
            collected_->dimSizes(sizes);
        }
        lastSlice_ = sliceCapacity_ = 0;
    }
    OutputTerm* out = outputTagged("Array");
    if (!out) raiseNamed(this, NamedError::requiredDataOutputMissing, "'Array'");
    Owned<Container> done(collected_);
    collected_ = nullptr;
    // An output that holds the same class is refilled in place; otherwise it is given the
    // collection itself.
    if (Container* held = out->signal(); held && held->class_() == done->class_())
        held->copyFrom(done.get());
    else
        out->replaceSignal(done.release());
}

NPortDevice* Collector::inferTypes() {
    // If the collection may outlive a run, its earlier contents could differ from the inferred
    // input, so no output type is promised.
    if (clearAtPrerun() && numInputs() >= 1 && numOutputs() >= 1) {
        std::int16_t type = EVAL_ANY, shape = SHAPE_ANY;
        if (InferredTypeRef in{inputInferredTypeAt(1)}) in->queryUnionShape(type, shape);
        if (type == EVAL_ENUM) type = EVAL_TEXT;
        std::int16_t out = SHAPE_ARRAY_1D;
        if (!oneDArrayOut()) out = shape == SHAPE_SCALAR ? SHAPE_ARRAY_1D
                          : shape == SHAPE_ARRAY_1D ? SHAPE_ARRAY_2D
                          : shape == SHAPE_ARRAY_2D ? SHAPE_ARRAY_3D
                                                    : SHAPE_ANY;
        const bool oneField = type == EVAL_COORD || type == EVAL_RECORD;
        const bool mapped = type == EVAL_WAVEFORM || type == EVAL_SPECTRUM;
        // Combinations with no such array get no inferred type: in n+1 mode a one-dimensional
        // Record input would need two dimensions, and a Waveform passes just where the result is
        // one-dimensional.
        const bool refused = (oneField && out != SHAPE_ANY && out != SHAPE_SCALAR && out != SHAPE_ARRAY_1D) ||
                             (mapped && out != SHAPE_ARRAY_1D);
        if (!refused) setOutputInferredTypeAtTo(1, InferredType::newTypeShape(type, out));
    }
    return Clearable::inferTypes();
}

}  // namespace qel
