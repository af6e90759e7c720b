#include "app/workspace.h"

#include "app/ioconfigfile.h"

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

namespace {

// Runs one step of reading the configuration; an error is reported and the next goes on.
template <class Step>
void reported(Step step) {
    escGuard(step, [](int) {
        if (ClassRecord* reporter = errorState.errorReporter) reporter->reportError();
        errClear();
    });
}

}  // namespace

Workspace* Workspace::readConfigFiles(const std::optional<std::string>& ioConfigFile) {
    ioConfigFile_ = ioConfigFilePath(ioConfigFile);
    if (!ioConfigFile) reported([&] { copyDefaultIoConfig(ioConfigFile_); });
    reported([&] { preferences_ = readPreferences(preferencesFilePath()); });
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
