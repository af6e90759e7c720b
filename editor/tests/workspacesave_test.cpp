#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/tests/workspacetesting.h"
#include "model/rootcontext.h"
#include "editor/devcarrier.h"
#include "runtime/compressedstreamfile.h"
#include "runtime/scinstall.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/raised.h"
#include "runtime/editmodel.h"
#include "toolkit/editview.h"
#include "toolkit/okbox.h"

namespace qel {
namespace {

TEST(SecuredNames, TheExtensionGivesWayToQxe) {
    struct Case {
        const char* program;
        const char* secured;
    } cases[] = {
        {"/work/scan.qel", "/work/scan.qxe"},
        {"/work/scan", "/work/scan.qxe"},
        {"scan.v2.qel", "scan.v2.qxe"},
        // The last "." counts even in a folder's name.
        {"/work/run.d/scan", "/work/run.qxe"},
        {".scan", ".scan.qxe"},
        {"../scan", "../scan.qxe"},
        {"scan.", "scan.qxe"},
    };
    for (const Case& c : cases) EXPECT_EQ(WorkspaceFrame::securedNameFor(c.program), c.secured) << c.program;
}

class WorkspaceSaveTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        std::filesystem::copy_file(program("drawnprogram.qel"), path);
        frame->getProgramFrom(path.c_str());
        // A program is secured with the panel it will open in.
        frame->rootCarrier()->createPanel();
    }
    const std::string path = folder.path() + "/station.qel";
};

// The copy is proposed beside the program, reads back locked and opens in its panel;
// the program keeps its name, its modified flag and its recent-file entry.
TEST_F(WorkspaceSaveTest, SecuredCopyLeavesTheProgramAsItWas) {
    frame->rootCarrier()->deletePanel();
    EXPECT_FALSE(frame->saveSecuredAllowed());
    EXPECT_FALSE(frame->fileSecure());
    frame->rootCarrier()->createPanel();
    EXPECT_TRUE(frame->saveSecuredAllowed());
    frame->rootCarrier()->setModified();
    const std::string secured = folder.path() + "/station.qxe";
    EXPECT_EQ(acceptFileDialog([&] { frame->fileSecure(); }), secured);
    ASSERT_TRUE(std::filesystem::exists(secured));
    EXPECT_STREQ(frame->rootCarrier()->currentFileName(), path.c_str());
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    EXPECT_EQ(answering->shownTitle, std::string(productTitle) + " - station.qel");
    EXPECT_FALSE(frame->rootContext()->isSecured());
    EXPECT_EQ(frame->mruFileList()->size(), 1);
    const std::string text = fileText(secured);
    EXPECT_NE(text.find("locked"), std::string::npos) << text;
    EXPECT_EQ(text.find("(detail"), std::string::npos) << text;
    EXPECT_EQ(text.find("workspaceStackingOrder"), std::string::npos) << text;

    // Opened, it is run-only: nothing saves it, nothing is placed on it.
    frame->rootCarrier()->clearModified();
    frame->getProgramFrom(secured.c_str());
    EXPECT_TRUE(frame->rootContext()->isSecured());
    EXPECT_EQ(frame->rootCarrier()->clientType(), clientTypePanel);
    // Its window shows the panel, read from the file's only view text.
    ASSERT_NE(frame->rootCarrier()->panelViewIfExists(), nullptr);
    EXPECT_EQ(frame->rootCarrier()->panelViewIfExists()->superView(), frame->rootCarrier());
    EXPECT_FALSE(frame->saveAllowed());
    EXPECT_FALSE(frame->fileSave());
    EXPECT_FALSE(frame->saveSecuredAllowed());
    EXPECT_FALSE(frame->isLoadable());
    EXPECT_FALSE(frame->breakpointsAllowed());
    EXPECT_FALSE(frame->notRunningAndIOAvailable());
    EXPECT_FALSE(frame->notRunningAndCertainIOAvailable());
    EXPECT_TRUE(frame->runEnabled());
    // A secured program is replaced without the save question.
    frame->rootCarrier()->setModified();
    frame->fileNew();
    EXPECT_TRUE(answering->asked.empty());
}

// With the preference set, the copy is compressed; saving over a copy keeps the old one.
TEST_F(WorkspaceSaveTest, SecuredCopyIsCompressedAndKeepsABackup) {
    app.compressSecured = true;
    const std::string secured = folder.path() + "/station.qxe";
    acceptFileDialog([&] { frame->fileSecure(); });
    const std::string first = fileText(secured);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(first[0]), CompressedStreamFile::magic[0]);
    EXPECT_EQ(static_cast<unsigned char>(first[1]), CompressedStreamFile::magic[1]);
    acceptFileDialog([&] { frame->fileSecure(); });
    EXPECT_EQ(fileText(secured + ".bak"), first);
    // Cancelled: nothing is written.
    std::filesystem::remove(secured);
    answerDialog([] {}, [&] { frame->fileSecure(); });
    EXPECT_FALSE(std::filesystem::exists(secured));
}

