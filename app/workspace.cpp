#include "app/workspace.h"

#include <filesystem>
#include <system_error>

#include "app/ioconfigfile.h"
#include "app/web/webmanager.h"
#include "editor/genfield.h"
#include "engine/enginesession.h"
#include "engine/pcodeengine.h"
#include "engine/tascor.h"
#include "model/modelsession.h"
#include "model/runcontrol.h"
#include "platform/configfolder.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"
#include "toolkit/polyline.h"
#include "toolkit/printsettings.h"

namespace qel {

QEL_DEFINE_CLASS(Workspace, nullptr);

Workspace* theWorkspace = nullptr;

namespace {

// The one place that chooses an engine for a mode.
ExecuteEngine* newEngineFor(bool compiles) {
    if (compiles) return PCodeEngine::new_();
    return Tascor::new_();
}

// Runs one step of reading the configuration; an error is reported and the next goes on.
// Answers whether the step went through.
template <class Step>
bool reported(Step step) {
    bool failed = false;
    escGuard(step, [&](int) {
        if (ClassRecord* reporter = errorState.errorReporter) reporter->reportError();
        errClear();
        failed = true;
    });
    return !failed;
}

}  // namespace

Object* Workspace::free() {
    if (engine_) {
        installExecuteEngine(nullptr);
        engine_->free();
        engine_ = nullptr;
    }
    if (theWorkspace == this) {
        webStopServer();
        releaseIoConfig();
        theWorkspace = nullptr;
    }
    return DepObject::free();
}

Workspace* Workspace::compatMode(std::int16_t mode) {
    setCompatMode(mode);
    if (engineChosen_ && engineCompiles_ != qel::isCompilerEnabled()) replaceEngine();
    return this;
}

Workspace* Workspace::configInitialExecuteEngine() {
    replaceEngine();
    return this;
}

Workspace* Workspace::readConfigFiles(const std::optional<std::string>& ioConfigFile) {
    ioConfigFile_ = ioConfigFilePath(ioConfigFile);
    if (!ioConfigFile) reported([&] { copyDefaultIoConfig(ioConfigFile_); });
    ioConfigRead_ = reported([&] { readIoConfig(ioConfigFile_, ioConfigFile.has_value()); });
    return readSysPreferences();
}

Workspace* Workspace::readSysPreferences() {
    // A damaged file has been reported: the defaults stand in for all of it.
    if (!reported([&] { preferences_ = readPreferences(preferencesFilePath()); })) preferences_ = Preferences{};
    engineSession().debuggingEnabledForCompiler = preferences_.debuggingEnabled;
    if (preferences_.printerMagnification) printSettings().printExpansion = *preferences_.printerMagnification;
    if (preferences_.showDataFlow) PolyLine::torpedoRate(*preferences_.showDataFlow);
    if (preferences_.httpServer) reported([&] { WebManager::readBlockText(*preferences_.httpServer); });
    if (DispDriver* driver = currentDispDriver) {
        reported([&] { applyDisplayTables(preferences_, driver->colorTable(), driver->fontTable()); });
        reported([&] { applyNumberFormats(preferences_, GenField::defaultFormatter()); });
    }
    return this;
}

Workspace* Workspace::preferences(const Preferences& p) {
    preferences_ = p;
    engineSession().debuggingEnabledForCompiler = preferences_.debuggingEnabled;
    modelSession().deleteGlobalsAtPrerun = preferences_.delGlob;
    if (preferences_.printerMagnification) printSettings().printExpansion = *preferences_.printerMagnification;
    if (preferences_.showDataFlow) PolyLine::torpedoRate(*preferences_.showDataFlow);
    return this;
}

// The configuration folder is made on the first save; a folder that cannot be made
// shows as the file's error.
Workspace* Workspace::writeSysPreferences() {
    std::error_code ignored;
    std::filesystem::create_directories(configFolder(), ignored);
    preferences_.httpServer = WebManager::blockText();
    // With a screen the preferences dialog edits the tables and the global format live.
    if (DispDriver* driver = currentDispDriver)
        takeDisplaySettings(preferences_, driver->colorTable(), driver->fontTable(), GenField::defaultFormatter());
    writePreferences(preferencesFilePath(), preferences_);
    return this;
}

// Keeps the engine already installed when it runs the preferred mode too.
Workspace* Workspace::configPreferredExecuteEngine() {
    compatMode(preferences_.execMode);
    if (!engineChosen_) replaceEngine();
    return this;
}

void Workspace::replaceEngine() {
    installExecuteEngine(nullptr);
    if (engine_) engine_->free();
    engineChosen_ = true;
    engineCompiles_ = qel::isCompilerEnabled();
    engine_ = newEngineFor(engineCompiles_);
    if (!breakpointsActive_) engine_->deactivateBreakpoints();
    engine_->showExecFlow(execFlowEnabled());
    installExecuteEngine(engine_);
}

Workspace* installWorkspace() {
    if (!theWorkspace) {
        theWorkspace = static_cast<Workspace*>(Workspace::new_());
        WebManager::setInitialValues();
    }
    if (!theWorkspace->engineChosen()) theWorkspace->configInitialExecuteEngine();
    return theWorkspace;
}

}  // namespace qel
