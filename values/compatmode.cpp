#include "values/compatmode.h"

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/runsession.h"

namespace qel {

std::int16_t currentCompatMode() { return runSession().compatMode; }

void setCompatMode(std::int16_t mode) { runSession().compatMode = mode; }

bool isCompilerEnabled() {
    const std::int16_t mode = runSession().compatMode;
    if (mode == COMPAT_3X) return false;
    if (mode == COMPAT_4X || mode == COMPAT_50) return true;
    errNamed(NamedError::unknownCompatibilityMode);
}

}  // namespace qel
