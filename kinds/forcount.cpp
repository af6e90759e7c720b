/*
 * Keeps the loop count in a LongInt held among the object's components as "Count" and offers it as
 * an integer property. The loop bounds in the class read the same component, so a count of 3 runs
 * from 0 through 2.
 */
#include "kinds/forcount.h"

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(ForCount, "@");

Object* ForCount::initialize() {
    LoopObject::initialize();
    maxNumInputs(1);
    maxNumOutputs(1);
    // Both countValue methods go through count_, so it must exist before the property is used.
    count_ = static_cast<LongInt*>(components.add(static_cast<LongInt*>(LongInt::new_())->longValue(0)->name("Count")));
    return this;
}

PropertyList* ForCount::createPropertyList() {
    Owned<PropertyList> list(LoopObject::createPropertyList());
    TypedProps<ForCount>(list.get())
        .add<propInteger, &ForCount::countValue, &ForCount::countValue>("count", "Count");
    return list.release();
}

std::int32_t ForCount::countValue() const { return count_->longValue(); }

ForCount* ForCount::countValue(std::int32_t count) {
    count_->longValue(count);
    return this;
}

}  // namespace qel
