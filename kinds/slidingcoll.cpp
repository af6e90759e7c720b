/*
 * Gathers single values into a one-dimensional window and copies that window to the output when
 * enough new ones have come. collect fills the places from the front and, once they are full,
 * shifts the window for each further value; output sends a copy and resets the count of new values
 * that execute and executeWith compare with the trigger size. The two sizes are objects with this
 * one as their dependent, so a change notice from either ends in updateBecauseChangedAt, which
 * checks the size and may clear the window. The window is made from the first value collected, and
 * later values are converted to its class.
 */
#include "kinds/slidingcoll.h"

#include <algorithm>
#include <cstring>

#include "model/controlcode.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/inferredtype.h"
#include "values/longint.h"
#include "values/record.h"

namespace qel {

QEL_DEFINE_CLASS(RVecColl, "@@i@ii");

namespace {

constexpr const char* sizeName = "Array Size";
constexpr const char* triggerName = "Trigger Every";

// The owner is added as a dependent so that it hears of size changes. The starting 0 means not
// set: collect takes it as one place, and as a trigger size it makes each collected value due for
// output.
LongInt* newSize(const char* name, RVecColl* owner) {
    auto* size = static_cast<LongInt*>(LongInt::new_());
    size->longValue(0);
    size->name(name);
    size->addDependent(owner);
    return size;
}

}  // namespace

Object* RVecColl::initialize() {
    Clearable::initialize();
    maxNumInputs(3);
    maxNumOutputs(1);
    windowSize_ = newSize(sizeName, this);
    triggerCount_ = newSize(triggerName, this);
    return this;
}

// The owned objects go before the base class's free, and the pointers are set to null so that none
// is freed twice.
Object* RVecColl::free() {
    for (Container** owned : {reinterpret_cast<Container**>(&windowSize_), reinterpret_cast<Container**>(&triggerCount_),
                              &window_}) {
        if (*owned) (*owned)->free();
        *owned = nullptr;
    }
    return Clearable::free();
}

PropertyList* RVecColl::createPropertyList() {
    Owned<PropertyList> list(Clearable::createPropertyList());
    TypedProps<RVecColl>(list.get())
        .add<propInteger, &RVecColl::vecSizeVal, &RVecColl::vecSizeVal>("vecSize", sizeName)
        .add<propInteger, &RVecColl::triggerSizeVal, &RVecColl::triggerSizeVal>("triggerSize", triggerName);
    return list.release();
}

Object* RVecColl::awake() {
    Clearable::awake();
    // Files of older editions tag the size inputs by the older names.
    for (const auto& [old, now] : {std::pair{"Vec size", sizeName}, std::pair{"Trig aft", triggerName}})
        if (InputTerm* pin = inputTagged(old)) pin->tag(now);
    return this;
}

std::int32_t RVecColl::vecSizeVal() const { return windowSize_->longValue(); }
std::int32_t RVecColl::triggerSizeVal() const { return triggerCount_->longValue(); }

RVecColl* RVecColl::vecSizeVal(std::int32_t n) {
    windowSize_->longValue(n);
    // Storing alone checks nothing; this notice is what takes the new size through
    // updateBecauseChangedAt.
    windowSize_->changed();
    return this;
}

RVecColl* RVecColl::triggerSizeVal(std::int32_t n) {
    triggerCount_->longValue(n);
    triggerCount_->changed();
    return this;
}

Container* RVecColl::componentNamed(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, sizeName) == 0 || std::strcmp(name, "Vec size") == 0) return windowSize_;
    if (std::strcmp(name, triggerName) == 0 || std::strcmp(name, "Trig aft") == 0) return triggerCount_;
    return nullptr;
}

// A size that already has an input is left out, so it is not offered a second time.
StrArray* RVecColl::dataInputNames() const {
    Owned<StrArray> names(StrArray::new_());
    for (const char* name : {sizeName, triggerName})
        if (!inputNamed(name)) names->addStr(name);
    return names.release();
}

void RVecColl::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender != windowSize_ && sender != triggerCount_) return Clearable::updateBecauseChangedAt(sender, change, index);
    auto* size = static_cast<LongInt*>(sender);
    const std::int32_t value = size->longValue();
    if (value <= 0) {
        // The default is stored and the window cleared before the error is reported: a size of 0
        // or -3 becomes 10.
        size->longValue(defaultSize);
        clear();
        errorNumberWithStrWithStr(402, size->name(), "> 0");
    }
    if (sender == windowSize_) {
        // The window itself tells its present size, so setting the same size again keeps the
        // collected values. The trigger size leaves no trace there and is compared with the last
        // one seen.
        if (window_ && window_->curNumElements() != value) clear();
    } else if (value != lastTriggerCount_) {
        clear();
        lastTriggerCount_ = value;
    }
}

