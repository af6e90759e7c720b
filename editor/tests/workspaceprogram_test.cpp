#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/filedlg.h"
#include "editor/rootcarrier.h"
#include "editor/tests/workspacetesting.h"
#include "editor/workspaceframe.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/statusbar.h"
#include "toolkit/tests/tablewatcher.h"
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

class WorkspaceProgramTest : public WorkspaceFixture {};

// Frames and lines stand where the file put them: the work area writes the block it read.
TEST_F(WorkspaceProgramTest, OpeningShowsTheProgramWhereItWasSaved) {
    const std::string path = program("drawnprogram.qel");
    frame->getProgramFrom(path.c_str());
    RootCarrier* main = frame->rootCarrier();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(frame->rootContext()->contextCarrier(), main);
    EXPECT_EQ(frame->activeWindow(), main);
    EXPECT_EQ(main->clientView(), area());
    ASSERT_EQ(area()->numDevices(), 4);
    ASSERT_EQ(area()->lineList()->size(), 3);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    Owned<MemStream> out(MemStream::new_());
    area()->saveToLevel(out.get(), 3);
    EXPECT_NE(text.str().find(std::string("  (detail\n") + out->readBuffer() + "  )\n"), std::string::npos)
        << out->readBuffer();
    EXPECT_STREQ(main->currentFileName(), path.c_str());
    EXPECT_FALSE(main->isModified());
    EXPECT_EQ(answering->shownTitle, std::string(productTitle) + " - drawnprogram.qel");
    // Outlines dragged over the window find its work area, and nothing on its title bar.
    EXPECT_EQ(toolkitHost().contextContainingPtWillModify(area()->origin() + PackedPoint(5, 5), true), area());
    EXPECT_EQ(toolkitHost().contextContainingPtWillModify(main->titleBar()->origin() + PackedPoint(5, 5), false),
              nullptr);
    EXPECT_EQ(app.preferenceReads, 1);
}

