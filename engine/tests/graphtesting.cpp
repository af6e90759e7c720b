#include "engine/tests/graphtesting.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(GraphKind, nullptr);
QEL_DEFINE_CLASS(FakeUserFunc, nullptr);

}  // namespace qel
