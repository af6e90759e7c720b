#include "editor/tests/workspacetesting.h"

namespace qel {

QEL_DEFINE_CLASS(AnsweringDriver, nullptr);

}  // namespace qel
