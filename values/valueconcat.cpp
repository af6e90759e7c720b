/*
 * Checks the result, converts the operand and then joins the raw element bytes. The result may be
 * the receiver or the operand itself, which dictates the order of the steps.
 */
#include "values/valueconcat.h"

#include <cstring>

#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/container.h"

namespace qel {

void conConcatValues(Container* self, Container* operand, Container* result) {
    if (!result || result->class_() != self->class_()) raiseNamed(self, NamedError::concatTargetOfOtherClass);
    if (!result->isVector()) self->errorNumberWithInt(413, 1);
    Container* joined = operand;
    // Declared out here so that the copy lives until the last memmove.
    Owned<Container> copy;
    if (operand) {
        joined = operand->as(self->class_());
        if (!joined) self->errorNumberWithStrWithStr(464, "operand", self->typeStr());
        // The operand's elements must survive the result's growth.
        if (joined == result) {
            copy.reset(static_cast<Container*>(joined->copy()));
            joined = copy.get();
        }
    }
    self->ContMath::concatResult(joined, result);
    // Both counts are taken before the resize, which changes the receiver's own when it is the
    // result.
    const std::int32_t own = self->curNumElements();
    const std::int32_t added = joined ? joined->curNumElements() : 0;
    const auto size = static_cast<std::size_t>(self->elementSize());
    result->curNumElements(own + added);
    auto* at = static_cast<unsigned char*>(result->writableBits());
    // A receiver that is the result already has its elements in front. With 3 and 2 elements, the
    // operand's start at size * 3.
    if (result != self) std::memmove(at, self->rawBits(), size * own);
    if (joined) std::memmove(at + size * own, joined->rawBits(), size * added);
}

}  // namespace qel