// Before a save over a file, the file is kept as a backup; a name the save cannot write,
// as a folder's, is refused with the name and nothing is copied.
TEST_F(WorkspaceSaveTest, OnlyAFileTheSaveCanWriteIsBackedUp) {
    const struct Case {
        const char* what;
        const char* name;
        bool folderThere;
        int code;
        bool backup;
    } cases[] = {
        {"a file", "kept.qel", false, 0, true},
        {"a folder of the name", "taken.qel", true, 704, false},
        {"nothing there", "new.qel", false, 0, false},
    };
    for (const Case& c : cases) {
        const std::string target = folder.path() + "/" + c.name;
        if (c.folderThere)
            std::filesystem::create_directory(target);
        else if (c.backup)
            std::ofstream(target) << "older";
        const Raised r = raised([&] { frame->checkFileExistence(target.c_str()); });
        EXPECT_EQ(r.code, c.code) << c.what;
        if (c.code) {
            EXPECT_NE(r.message.find(target), std::string::npos) << c.what << ": " << r.message;
        }
        const std::string backup = target.substr(0, target.size() - 4) + ".bak";
        EXPECT_EQ(std::filesystem::exists(backup), c.backup) << c.what;
        if (c.backup) {
            EXPECT_EQ(fileText(backup), "older") << c.what;
        }
    }
}

// The selected objects make a program of their own; the program's state is untouched
// and the file is offered for merging in the recent files.
TEST_F(WorkspaceSaveTest, SaveObjectsWritesTheSelection) {
    EXPECT_FALSE(frame->saveObjectsAllowed());
    area()->selectDevice(dynamic_cast<DevCarrier*>(area()->deviceAt(0)));
    ASSERT_TRUE(frame->saveObjectsAllowed());
    const std::string objects = folder.path() + "/part.qel";
    for (bool modified : {false, true}) {
        modified ? frame->rootCarrier()->setModified() : frame->rootCarrier()->clearModified();
        acceptFileDialog([&] { frame->fileSaveObjects(); }, objects);
        EXPECT_EQ(frame->rootCarrier()->isModified(), modified);
    }
    EXPECT_STREQ(frame->rootCarrier()->currentFileName(), path.c_str());
    EXPECT_FALSE(std::filesystem::exists(objects + ".bak"));
    std::string chosen;
    Owned<RootContext> read(app.readProgramFile(objects, chosen));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(read->numDevices(), 1);
    ASSERT_EQ(frame->mruFileList()->size(), 2);
    EXPECT_STREQ(frame->mruFileList()->strAt(1), ("M" + objects).c_str());
    running = true;
    EXPECT_FALSE(frame->saveObjectsAllowed());
    running = false;
}

// Before securing, a modified program may be saved: Yes saves it, No goes on without,
// Cancel stops; an unmodified program is not asked about.
TEST_F(WorkspaceSaveTest, ChangesMayBeSavedBeforeSecuring) {
    struct Case {
        const char* what;
        bool modified;
        int button;  // -1: no question
        bool answer, modifiedAfter;
    } cases[] = {
        {"unmodified", false, -1, true, false},
        {"Yes", true, 0, true, false},
        {"No", true, 1, true, true},
        {"Cancel", true, 2, false, true},
    };
    for (const Case& c : cases) {
        c.modified ? frame->rootCarrier()->setModified() : frame->rootCarrier()->clearModified();
        std::string title, question;
        pump.steps.push_back([&] {
            auto* box = dynamic_cast<OKBox*>(DispDriver::topModalView());
            if (!box) return;
            title = box->titleBar() && box->titleBar()->str() ? box->titleBar()->str() : "";
            for (int i = 0; i < box->textView()->editModel()->size(); ++i)
                question += std::string(box->textView()->editModel()->strAt(i)) + "|";
            click(box->buttonAt(c.button)->outsideOrigin() + PackedPoint(5, 5));
        });
        EXPECT_EQ(frame->confirmChangesBeforeSecure(), c.answer) << c.what;
        pump.steps.clear();
        EXPECT_EQ(frame->rootCarrier()->isModified(), c.modifiedAfter) << c.what;
        if (c.button < 0) {
            EXPECT_EQ(title, "") << c.what;
            continue;
        }
        EXPECT_EQ(title, "Secure Program") << c.what;
        EXPECT_EQ(question, " |Save changes into \"" + path + "\" before securing?| |") << c.what;
    }
    running = true;
    EXPECT_EQ(raisedCode([&] { frame->confirmChangesBeforeSecure(); }), 900);
    running = false;
}

}  // namespace
}  // namespace qel
