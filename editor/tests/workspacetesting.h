#pragma once

// The main window under test with its program: the save question answered as the test
// says, program files read as the load reads them, and modal dialogs answered by steps.

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/contextview.h"
#include "editor/filedlg.h"
#include "editor/prconfig.h"
#include "editor/rootcarrier.h"
#include "editor/tests/programreader.h"
#include "editor/viewclasses.h"
#include "editor/workspaceframe.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "runtime/errors.h"
#include "toolkit/dispdriver.h"
#include "runtime/collection.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/button.h"
#include "toolkit/dlgbox.h"
#include "toolkit/inputevent.h"
#include "toolkit/tests/paperdriver.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

class ExtUFLib;

// Answers the save question as the test says, and counts how often it was asked; prints
// onto paper.
class AnsweringDriver : public PrintingScreen {
    QEL_CLASS(AnsweringDriver, PrintingScreen)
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

// The frame gets a key whose text is one control character, as a control letter gives
// it; answers whether the frame used it.
inline bool controlKey(WorkspaceFrame* frame, char letter) {
    currentEvent = InputEvent{};
    currentEvent.kind = EventKind::keyboardEvent;
    currentEvent.keyText[0] = static_cast<char>(letter - 'a' + 1);
    currentEvent.keyTextLength = 1;
    return frame->keyboardEvent();
}

class WorkspaceFixture : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        driver->free();
        answering = AnsweringDriver::new_();
        driver = static_cast<LoopDriver*>(answering->install({800, 600}));
        driver->owner(owner);
        driver->initializeScreenDriver();
        IPFiler::unbindClasses();
        IPFiler::bindClasses(viewClassNamed);
        modelSession().reset();
        MDIFrame::resetCascadeOrigin();
        frame = WorkspaceFrame::new_();
        mainFrame = frame;
        frame->create(WorkspaceFrame::modeFull);
        frame->installOn(driver);
        frame->application(&app);
        running = false;
        frame->runningQuery([] { return running; });
        frame->initRootCarrierExt()->openRootCarrier();
        errorState.errorReporter = &reporter;
    }
    void TearDown() override {
        // The printer dialog outlives the screen it was shown on.
        PrConfig::freeGlobalPrintConfig();
        frame->free();
        mainFrame = nullptr;
        IPFiler::unbindClasses();
        modelSession().reset();
        WidgetTest::TearDown();
    }
    static std::string program(const char* name) { return std::string(testDataDir()) + "/" + name; }
    // A copy of a test program in the test's folder (named as, or as the original), which
    // a save may write over.
    std::string copyOfProgram(const char* name, const char* as = nullptr) {
        const std::string path = folder.path() + "/" + (as ? as : name);
        std::ofstream(path, std::ios::binary) << fileText(program(name));
        return path;
    }
    ContextView* area() const { return frame->rootCarrier()->detailView(); }
    // The user functions of a test program, imported into the program as a library of
    // that name.
    ExtUFLib* importLibrary(const char* name, const char* file);
    // "Refs": varrefs.qel's Scaled, then a function Averaged added after it, so that the
    // library is not in the order of its names.
    ExtUFLib* importRefsLibrary();
    // The button with that label among the view's, nil when none has it.
    static Button* buttonLabelled(View* v, const std::string& label) {
        if (auto* b = dynamic_cast<Button*>(v); b && b->label() && label == b->label()) return b;
        if (Collection* views = v->subViews())
            for (int i = 0; i < views->size(); ++i)
                if (Button* b = buttonLabelled(static_cast<View*>(views->at(i)), label)) return b;
        return nullptr;
    }
    // A click on the top modal window's button of that label, when it has one.
    void clickButton(const char* label) {
        if (Button* b = buttonLabelled(DispDriver::topModalView(), label)) click(b->outsideOrigin() + PackedPoint(5, 5));
    }
    // Runs the command, whose modal dialog gets the step, then Escape when it is still up.
    void answerDialog(const std::function<void()>& step, const std::function<void()>& command) {
        pump.steps.push_back(step);
        pump.steps.push_back([this] { type("\x1b"); });
        command();
        pump.steps.clear();
    }

    // Runs the command; its file dialog gets the name (keeps its own when empty) and is
    // accepted, and a question about replacing the file is answered Yes. Answers the
    // name the dialog proposed.
    std::string acceptFileDialog(const std::function<void()>& command, const std::string& name = "") {
        std::string proposed;
        pump.steps.push_back([&] {
            auto* dialog = dynamic_cast<FileDlg*>(DispDriver::topModalView());
            if (!dialog) return;
            proposed = dialog->str();
            if (!name.empty()) dialog->str(name.c_str());
            type("\r");
        });
        pump.steps.push_back([&] {
            if (auto* box = dynamic_cast<DlgBox*>(DispDriver::topModalView()); box && !dynamic_cast<FileDlg*>(box))
                click(box->buttonAt(0)->outsideOrigin() + PackedPoint(5, 5));
        });
        command();
        pump.steps.clear();
        return proposed;
    }

    // Whether the program runs, as the frame asks the application.
    static inline bool running = false;
    // The recent files the frame reads and stores at exit stay in the test's registry.
    TempFolder config;
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().c_str()};
    AnsweringDriver* answering = nullptr;
    WorkspaceFrame* frame = nullptr;
    ProgramReader app;
    TempFolder folder;
};

}  // namespace qel
