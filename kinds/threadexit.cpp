/*
 * Both classes ignore the thread passed in, mark themselves executed and answer a control code for
 * the caller to act on.
 */
#include "kinds/threadexit.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(ExitThread, nullptr);
QEL_DEFINE_CLASS(ExitContext, nullptr);

ControlCode ExitThread::executeWith(InterpThread*) {
    setHasExecutedFlag(true);
    return ControlCode::Exit;
}

ControlCode ExitContext::executeWith(InterpThread*) {
    setHasExecutedFlag(true);
    return ControlCode::ExitUserObject;
}

}  // namespace qel
