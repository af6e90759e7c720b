// The Program Explorer over a library of remote functions that a real service serves:
// the service manager starts the service, as a program's import has it started.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/tests/explorertesting.h"
#include "extcall/rpcfunc.h"
#include "extcall/rpclib.h"
#include "model/inputterm.h"
#include "runtime/errors.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/managerprocess.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/editview.h"

namespace qel {
const char* qelrunPath();
const char* qelsmPath();

namespace {

class RemoteExplorerTest : public ExplorerFixture {
protected:
    void SetUp() override {
        ExplorerFixture::SetUp();
        manager_.awaitListening();
    }
    void TearDown() override {
        // The program's libraries let their service go while the manager still runs.
        ExplorerFixture::TearDown();
        errClear();
    }
    // The test library, imported into the program as rl from the service.
    void importRemote() {
        auto* library = static_cast<RPCLib*>(RPCLib::new_());
        library->hostName("127.0.0.1:" + std::to_string(manager_.port()))->name("rl");
        const int code = raisedCode([&] { library->importFromFile(program("remotelib.qel").c_str()); });
        ASSERT_EQ(code, 0) << errorState.errorMessageBuffer;
        frame->rootContext()->addLibrary(library, Library::remoteFunctions);
    }

    ManagerProcess manager_{qelsmPath(), {}, qelrunPath()};
};

// The service's functions under their library, in the order of their names, in the
// tree made while the import came and in the one built whole.
TEST_F(RemoteExplorerTest, TheLibraryListsTheFunctionsItsServiceReports) {
    frame->toggleProgramExplorer();
    importRemote();
    const std::string tree = "Untitled 18\n"
                             "  Main 1\n"
                             "  Remote User Functions -\n"
                             "    rl 8\n"
                             "      Broken 7\n"
                             "      Hypot 7\n"
                             "      Slow 7\n"
                             "      Square 7\n";
    EXPECT_EQ(outline(), tree) << "told of the import";
    ASSERT_NE(itemNamed("Hypot"), nullptr);
    EXPECT_EQ(itemNamed("Hypot")->item->image, Explorer::functionPicture);
    auto* hypot = dynamic_cast<RPCFunc*>(Explorer::nodeOf(itemNamed("Hypot")->item)->object);
    ASSERT_NE(hypot, nullptr) << "the node stands for the service's function";
    frame->toggleProgramExplorer();
    frame->toggleProgramExplorer();
    EXPECT_EQ(outline(), tree) << "built whole";

    select("rl");
    EXPECT_EQ(menuLabels(), std::vector<std::string>{}) << "a remote library has no menu";
    frame->rootContext()->deleteLibraryNamed("rl");
    EXPECT_EQ(outline(), "Untitled 18\n  Main 1\n") << "the emptied folder goes with the library";
}

// A remote function's node places calls that reach the service's function, lists the
// objects calling it and shows the description the service sent.
TEST_F(RemoteExplorerTest, AFunctionsNodeGeneratesCallsListsCallersAndDescribesIt) {
    importRemote();
    frame->toggleProgramExplorer();
    select("Hypot");
    EXPECT_EQ(menuLabels(), (std::vector<std::string>{"&Generate", "Called &By", "&Description"}));

    EXPECT_EQ(generated("genFormulaCallBox"), "rl.Hypot(A, B)") << "the inputs the service named";
    EXPECT_EQ(generated("genCallBox"), "Call rl.Hypot");
    auto* call = dynamic_cast<NPortDevice*>(frame->rootContext()->deviceAt(frame->rootContext()->numDevices() - 1));
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->numInputs(), 2) << "the call found the function";
    EXPECT_STREQ(call->inputAt(2)->name(), "B");

    select("Hypot");
    msgSend(frame->explorer(), "cmCallers");
    ASSERT_NE(frame->findDlg()->findResDlg(), nullptr);
    EXPECT_STREQ(frame->findDlg()->findResDlg()->titleBar()->str(), "\"Hypot\" called by:");
    EXPECT_EQ(listed(), (std::vector<std::string>{"rl.Hypot(A, B)", "Call rl.Hypot"}));

    select("Hypot");
    EXPECT_TRUE(okBoxShownBy([this] { msgSend(frame->explorer(), "cmDescription"); },
                             [](OKBox* box) {
                                 EXPECT_STREQ(box->titleBar()->str(), "Description of \"Hypot\" (Remote Function)");
                                 StrArray* lines = box->textView()->lines();
                                 ASSERT_NE(lines, nullptr);
                                 ASSERT_EQ(lines->size(), 1);
                                 EXPECT_STREQ(lines->strAt(0), "The hypotenuse of the legs A and B.");
                             }));
}

}  // namespace
}  // namespace qel