// What the work area shows is what Save writes: a moved frame opens where it was moved to.
TEST_F(WorkspaceProgramTest, SaveKeepsTheWorkAreaAsEdited) {
    const std::string path = folder.path() + "/moved.qel";
    {
        std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    frame->getProgramFrom(path.c_str());
    View* moved = area()->deviceAt(0);
    const PackedPoint to = moved->outsideOrigin() + PackedPoint(40, 20);
    moved->outsideOrigin(to);
    frame->rootCarrier()->setModified();
    EXPECT_TRUE(frame->fileSave());
    EXPECT_FALSE(frame->rootCarrier()->isModified());
    frame->getProgramFrom(path.c_str());
    EXPECT_EQ(area()->deviceAt(0)->outsideOrigin(), to);
    EXPECT_EQ(area()->lineList()->size(), 3);
}

// A file that cannot be read leaves the empty program, with no name and nothing to save.
TEST_F(WorkspaceProgramTest, AFailedLoadLeavesAnEmptyProgram) {
    const std::string missing = folder.path() + "/none.qel";
    EXPECT_EQ(raisedCode([&] { frame->getProgramFrom(missing.c_str()); }), 700);
    errClear();
    RootCarrier* main = frame->rootCarrier();
    EXPECT_EQ(frame->rootContext()->numDevices(), 0);
    EXPECT_EQ(main->currentFileName(), nullptr);
    EXPECT_FALSE(main->isModified());
    EXPECT_STREQ(StatusBar::mainBar()->str(), "File loading error occurred");
}

// The save question: asked only about changes; Cancel keeps everything; Yes saves into the
// program's file; No gives the changes up.
TEST_F(WorkspaceProgramTest, NewAsksAboutUnsavedChanges) {
    struct Case {
        const char* name;
        bool modified;
        int answer;  // 0 Cancel, 1 Yes, 2 No
        bool asked, replaced, saved;
    };
    const std::vector<Case> cases = {
        {"unchanged", false, 0, false, true, false},
        {"cancel", true, 0, true, false, false},
        {"yes", true, 1, true, true, true},
        {"no", true, 2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path() + "/" + c.name + ".qel";
        {
            std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
            std::ofstream(path, std::ios::binary) << in.rdbuf();
        }
        frame->rootCarrier()->clearModified();
        frame->getProgramFrom(path.c_str());
        std::remove(path.c_str());
        if (c.modified) frame->rootCarrier()->setModified();
        RootContext* before = frame->rootContext();
        answering->asked.clear();
        answering->answer = c.answer;
        frame->fileNew();
        EXPECT_EQ(answering->asked, c.asked ? std::vector<std::string>{path} : std::vector<std::string>{});
        EXPECT_EQ(frame->rootContext() != before, c.replaced);
        EXPECT_EQ(std::ifstream(path).good(), c.saved);
        RootCarrier* main = frame->rootCarrier();
        if (c.replaced) {
            EXPECT_EQ(frame->rootContext()->numDevices(), 0);
            EXPECT_EQ(main->currentFileName(), nullptr);
            EXPECT_FALSE(main->isModified());
            EXPECT_EQ(frame->activeWindow(), main);
            EXPECT_EQ(answering->shownTitle, productTitle);
        } else {
            EXPECT_STREQ(main->currentFileName(), path.c_str());
            EXPECT_TRUE(main->isModified());
        }
    }
}

// Yes for a program without a file opens Save As; cancelling it cancels New too.
TEST_F(WorkspaceProgramTest, CancellingSaveAsCancelsNew) {
    frame->rootCarrier()->setModified();
    RootContext* before = frame->rootContext();
    answering->answer = 1;
    answerDialog([] {}, [&] { frame->fileNew(); });
    EXPECT_EQ(frame->rootContext(), before);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    EXPECT_EQ(app.preferredModes, 0);
}

TEST_F(WorkspaceProgramTest, OpenReadsTheFileChosenInTheDialog) {
    const std::string path = program("drawnprogram.qel");
    RootContext* before = frame->rootContext();
    answerDialog([&] { type("\x1b"); }, [&] { frame->fileOpen(); });
    EXPECT_EQ(frame->rootContext(), before);
    answerDialog(
        [&] {
            frame->fileDialog()->str(path.c_str());
            type("\r");
        },
        [&] { frame->fileOpen(); });
    EXPECT_EQ(area()->numDevices(), 4);
    EXPECT_STREQ(frame->rootCarrier()->currentFileName(), path.c_str());
}

// Nothing changes while a program runs.
TEST_F(WorkspaceProgramTest, NoProgramChangeWhileOneRuns) {
    running = true;
    frame->rootCarrier()->setModified();
    RootContext* before = frame->rootContext();
    const std::string path = program("drawnprogram.qel");
    const std::vector<std::function<void()>> commands = {
        [&] { frame->fileNew(); }, [&] { frame->fileOpen(); }, [&] { frame->getProgramFrom(path.c_str()); }};
    for (const auto& command : commands) {
        EXPECT_EQ(raisedCode(command), 900);
        errClear();
    }
    running = false;
    EXPECT_EQ(frame->rootContext(), before);
    EXPECT_TRUE(answering->asked.empty());
}

TEST_F(WorkspaceProgramTest, MovingTheMainWindowLeavesTheModifiedFlag) {
    RootCarrier* main = frame->rootCarrier();
    for (const bool modified : {false, true}) {
        modified ? main->setModified() : main->clearModified();
        main->moveToSize(main->outsideOrigin() + PackedPoint(10, 10), main->outsideExtent() + PackedPoint(20, 20));
        EXPECT_EQ(main->isModified(), modified);
    }
}

// Exit, and closing the main window, ask about unsaved changes as New does: Cancel keeps
// the session, Yes saves first, No gives the changes up.
TEST_F(WorkspaceProgramTest, ExitAndClosingAskAboutUnsavedChanges) {
    struct Case {
        const char* name;
        bool close;  // the main window's close box, else File Exit
        bool modified;
        int answer;  // 0 Cancel, 1 Yes, 2 No
        bool asked, ended, saved;
    };
    const std::vector<Case> cases = {
        {"exit unchanged", false, false, 0, false, true, false}, {"exit cancel", false, true, 0, true, false, false},
        {"exit yes", false, true, 1, true, true, true},          {"exit no", false, true, 2, true, true, false},
        {"close cancel", true, true, 0, true, false, false},     {"close yes", true, true, 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path() + "/exit.qel";
        {
            std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
            std::ofstream(path, std::ios::binary) << in.rdbuf();
        }
        frame->rootCarrier()->clearModified();
        frame->getProgramFrom(path.c_str());
        std::remove(path.c_str());
        if (c.modified) frame->rootCarrier()->setModified();
        answering->asked.clear();
        answering->answer = c.answer;
        bool ended = true;
        // Each step brings a pointer move, so the loop looks whether it should go on.
        pump.steps.push_back([&] {
            c.close ? toolkitHost().quit() : (void)frame->fileExit();
            send(InputMessage::mouseMove, {.point = {1, 1}});
        });
        pump.steps.push_back([&] {
            ended = false;
            driver->controlTerminate();
            send(InputMessage::mouseMove, {.point = {1, 1}});
        });
        driver->controlStart();
        pump.steps.clear();
        EXPECT_EQ(answering->asked, c.asked ? std::vector<std::string>{path} : std::vector<std::string>{});
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(std::ifstream(path).good(), c.saved);
        EXPECT_EQ(frame->mdiWindowList()->size(), c.ended ? 0 : 1);
        EXPECT_EQ(frame->rootCarrier()->isModified(), c.modified && !c.ended);
    }
}

// While a program runs, closing the main window is refused with a notice and nothing
// is asked.
TEST_F(WorkspaceProgramTest, ClosingIsRefusedWhileAProgramRuns) {
    CautionRecorder cautions;
    frame->rootCarrier()->setModified();
    running = true;
    toolkitHost().quit();
    running = false;
    EXPECT_EQ(cautions.cautions, std::vector<std::string>{"Cannot exit while program running"});
    EXPECT_TRUE(answering->asked.empty());
    EXPECT_EQ(frame->mdiWindowList()->size(), 1);
}

// The MOD pane lights at the first idle moment after any change of the program and goes
// out when the program is saved, replaced or read again.
TEST_F(WorkspaceProgramTest, ModifiedPaneFollowsEveryChange) {
    const std::string path = folder.path() + "/mod.qel";
    {
        std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    StatusBar* bar = frame->statusBar();
    answering->answer = 2;
    auto idle = [&] {
        toolkitHost().onIdle(0);
        return bar->modifiedShown();
    };
    struct Change {
        const char* name;
        std::function<void()> edit;
    };
    const std::vector<Change> changes = {
        {"move", [&] {
             View* f = area()->deviceAt(0);
             f->moveToSize(f->outsideOrigin() + PackedPoint(20, 10), f->outsideExtent());
         }},
        {"delete a line", [&] { ConViewUtils::deleteLine(static_cast<Connection*>(area()->lineList()->at(0))); }},
        {"rename", [&] { frame->rootContext()->deviceAt(0)->name("Renamed"); }},
    };
    const std::vector<Change> clearing = {
        {"save", [&] { EXPECT_TRUE(frame->fileSave()); }},
        {"open", [&] { frame->getProgramFrom(path.c_str()); }},
        {"new", [&] {
             answering->answer = 2;
             frame->fileNew();
         }},
    };
    for (const Change& c : changes) {
        for (const Change& clear : clearing) {
            SCOPED_TRACE(std::string(c.name) + ", then " + clear.name);
            frame->getProgramFrom(path.c_str());
            EXPECT_FALSE(idle());
            c.edit();
            EXPECT_TRUE(idle());
            clear.edit();
            EXPECT_FALSE(idle());
        }
    }
}

// After a serious error the program may not match its file: Save asks for a new name
// and refuses every existing file.
TEST_F(WorkspaceProgramTest, AfterASeriousErrorSaveNeverOverwrites) {
    auto testFileText = [](const std::string& p) {
        std::ifstream file(p, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const std::string path = folder.path() + "/kept.qel";
    {
        std::ifstream in(program("drawnprogram.qel"), std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    frame->getProgramFrom(path.c_str());
    const std::string before = testFileText(path);
    frame->rootCarrier()->setModified();
    toolkitHost().seriousErrorHappened();
    EXPECT_EQ(frame->rootCarrier()->currentFileName(), nullptr);
    EXPECT_EQ(answering->shownTitle, productTitle);
    // Save opens Save As on the old name: OK on it is refused, then the dialog is cancelled.
    pump.steps.push_back([&] {
        frame->fileDialog()->str(path.c_str());
        type("\r");
    });
    pump.steps.push_back([&] { type("\r"); });
    pump.steps.push_back([&] { type("\x1b"); });
    EXPECT_FALSE(frame->fileSave());
    pump.steps.clear();
    EXPECT_EQ(testFileText(path), before);
    EXPECT_TRUE(frame->rootCarrier()->isModified());
}

}  // namespace
}  // namespace qel
