/*
 * Both marks answer a run with a control code, and only Break flags itself as executed.
 */
#include "kinds/loopexit.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Continue, nullptr);
QEL_DEFINE_CLASS(Break, nullptr);

ControlCode Continue::executeWith(InterpThread*) { return ControlCode::Next; }

ControlCode Break::executeWith(InterpThread*) {
    setHasExecutedFlag(true);
    return ControlCode::Break;
}

}  // namespace qel
