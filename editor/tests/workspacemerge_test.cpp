#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "editor/contextcarrier.h"
#include "editor/tests/workspacetesting.h"
#include "model/context.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/scinstall.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class WorkspaceMergeTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        frame->getProgramFrom(copyOfProgram("drawnprogram.qel", "station.qel").c_str());
    }
    // Merges the file, putting its objects down with a click in the work area.
    void mergePlacing(const std::string& path) {
        pump.steps.push_back([&] { click(area()->origin() + PackedPoint(20, 20)); });
        frame->getDevicesFrom(path.c_str());
        pump.steps.clear();
    }
    int objects() const { return frame->rootContext()->numDevices(); }
};

// The file's objects join the program where the user puts them; the program keeps its
// name and the file is offered for merging again.
TEST_F(WorkspaceMergeTest, AFilesObjectsArePlacedBesideTheProgramsOwn) {
    const int before = objects();
    ASSERT_GT(before, 0);
    const std::string part = copyOfProgram("drawnprogram.qel", "part.qel");
    mergePlacing(part);
    EXPECT_EQ(objects(), 2 * before);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    EXPECT_STREQ(frame->rootCarrier()->currentFileName(), (folder.path() + "/station.qel").c_str());
    ASSERT_GE(frame->mruFileList()->size(), 2);
    EXPECT_STREQ(frame->mruFileList()->strAt(frame->mruFileList()->size() - 1), ("M" + part).c_str());
}

// A file that cannot be merged raises its error and changes nothing, not even the
// recent files.
TEST_F(WorkspaceMergeTest, AFileThatCannotBeMergedChangesNothing) {
    const std::string notAProgram = folder.path() + "/notes.txt";
    std::ofstream(notAProgram) << "not a program\n";
    const std::string noObjects = folder.path() + "/empty.qel";
    std::ofstream(noObjects) << "(saveFormat \"2.3\")\n(device 0 ROOTCONTEXT)\n";
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {folder.path() + "/missing.qel", 700},
        {notAProgram, 729},
        {noObjects, 729},
    };
    const int before = objects();
    const int recent = frame->mruFileList()->size();
    for (const auto& c : cases) {
        const Raised r = raised([&] { frame->getDevicesFrom(c.path.c_str()); });
        EXPECT_EQ(r.code, c.code) << c.path;
        EXPECT_EQ(objects(), before) << c.path;
        EXPECT_EQ(frame->mruFileList()->size(), recent) << c.path;
        errClear();
    }
}

// Merge is offered only while nothing runs, on a program that is not secured, in the
// development edition, with the Main window showing its work area.
TEST_F(WorkspaceMergeTest, MergeIsOfferedOnlyOnAnEditableWorkArea) {
    EXPECT_TRUE(frame->mergeAllowed());
    running = true;
    EXPECT_FALSE(frame->mergeAllowed());
    running = false;
    runOnly = true;
    EXPECT_FALSE(frame->mergeAllowed());
    runOnly = false;
    frame->rootCarrier()->createPanel();
    frame->rootCarrier()->clientType(clientTypePanel);
    EXPECT_FALSE(frame->mergeAllowed());
    frame->rootCarrier()->clientType(clientTypeDetail);
    frame->rootContext()->isSecured(true);
    EXPECT_FALSE(frame->mergeAllowed());
    frame->rootContext()->isSecured(false);
    EXPECT_TRUE(frame->mergeAllowed());
}

// Merge Library brings a file's user functions; a secured file's are refused (733) and
// a name already taken is refused (621), each leaving the program's functions as they were.
TEST_F(WorkspaceMergeTest, MergeLibraryTakesTheFilesUserFunctions) {
    const std::string library = copyOfProgram("calls.qel");
    ASSERT_EQ(frame->rootContext()->localFunctionNamed("Half"), nullptr);
    Raised merged;
    acceptFileDialog([&] { merged = raised([&] { EXPECT_TRUE(frame->mergeLibrary()); }); }, library);
    ASSERT_EQ(merged.code, 0) << merged.message;
    EXPECT_NE(frame->rootContext()->localFunctionNamed("Half"), nullptr);
    const int functions = frame->rootContext()->numLocalFunctions();

    int code = 0;
    acceptFileDialog([&] { code = raised([&] { frame->mergeLibrary(); }).code; }, library);
    EXPECT_EQ(code, 621);
    // The event loop would have shown the error, letting go of its source.
    errClear();
    Context::clearErrorSource();
    EXPECT_EQ(frame->rootContext()->numLocalFunctions(), functions);

    const std::string secured = folder.path() + "/calls.qxe";
    frame->rootCarrier()->clearModified();
    const Raised opened = raised([&] { frame->getProgramFrom(library.c_str()); });
    ASSERT_EQ(opened.code, 0) << opened.message;
    frame->saveToFile(secured.c_str(), true);
    frame->getProgramFrom(copyOfProgram("drawnprogram.qel", "station.qel").c_str());
    acceptFileDialog([&] { code = raised([&] { frame->mergeLibrary(); }).code; }, secured);
    EXPECT_EQ(code, 733);
    errClear();
    Context::clearErrorSource();
    EXPECT_EQ(frame->rootContext()->localFunctionNamed("Half"), nullptr);
}

}  // namespace
}  // namespace qel
