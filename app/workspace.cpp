#include "app/workspace.h"

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {

QEL_DEFINE_CLASS(Workspace, nullptr);

Workspace* theWorkspace = nullptr;

Workspace* Workspace::compatMode(std::int16_t mode) {
    setCompatMode(mode);
    return this;
}

Workspace* Workspace::readConfigFiles() {
    escGuard([&] { preferences_ = readPreferences(preferencesFilePath()); },
             [](int) {
                 if (ClassRecord* reporter = errorState.errorReporter) reporter->reportError();
                 errClear();
             });
    return this;
}

Workspace* Workspace::configInitialExecuteEngine() {
    return compatMode(preferences_.execMode);
}

Workspace* Workspace::deactivateBreakpoints() {
    breakpointsActive_ = false;
    return this;
}

}  // namespace qel
