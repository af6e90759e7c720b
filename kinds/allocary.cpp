/*
 * Allocates an array of a chosen element type and size on its output, filled with one initial
 * value or with a linear or logarithmic ramp. The settings live in named components, which the
 * members point to: the sizes exist from initialize on, the rest once type has been called. The
 * number of dimensions and the way of filling together decide how many inputs are allowed. execute
 * reads the components, reuses the array of the previous run where it can, and fills it. Saving
 * and loading depend on the order in which the settings are written.
 */
#include "kinds/allocary.h"

#include <cstring>
#include <string>

#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "values/container.h"
#include "values/inferredtype.h"
#include "values/lintvmath.h"
#include "values/longint.h"
#include "values/realvmath.h"

namespace qel {

QEL_DEFINE_CLASS(AllocAry, "@s@@@@@");

namespace {

// Indexed by Fill, so the order must match that enum. These words are also written to and read
// from saved files, so changing one makes older files fail to load.
const char* const fillNames[] = {"Init Value", "Lin Ramp", "Log Ramp"};

// type creates the ramp's ends for these types alone, and initEnum refuses a ramp for the others,
// so execute can use the ends without testing them.
bool rampable(std::int16_t type) { return type == EVAL_INT32 || type == EVAL_REAL; }

}  // namespace

Object* AllocAry::initialize() {
    NPortDevice::initialize();
    maxNumOutputs(1);
    numDimsValue(1);
    return this;
}

// The default covers Real arrays, the types without a case and a device whose type is not yet set.
const char* AllocAry::helpLinkName() const {
    switch (arrayType_) {
        case EVAL_TEXT: return "Alloc_Text";
        case EVAL_INT32: return "Alloc_Int";
        case EVAL_COMPLEX: return "Alloc_Compl";
        case EVAL_PCOMPLEX: return "Alloc_Pcompl";
        case EVAL_COORD: return "Alloc_Coord";
        default: return "Alloc_Real";
    }
}

// Grows or shrinks the list of sizes to n, creating components as needed. The upper limit comes
// from the initial value once a type is set, and is maxDims before that.
AllocAry* AllocAry::numDimsValue(std::int16_t n) {
    const std::int16_t most = initValue_ ? initValue_->maxNumDims() : maxDims;
    if (n < 1 || n > most) errorNumberWithInt(433, most);
    const bool changed = static_cast<std::int16_t>(dimSizes_.size()) != n;
    // A size dropped keeps its component, ready for the dimension's return.
    while (static_cast<std::int16_t>(dimSizes_.size()) < n) {
        // Names count from 1. Going from 3 dimensions to 1 and back finds "Dim Size 2" and "Dim
        // Size 3" again with their old values; only a size never used before starts at 10.
        const std::string name = "Dim Size " + std::to_string(dimSizes_.size() + 1);
        Container* existing = components.named(name.c_str());
        auto* size = static_cast<LongInt*>(existing ? existing
                                                    : components.add(static_cast<LongInt*>(LongInt::new_())
                                                                         ->longValue(10)
                                                                         ->name(name.c_str())));
        dimSizes_.push_back(size);
    }
    // The inputs that fed the sizes dropped go with them.
    while (static_cast<std::int16_t>(dimSizes_.size()) > n) {
        disconnectAndDeleteInputTagged(dimSizes_.back()->name());
        dimSizes_.pop_back();
    }
    setMaxNumInputs();
    // The output's inferred shape follows the count.
    if (changed) uncompile();
    return this;
}

// Must run after each change to the number of sizes or to fill_. Two dimensions with an initial
// value allow 3 inputs, and one dimension with a ramp also allows 3.
void AllocAry::setMaxNumInputs() {
    // One input per size, and one for the initial value or two for the ramp's ends.
    maxNumInputs(static_cast<std::int16_t>(numDimsValue() + (fill_ == initValueFill ? 1 : 2)));
}

// Can be called only once for a device, because the components made here have the element type
// built in.
AllocAry* AllocAry::type(std::int16_t evaltype) {
    if (arrayType_) raiseNamed(this, NamedError::arrayTypeAlreadySet);
    Owned<Container> value(Container::ofType(evaltype));
    // Checked before any member is set, so a type that has no container leaves the device untyped.
    if (!value) errorNumberWithStrWithStr(641, "data type: ", Container::strForType(evaltype));
    arrayType_ = evaltype;
    initValue_ = components.add(value.release()->name("Init Value"));
    if (rampable(evaltype)) {
        rampFrom_ = components.add(Container::ofType(evaltype)->name("From"));
        rampThru_ = components.add(Container::ofType(evaltype)->name("Thru"));
    }
    // The initial value is given 2 fields to agree with the starting value of "Num Coord Dims";
    // execute brings them in line again if that number changes.
    if (evaltype == EVAL_COORD) {
        numCoordDims_ = static_cast<LongInt*>(
            components.add(static_cast<LongInt*>(LongInt::new_())->longValue(2)->name("Num Coord Dims")));
        initValue_->numExplicitFields(2);
    }
    return this;
}

// A ramp can be chosen only after type, since an unset type is not rampable. Choosing the current
// fill again leaves the inputs connected.
AllocAry* AllocAry::initEnum(Fill fill) {
    if (fill != initValueFill && !rampable(arrayType_))
        raiseNamed(this, NamedError::rampOfOtherType);
    if (fill != fill_) {
        // The inputs of the other way of filling go.
        if (fill == initValueFill) {
            disconnectAndDeleteInputTagged("From");
            disconnectAndDeleteInputTagged("Thru");
        } else {
            disconnectAndDeleteInputTagged("Init Value");
        }
    }
    fill_ = fill;
    setMaxNumInputs();
    return this;
}

// The order matters on loading: numDims creates the sizes that dimSizes fills, and type creates
// the components that the later entries write to. An untyped device stops after its sizes.
void AllocAry::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, "numDims")->putLong(numDimsValue())->closeBlock();
    writer->atPutName(at, "dimSizes");
    for (const LongInt* size : dimSizes_) writer->putStr(std::to_string(const_cast<LongInt*>(size)->longValue()).c_str());
    writer->closeBlock();
    if (!arrayType_) return;
    writer->atPutName(at, "type")->putStr(Container::strForType(arrayType_))->closeBlock();
    writer->atPutName(at, "initEnum")->putStr(fillNames[fill_])->closeBlock();
    writer->atPutName(at, "initialValue")->newLine();
    initValue_->saveToLevel(writer, level + 1);
    writer->closeBlockAt(at);
    if (rampFrom_) {
        writer->atPutName(at, "from")->putValue(rampFrom_->str())->closeBlock();
        writer->atPutName(at, "thru")->putValue(rampThru_->str())->closeBlock();
    }
    if (numCoordDims_) writer->atPutName(at, "numCoordDims")->putLong(numCoordDims_->longValue())->closeBlock();
}

