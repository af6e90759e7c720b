#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/contextview.h"
#include "editor/editorhooks.h"
#include "editor/filedlg.h"
#include "editor/rootcarrier.h"
#include "editor/tests/programreader.h"
#include "editor/workspaceframe.h"
#include "kinds/kindclasses.h"
#include "model/ipfiler.h"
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
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/statusbar.h"
#include "toolkit/toolkithost.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

// Answers the save question as the test says, and counts how often it was asked.
class AnsweringDriver : public WidgetDriver {
    QEL_CLASS(AnsweringDriver, WidgetDriver)
public:
    int confirmQuitDialog(const char* name) override {
        asked.emplace_back(name ? name : "");
        return answer;
    }
    void title(const char* text) override { shownTitle = text ? text : ""; }
    int answer = 0;
    std::vector<std::string> asked;
    std::string shownTitle;
};
QEL_DEFINE_CLASS(AnsweringDriver, nullptr);

namespace {

class WorkspaceProgramTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        driver->free();
        answering = AnsweringDriver::new_();
        driver = static_cast<LoopDriver*>(answering->install({800, 600}));
        driver->owner(owner);
        driver->initializeScreenDriver();
        editorInstallHooks();
        IPFiler::unbindClasses();
        IPFiler::bindClasses(kindClassNamed);
        modelSession().reset();
        MDIFrame::resetCascadeOrigin();
        frame = WorkspaceFrame::new_();
        mainFrame = frame;
        frame->create(WorkspaceFrame::modeFull);
        frame->installOn(driver);
        frame->application(&app);
        frame->initRootCarrierExt()->openRootCarrier();
        errorState.errorReporter = &reporter;
    }
    void TearDown() override {
        frame->free();
        mainFrame = nullptr;
        windowTitleBarMaker(nullptr);
        dialogTitleBarMaker(nullptr);
        IPFiler::unbindClasses();
        modelSession().reset();
        WidgetTest::TearDown();
    }
    static std::string program(const char* name) { return std::string(testDataDir()) + "/" + name; }
    ContextView* area() const { return frame->rootCarrier()->detailView(); }
    // Runs the command, whose modal dialog gets the step, then Escape when it is still up.
    void answerDialog(const std::function<void()>& step, const std::function<void()>& command) {
        pump.steps.push_back(step);
        pump.steps.push_back([this] { type("\x1b"); });
        command();
        pump.steps.clear();
    }

    AnsweringDriver* answering = nullptr;
    WorkspaceFrame* frame = nullptr;
    ProgramReader app;
    TempFolder folder;
};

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
    // The open Main window is named in the window order.
    std::ifstream saved(path, std::ios::binary);
    std::ostringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("(workspaceStackingOrder M)"), std::string::npos) << text.str();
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
    static bool running = false;
    frame->runningQuery([] { return running; });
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

}  // namespace
}  // namespace qel
