// A program's remote library against a real service manager and the service it starts:
// the service hears of each run, and the Import object's time-out and debug flag reach
// the functions of the library it loaded.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "extcall/netman.h"
#include "extcall/rpcfunc.h"
#include "extcall/rpclib.h"
#include "kinds/importlib.h"
#include "launch/tests/remotelibrary.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/managerprocess.h"
#include "runtime/testsupport/raised.h"
#include "values/real.h"

namespace qel {
const char* qelrunPath();
const char* qelsmPath();
const char* launchDataPath();

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class RemoteRuns : public ::testing::Test {
protected:
    void SetUp() override {
        manager_.awaitListening();
        program_.reset(static_cast<RootContext*>(RootContext::new_()));
        import_ = static_cast<Import*>(Import::new_());
        program_->addDevice(import_);
    }
    void TearDown() override {
        program_.reset();
        errClear();
    }

    // Loads the remote library of the file under the name, as a run of the Import would.
    RPCLib* load(const std::string& file, const char* name) {
        import_->libType(Import::remoteFunction);
        import_->libraryNameStr(name)->hostNameStr(host_.c_str())->remoteFileNameStr(file.c_str());
        EXPECT_EQ(raisedCode([&] { import_->loadLib(); }), 0) << errorState.errorMessageBuffer;
        return dynamic_cast<RPCLib*>(program_->getLibraryNamed(name));
    }
    // Calls the function of the library with one Real: the error raised, 0 for none.
    int call(RPCLib* library, const char* function, double x) {
        auto* f = static_cast<RPCFunc*>(library->callableNamed(function));
        Container* args[] = {static_cast<Real*>(Real::new_())->realValue(x)};
        return raisedCode([&] { f->executeWithArgs(args, 1); });
    }
    static double result(RPCLib* library, const char* function) {
        Container* out = static_cast<RPCFunc*>(library->callableNamed(function))->outputSignalAt(1);
        return out ? out->realValue() : -1;
    }

    ManagerProcess manager_{qelsmPath(), {}, qelrunPath()};
    const std::string host_ = "127.0.0.1:" + std::to_string(manager_.port());
    Owned<RootContext> program_;
    Import* import_ = nullptr;
};

// The function counts its calls; a new run of the calling program starts it afresh
// at the service, and the end of a run leaves it as it was.
TEST_F(RemoteRuns, EachRunOfTheProgramStartsTheRemoteFunctionsAfresh) {
    RPCLib* library = load(std::string(launchDataPath()) + "/remotecount.qel", "cnt");
    ASSERT_NE(library, nullptr);
    const auto calls = [&] {
        EXPECT_EQ(call(library, "Calls", 1), 0) << errorState.errorMessageBuffer;
        return result(library, "Calls");
    };
    EXPECT_EQ(calls(), 1);
    EXPECT_EQ(calls(), 2);
    program_->userFunctionsInitPrerun();
    EXPECT_EQ(calls(), 1);
    program_->postRun(false);
    EXPECT_EQ(calls(), 2);
}

TEST_F(RemoteRuns, TheImportsDebugFlagReachesTheFunctionsLoadedAndToBeLoaded) {
    import_->debugMode(true);
    RPCLib* library = load(remoteLibrary, "rl");
    ASSERT_NE(library, nullptr);
    // The service has no debugger to run the call under: it refuses the call.
    EXPECT_EQ(call(library, "Square", 3), 865);
    EXPECT_THAT(errorInfoLines(), Contains(HasSubstr("Error: 997")));
    errClear();

    import_->debugMode(false);
    ASSERT_EQ(call(library, "Square", 3), 0) << errorState.errorMessageBuffer;
    EXPECT_EQ(result(library, "Square"), 9);
}

TEST_F(RemoteRuns, TheImportsTimeoutBoundsTheCallsOfTheLoadedLibrary) {
    RPCLib* library = load(remoteLibrary, "rl");
    ASSERT_NE(library, nullptr);
    // A time-out of 0 or less is the default one.
    import_->setTimeout(0);
    EXPECT_EQ(import_->timeoutVal(), 60);
    EXPECT_EQ(static_cast<RPCFunc*>(library->callableNamed("Slow"))->timeout(), 60);

    import_->setTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call(library, "Slow", 1), 862);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace qel
