#include "engine/tests/loopkinds.h"

#include "runtime/classrecord.h"

namespace qel::loopkinds {

QEL_DEFINE_CLASS(ForCount, nullptr);
QEL_DEFINE_CLASS(FromThru, nullptr);
QEL_DEFINE_CLASS(LogSequence, nullptr);
QEL_DEFINE_CLASS(Repeat, nullptr);
QEL_DEFINE_CLASS(OnCycle, nullptr);
QEL_DEFINE_CLASS(CountDown, nullptr);

}  // namespace qel::loopkinds
