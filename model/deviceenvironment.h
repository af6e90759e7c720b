#pragma once

// The environment an object runs in: its context in force and that context's angle
// unit. Inline: the 3.x engine sets it for every object it runs.

#include "model/modelsession.h"
#include "model/nportdev.h"
#include "values/runsession.h"

namespace qel {

inline NPortDevice* NPortDevice::setEnvironment(RunSession& session) {
    if (!context_) return this;
    modelSession().environmentContext = context_;
    session.angleUnit = context_->trigMode();
    return this;
}

}  // namespace qel