void AllocAry::getComponentFrom(const char* name, Stream* reader) {
    // A missing word is read as an empty string, because std::string must not be built from a null
    // pointer.
    const auto text = [reader] {
        const char* word = reader->nextArg();
        return std::string(word ? word : "");
    };
    if (std::strcmp(name, "numDims") == 0) {
        numDimsValue(reader->nextInt16());
    } else if (std::strcmp(name, "dimSizes") == 0) {
        // Takes one word for each size that exists now, so numDims has to be read first.
        for (LongInt* size : dimSizes_) size->str(text().c_str());
    } else if (std::strcmp(name, "type") == 0) {
        type(Container::typeForStr(text().c_str()));
    } else if (std::strcmp(name, "initEnum") == 0) {
        const std::string word = text();
        for (std::int16_t k = 0; k < 3; ++k)
            if (word == fillNames[k]) return static_cast<void>(initEnum(static_cast<Fill>(k)));
        raiseNamed(this, NamedError::unknownEnumWord, word);
    } else if (std::strcmp(name, "initialValue") == 0 && initValue_) {
        initValue_->getFrom(reader);
    } else if (std::strcmp(name, "from") == 0 && rampFrom_) {
        rampFrom_->str(text().c_str());
    } else if (std::strcmp(name, "thru") == 0 && rampThru_) {
        rampThru_->str(text().c_str());
    } else if (std::strcmp(name, "numCoordDims") == 0 && numCoordDims_) {
        numCoordDims_->str(text().c_str());
    } else {
        NPortDevice::getComponentFrom(name, reader);
    }
}

