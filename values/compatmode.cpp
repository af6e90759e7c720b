/*
 * Stores the session's compatibility mode without checking it, and raises the named error for
 * unknown ones.
 */
#include "values/compatmode.h"

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/runsession.h"

namespace qel {

void setCompatMode(std::int16_t mode) { runSession().compatMode = mode; }

void unknownCompatMode() { errNamed(NamedError::unknownCompatibilityMode); }

}  // namespace qel