void RVecColl::clear() {
    filled_ = sinceOutput_ = 0;
    // The output's signal is zeroed in place and stays on the terminal, whereas the window is
    // dropped. The next collect then builds a new one, possibly of another class.
    if (OutputTerm* out = numOutputs() >= 1 ? outputAt(1) : nullptr; out && out->signal()) out->signal()->zeroDataBlock();
    if (window_) window_->free();
    window_ = nullptr;
}

void RVecColl::collect() {
    InputTerm* data = inputTagged("Data");
    if (!data) raiseNamed(this, NamedError::requiredDataInputMissing, "'Data'");
    Container* in = data->signal();
    if (!in) return;
    // Enum values are collected as text; inferTypes announces the same.
    if (in->isEnum()) in = in->as(CString::classRecord());
    // A size never set counts as one place.
    const std::int32_t n = std::max(vecSizeVal(), 1);
    if (!window_) {
        // Copying the first value gives the window its class; it is then reshaped to n places and
        // zeroed, so the value itself enters only below, like the later ones.
        Owned<Container> made(static_cast<Container*>(in->copy()));
        made->numDims(1);
        made->curNumElements(n);
        made->zeroDataBlock();
        window_ = made.release();
    }
    if (window_->curNumElements() != n) {
        // A size that came on an input without the change notice: start afresh.
        window_->curNumElements(n);
        window_->zeroDataBlock();
        filled_ = 0;
    }
    Container* conv = in->as(window_->class_());
    if (!conv) errorNumberWithStrWithStrWithStr(464, in->typeStr(), window_->typeStr(), "");
    // Being of the same class is not enough for records; their schemas must agree as well.
    if (window_->isRecord() && !static_cast<Record*>(conv)->schemaConformsToDegree(window_, 3))
        errorNumberWithStr(416, "and Record fields");
    std::int32_t place = filled_;
    // With n = 3 the first values go to places 0, 1 and 2. The fourth finds filled_ at 3, so the
    // window shifts down by one, the oldest value drops out and the new one goes to place 2.
    if (filled_ == n) {
        window_->shift(-1);
        place = n - 1;
    }
    window_->scalarValueAtOffset(conv->scalarValue(), place);
    filled_ = std::min(filled_ + 1, n);
    ++sinceOutput_;
}

void RVecColl::output() {
    OutputTerm* out = outputTagged("Array");
    if (!out) raiseNamed(this, NamedError::requiredDataOutputMissing, "'Array'");
    if (!window_) {
        out->replaceSignal(nullptr);
    } else {
        if (window_->isRecord() && triggerSizeVal() < vecSizeVal()) static_cast<Record*>(window_)->zeroDataBlockToEnd();
        // A signal of the same class is overwritten rather than replaced. In either case the
        // output gets a copy, because the window goes on changing with later values.
        if (out->signal() && out->signal()->class_() == window_->class_())
            out->signal()->copyFrom(window_);
        else
            out->replaceSignal(static_cast<Container*>(window_->copy()));
    }
    // Besides starting the next count, the zero tells queryOutputPinsState that the output fired.
    sinceOutput_ = 0;
}

void RVecColl::execute() {
    collect();
    // With a trigger size of 3, output follows the third value, the sixth and so on.
    if (sinceOutput_ >= triggerSizeVal()) output();
}

void RVecColl::queryOutputPinsState(std::uint8_t* fired) const {
    // Terminals count from 1 and the fired array from 0.
    for (std::int16_t k = 1; k <= numOutputs(); ++k) fired[k - 1] = sinceOutput_ == 0 ? 1 : 0;
}

ControlCode RVecColl::executeWith(InterpThread* thread) {
    this->thread(thread);
    activate();
    // When triggered() holds, nothing is collected and the window goes out as it stands, whatever
    // the count.
    if (!triggered()) collect();
    if (!triggered() && sinceOutput_ < triggerSizeVal()) {
        // No window is due, so the activation is closed here without propagating.
        deactivate();
        return ControlCode::NotReady;
    }
    output();
    propagate(thread);
    return ControlCode::Done;
}

NPortDevice* RVecColl::inferTypes() {
    if (clearAtPrerun() && numOutputs() >= 1) {
        std::int16_t type = EVAL_ANY, shape = SHAPE_ANY;
        if (InputTerm* data = inputTagged("Data"))
            if (InferredTypeRef in{data->inferredType()}) in->queryUnionShape(type, shape);
        if (type == EVAL_ENUM) type = EVAL_TEXT;
        setOutputInferredTypeAtTo(1, InferredType::newTypeShape(type, SHAPE_ARRAY_1D));
    }
    return NPortDevice::inferTypes();
}

}  // namespace qel