void AllocAry::execute() {
    if (!arrayType_) raiseNamed(this, NamedError::arrayTypeNotSet);
    OutputTerm* out = outputTagged("Array");
    if (!out) out = outputAt(1);
    if (!out) raiseNamed(this, NamedError::requiredDataOutputMissing, "'Array'");
    // The array is reused between runs while it is still the output's signal. The old pointer is
    // only compared here, not followed, so it does no harm if another container has taken its
    // place.
    if (!outArray_ || out->signal() != outArray_) {
        outArray_ = Container::ofType(arrayType_);
        out->replaceSignal(outArray_);
    }
    const std::int16_t n = numDimsValue();
    std::int32_t sizes[maxDims] = {};
    for (std::int16_t i = 0; i < n; ++i) {
        sizes[i] = dimSizes_[static_cast<std::size_t>(i)]->longValue();
        // Sizes are checked before the array is reshaped, so a bad one leaves its dimensions as
        // they were. The error gives the dimension counted from 1.
        if (sizes[i] < 1) {
            addErrorInfo("Dimension Size must be > 0");
            errorNumberWithStr(432, std::to_string(i + 1).c_str());
        }
    }
    // An array that already has the right shape is not resized. A run with sizes 10 and 20 after
    // one with the same sizes goes straight to the filling, while 10 and 30 sets the shape anew.
    bool same = outArray_->numDims() == n;
    for (std::int16_t i = 0; same && i < n; ++i) same = outArray_->dimSizeAt(static_cast<std::int16_t>(i + 1)) == sizes[i];
    if (!same) {
        // The count is set first because dimSizes receives a bare pointer that does not say how
        // many sizes to read.
        outArray_->numDims(n);
        outArray_->dimSizes(sizes);
    }
    if (numCoordDims_) {
        const std::int32_t fields = numCoordDims_->longValue();
        if (fields < 2 || fields > maxDims)
            errorNumberWithStrWithStrWithStr(401, "Num Coord Dims", "2", std::to_string(maxDims).c_str());
        // The initial value's points have the array's fields.
        for (Container* value : {outArray_, initValue_})
            if (value->numExplicitFields() != fields) value->numExplicitFields(static_cast<std::int16_t>(fields));
    }
    if (fill_ == initValueFill) {
        outArray_->initWith(initValue_);
        return;
    }
    // A ramp runs along a single dimension, so two or more are refused here, though an initial
    // value can fill them.
    if (n != 1) errorNumberWithInt(413, 1);
    const double start = rampFrom_->realValue(), stop = rampThru_->realValue();
    // The ends are read as reals even for an Int32 array; the class of the output array then picks
    // the matching ramp code.
    if (auto* reals = dynamic_cast<RealVMath*>(outArray_))
        fill_ == linRamp ? reals->rampFromTo(start, stop) : reals->logRampFromTo(start, stop);
    else if (auto* ints = dynamic_cast<LIntVMath*>(outArray_))
        fill_ == linRamp ? ints->rampFromTo(start, stop) : ints->logRampFromTo(start, stop);
}

// One to three dimensions have shapes of their own, and four or more share the general array
// shape. Without a type nothing is inferred for the output here.
NPortDevice* AllocAry::inferTypes() {
    if (arrayType_ && numOutputs() >= 1) {
        const std::int16_t n = numDimsValue();
        const std::int16_t shape = n == 1 ? SHAPE_ARRAY_1D : n == 2 ? SHAPE_ARRAY_2D : n == 3 ? SHAPE_ARRAY_3D : SHAPE_ARRAY;
        setOutputInferredTypeAtTo(1, InferredType::newTypeShape(arrayType_, shape));
    }
    return NPortDevice::inferTypes();
}

}  // namespace qel
