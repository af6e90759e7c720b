#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "app/programload.h"
#include "app/workspace.h"
#include "kinds/kindclasses.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

class ProgramLoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!IPFiler::classesBound()) IPFiler::bindClasses(kindClassNamed);
        workspace_.reset(Workspace::new_());
        workspace_->compatMode(COMPAT_50);
        workspace_->configInitialExecuteEngine();
    }
    void TearDown() override {
        modelSession().reset();
        setCompatMode(COMPAT_50);
    }
    std::string write(const std::string& text) {
        const std::string path = folder_.path() + "/prog.qel";
        std::ofstream(path) << text;
        return path;
    }
    TempFolder folder_;
    Owned<Workspace> workspace_;
};

// The file's mode, or the one an option forces, becomes the workspace's.
TEST_F(ProgramLoad, TheProgramChoosesTheMode) {
    const struct {
        const char* text;
        bool force4x;
        std::int16_t mode;
    } cases[] = {
        {"(execMode fast)(device 0 ROOTCONTEXT)", false, COMPAT_4X},
        {"(execMode compat)(device 0 ROOTCONTEXT)", false, COMPAT_3X},
        {"(device 0 ROOTCONTEXT)", false, COMPAT_3X},
        {"(execMode ole)(device 0 ROOTCONTEXT)", true, COMPAT_4X},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        workspace_->compatMode(COMPAT_50);
        modelSession().force4x = c.force4x;
        Owned<RootContext> program(loadProgramFile(workspace_.get(), write(c.text)));
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(workspace_->compatMode(), c.mode);
    }
}

// A name without its extension finds the file with it; one under the install folder is
// expanded.
TEST_F(ProgramLoad, NamesTheLoadFinds) {
    write("(execMode fast)(device 0 ROOTCONTEXT)");
    Owned<RootContext> bare(loadProgramFile(workspace_.get(), folder_.path() + "/prog"));
    EXPECT_NE(bare, nullptr);
    char* const before = installDir;
    std::string folder = folder_.path();
    installDir = folder.data();
    Owned<RootContext> installed;
    const int code = raisedCode([&] { installed.reset(loadProgramFile(workspace_.get(), "~installDir/prog.qel")); });
    installDir = before;
    EXPECT_EQ(code, 0);
    EXPECT_NE(installed, nullptr);
}

// A failed load raises its error and leaves the mode and the engine the workspace had,
// even when the reader had switched the mode from the header.
TEST_F(ProgramLoad, AFailedLoadKeepsTheMode) {
    const std::string missing = folder_.path() + "/missing.qel";
    // Neither a pipe nor a device is waited on or read without end; a file past the size a
    // program may have is refused before it is read.
    const std::string pipe = folder_.path() + "/pipe.qel", huge = folder_.path() + "/huge.qel";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::ofstream(huge) << "(execMode ole)";
    ASSERT_EQ(::truncate(huge.c_str(), 300 << 20), 0);
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {missing, 700},
        {folder_.path(), 714},
        {write("(execMode compat)(notAProgram)"), 729},
        {pipe, 731},
        {"/dev/zero", 731},
        {huge, 731},
    };
    ExecuteEngine* const engine = workspace_->executeEngine();
    ASSERT_NE(engine, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(raisedCode([&] { loadProgramFile(workspace_.get(), c.path); }), c.code);
        errClear();
        EXPECT_EQ(workspace_->compatMode(), COMPAT_50);
        EXPECT_EQ(workspace_->executeEngine(), engine);
    }
}

}  // namespace
}  // namespace qel
