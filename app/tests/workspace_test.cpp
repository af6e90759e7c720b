#include "app/workspace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/pcodeengine.h"
#include "engine/tascor.h"
#include "model/modelsession.h"
#include "model/runcontrol.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/tempfolder.h"
#include "values/compatmode.h"

namespace qel {
namespace {

// The value classes decide by the mode the main window sets.
TEST(Workspace, SetsTheModeTheValuesRead) {
    Workspace* workspace = Workspace::new_();
    EXPECT_EQ(workspace->compatMode(), COMPAT_50);
    const struct {
        std::int16_t mode;
        bool is3x, is4x, is50, compiles;
    } cases[] = {{COMPAT_3X, true, false, false, false},
                 {COMPAT_4X, false, true, false, true},
                 {COMPAT_50, false, false, true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(workspace->compatMode(c.mode), workspace);
        EXPECT_EQ(currentCompatMode(), c.mode);
        EXPECT_EQ(workspace->compatMode(), c.mode);
        EXPECT_EQ(is3xCompatMode(), c.is3x) << c.mode;
        EXPECT_EQ(is4xCompatMode(), c.is4x) << c.mode;
        EXPECT_EQ(is50CompatMode(), c.is50) << c.mode;
        EXPECT_EQ(workspace->is50CompatMode(), c.is50) << c.mode;
        EXPECT_EQ(workspace->isCompilerEnabled(), c.compiles) << c.mode;
    }
    workspace->free();
    setCompatMode(0);
    int raised = 0;
    escGuard([] { (void)isCompilerEnabled(); }, [&](int code) { raised = code; });
    EXPECT_EQ(raised, 999) << "a mode no engine runs";
    errClear();
    setCompatMode(COMPAT_50);
}

// The engine a run goes through is the workspace's, chosen by the mode: the compiled
// modes share the p-code engine, a switch into or out of the 3.x mode replaces it
// with the interpretive engine and back.
TEST(Workspace, InstallsTheEngineOfItsMode) {
    Workspace* workspace = installWorkspace();
    EXPECT_EQ(installWorkspace(), workspace);
    ExecuteEngine* compiled = workspace->executeEngine();
    ASSERT_NE(compiled, nullptr);
    EXPECT_TRUE(compiled->isKindOf(PCodeEngine::classRecord()));
    EXPECT_EQ(executeEngine(), static_cast<RunEngine*>(compiled));
    workspace->compatMode(COMPAT_4X);
    EXPECT_EQ(workspace->executeEngine(), compiled) << "both compiled modes run on one engine";
    workspace->compatMode(COMPAT_3X);
    ASSERT_NE(workspace->executeEngine(), nullptr);
    EXPECT_TRUE(workspace->executeEngine()->isKindOf(Tascor::classRecord()));
    EXPECT_EQ(executeEngine(), static_cast<RunEngine*>(workspace->executeEngine()));
    workspace->compatMode(COMPAT_50);
    ASSERT_NE(workspace->executeEngine(), nullptr);
    EXPECT_EQ(executeEngine(), static_cast<RunEngine*>(workspace->executeEngine()));
    workspace->free();
    EXPECT_EQ(theWorkspace, nullptr);
    EXPECT_FALSE(hasExecuteEngine());
}

// Breakpoints switched off reach the engine in force and each engine that replaces it.
TEST(Workspace, BreakpointSwitchReachesEveryEngine) {
    Workspace* workspace = installWorkspace();
    workspace->deactivateBreakpoints();
    EXPECT_FALSE(workspace->executeEngine()->breakpointsActive());
    workspace->compatMode(COMPAT_3X);
    EXPECT_FALSE(workspace->executeEngine()->breakpointsActive());
    workspace->activateBreakpoints();
    EXPECT_TRUE(workspace->executeEngine()->breakpointsActive());
    workspace->compatMode(COMPAT_50);
    EXPECT_TRUE(workspace->executeEngine()->breakpointsActive());
    workspace->free();
}

// Settings changed in the preferences dialog are in force at once and, once saved,
// are what the next start reads.
TEST(Workspace, SavedPreferencesAreReadAtTheNextStart) {
    TempFolder config;
    ScopedEnv home{"XDG_CONFIG_HOME", config.path().c_str()};
    Workspace* workspace = installWorkspace();
    Preferences p = workspace->preferences();
    p.delGlob = false;
    p.binaryRunTime = false;
    p.alignmentSpacing = 35;
    workspace->preferences(p);
    EXPECT_FALSE(modelSession().deleteGlobalsAtPrerun);
    workspace->writeSysPreferences();
    workspace->free();
    modelSession().deleteGlobalsAtPrerun = true;

    workspace = installWorkspace();
    workspace->readSysPreferences();
    EXPECT_FALSE(workspace->preferences().delGlob);
    EXPECT_FALSE(workspace->preferences().binaryRunTime);
    EXPECT_EQ(workspace->preferences().alignmentSpacing, 35);

    // A file cut short is reported and the defaults are used, not what was read before.
    std::ofstream(preferencesFilePath()) << "(preferences\n  (alignmentSpacing 50)\n";
    ::testing::internal::CaptureStderr();
    workspace->readSysPreferences();
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("line=3"), std::string::npos) << reported;
    EXPECT_EQ(workspace->preferences().alignmentSpacing, 20);
    EXPECT_TRUE(workspace->preferences().binaryRunTime);
    workspace->free();
}

}  // namespace
}  // namespace qel
