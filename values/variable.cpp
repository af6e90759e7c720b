/*
 * Holds a value together with a flag that says whether this slot frees it. Replacing the value and
 * freeing the slot both consult that flag, while a copy shares the value and leaves any freeing to
 * the slot it came from.
 */
#include "values/variable.h"

#include "runtime/classrecord.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(Variable, "@C",
                 QEL_METHOD("container", static_cast<Container* (Variable::*)() const>(&Variable::container)),
                 QEL_METHOD("container:", static_cast<Variable* (Variable::*)(Container*)>(&Variable::container)),
                 QEL_METHOD("ownContainer", static_cast<std::uint8_t (Variable::*)() const>(&Variable::ownContainer)),
                 QEL_METHOD("ownContainer:", static_cast<Variable* (Variable::*)(std::uint8_t)>(&Variable::ownContainer)));

Variable* Variable::container(Container* value) {
    // The flag in force now decides the fate of the old value and then applies unchanged to the
    // new one, so a change of ownership needs ownContainer: as well.
    if (container_ && ownContainer_ && container_ != value) container_->free();
    container_ = value;
    return this;
}

Variable* Variable::ownContainer(std::uint8_t flag) {
    ownContainer_ = flag;
    return this;
}

Object* Variable::copy() const {
    auto* twin = static_cast<Variable*>(super::copy());
    twin->ownContainer_ = 0;  // one owner: freeing both must not free the value twice
    return twin;
}

Object* Variable::free() {
    if (container_ && ownContainer_) container_->free();
    container_ = nullptr;
    return super::free();
}

}  // namespace qel
