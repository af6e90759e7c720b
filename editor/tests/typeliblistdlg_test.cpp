/*
 * Drives the type library and ActiveX control lists of the editor through simulated clicks and
 * keys, running each test once for either list. The fixture loads a fresh copy of one program. A
 * test then queues its input in the pump, or hands a callback to answerDialog, before it calls
 * run(), because the dialog is modal and can only be worked while run() is under way. Results are
 * read from the root context's references and from the text of a saved file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "editor/listview.h"
#include "editor/tests/workspacetesting.h"
#include "editor/typeliblistdlg.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "values/compatmode.h"

namespace qel {
namespace {

// The Device menu's two reference lists, opened on a program that names two automation
// libraries and one control library.
struct ListCase {
    // Also ends the generated test name, so it must be unique and hold only characters GoogleTest
    // accepts there.
    const char* name;
    bool automation;
    const char* title;
    // In list order: by description, ignoring case.
    std::vector<std::string> texts;
    std::string firstLocation;
    const char* fileLabel;
    std::string fileType;
};

const ListCase cases[] = {
    {"Automation", true, "ActiveX Automation References",
     {"analyzer 3.2 Type Library", "Bench Sheet 1.0 Type Library"},
     "C:\\Program Files\\Analyzer\\analyzer.tlb",
     "Add ActiveX Automation Reference",
     "Type Libraries (*.olb;*.tlb;*.dll)"},
    {"Controls", false, "ActiveX Control References",
     {"Dials 2.1 Control Library"},
     "C:\\Windows\\System32\\dials.ocx",
     "Add ActiveX Control Reference",
     "ActiveX Control (*.ocx)"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ListCase; failure messages then show the case's name instead of its raw bytes.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class TypeLibListTest : public WorkspaceFixture, public ::testing::WithParamInterface<ListCase> {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        // Reports made while loading are cleared next, so the tests count only what the dialog
        // causes.
        frame->getProgramFrom(copyOfProgram("activexrefs.qel").c_str());
        reporter.reports.clear();
    }
    // Null when no modal view is up or the topmost is of another type, such as the file dialog
    // opened by Browse.
    static TypeLibListDlg* dialog() { return dynamic_cast<TypeLibListDlg*>(DispDriver::topModalView()); }
    void press(const char* label) {
        if (TypeLibListDlg* d = dialog()) click(d->buttonNamed(label)->outsideOrigin() + PackedPoint(5, 5));
    }
    // Needs the list dialog on top: unlike press, it doesn't check for null.
    void untick(int line) {
        ListView* list = dialog()->listView();
        click(list->checkBoxOriginAt(line) + PackedPoint(2, 2));
    }
    void run() {
        if (GetParam().automation)
            frame->showTypeLibraryList();
        else
            frame->showActiveXControlList();
    }
    std::string saved() {
        const std::string path = folder.path() + "/saved.qel";
        EXPECT_TRUE(frame->saveToFile(path.c_str()));
        return fileText(path);
    }
    static std::vector<std::string> libids(const std::vector<ActiveXRef>& refs) {
        std::vector<std::string> out;
        for (const ActiveXRef& r : refs) out.push_back(r.libid);
        return out;
    }
    // Returns a copy, so a list taken before run() still holds the old references afterwards.
    std::vector<ActiveXRef> listed() const {
        return GetParam().automation ? frame->rootContext()->automationRefs() : frame->rootContext()->controlRefs();
    }
};

TEST_P(TypeLibListTest, ListsTheProgramsReferencesTicked) {
    std::vector<std::string> texts;
    std::vector<int> ticked;
    std::string title, group, location;
    // The dialog's values are copied into locals while it is up and compared after it has gone. A
    // failed ASSERT leaves only the callback, and the empty title then fails below.
    answerDialog(
        [&] {
            TypeLibListDlg* d = dialog();
            ASSERT_NE(d, nullptr);
            title = d->titleBar() ? d->titleBar()->str() : "";
            for (const ActiveXRef& r : d->entries()) texts.push_back(r.desc);
            ticked = d->listView()->indicesSelected();
            group = d->details()->title();
            location = d->location()->str();
        },
        [&] { run(); });
    EXPECT_EQ(title, GetParam().title);
    EXPECT_EQ(texts, GetParam().texts);
    std::vector<int> all;
    for (int i = 0; i < int(texts.size()); ++i) all.push_back(i);
    EXPECT_EQ(ticked, all);
    EXPECT_EQ(group, GetParam().texts.front());
    EXPECT_EQ(location, GetParam().firstLocation);
}

// The line unticked is the first in list order; OK keeps the rest for the next save.
TEST_P(TypeLibListTest, UntickedAndAcceptedIsDroppedFromTheSave) {
    const std::vector<ActiveXRef> before = listed();
    pump.steps.push_back([&] { untick(0); });
    pump.steps.push_back([&] { press("OK"); });
    // Escape ends a dialog that OK failed to close, so the test can't hang in run().
    pump.steps.push_back([this] { type("\x1b"); });
    run();
    pump.steps.clear();
    EXPECT_TRUE(reporter.reports.empty());
    const std::vector<ActiveXRef> after = listed();
    // Automation goes from two references to one, Controls from one to none.
    ASSERT_EQ(after.size() + 1, before.size());
    // The save question is asked for the changed list.
    EXPECT_TRUE(frame->rootCarrier()->isModified());
    const std::string text = saved();
    for (const ActiveXRef& r : before) {
        // For Automation the analyzer's libid must be missing from the file and the Bench Sheet's
        // must still be there.
        const bool kept = r.desc != GetParam().texts.front();
        EXPECT_EQ(text.find(r.libid) != std::string::npos, kept) << r.desc;
    }
}

TEST_P(TypeLibListTest, CancelKeepsEveryReference) {
    // Both lists are compared, whichever one was opened, so a change to the other would show too.
    const std::vector<ActiveXRef> automation = frame->rootContext()->automationRefs();
    const std::vector<ActiveXRef> controls = frame->rootContext()->controlRefs();
    pump.steps.push_back([&] { untick(0); });
    pump.steps.push_back([&] { press("Cancel"); });
    pump.steps.push_back([this] { type("\x1b"); });
    run();
    pump.steps.clear();
    EXPECT_EQ(libids(frame->rootContext()->automationRefs()), libids(automation));
    EXPECT_EQ(libids(frame->rootContext()->controlRefs()), libids(controls));
    const std::string text = saved();
    for (const ActiveXRef& r : automation) EXPECT_NE(text.find(r.libid), std::string::npos) << r.desc;
    for (const ActiveXRef& r : controls) EXPECT_NE(text.find(r.libid), std::string::npos) << r.desc;
}

// No type library loads here: the file chosen is named in 559, and the list is untouched.
TEST_P(TypeLibListTest, BrowseCannotLoadTheChosenLibrary) {
    const std::string chosen = folder.path() + "/lib.tlb";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // dialog reads it.
    std::ofstream(chosen) << "not a type library";
    std::string label, fileType;
    pump.steps.push_back([&] { press(" Browse... "); });
    pump.steps.push_back([&] {
        auto* files = dynamic_cast<FileDlg*>(DispDriver::topModalView());
        ASSERT_NE(files, nullptr);
        label = files->titleBar() ? files->titleBar()->str() : "";
        fileType = files->filterList().front().first;
        files->str(chosen.c_str());
        type("\r");
    });
    pump.steps.push_back([&] { press("OK"); });
    pump.steps.push_back([this] { type("\x1b"); });
    const std::vector<ActiveXRef> before = listed();
    const int code = raisedCode([&] { run(); });
    pump.steps.clear();
    // The error may arrive as a report or be raised out of run(). Both are put in one list in the
    // same "code text" form, so exactly one message is required by either route.
    std::vector<std::string> seen = reporter.reports;
    if (code) seen.push_back(std::to_string(code) + " " + errorState.errorMessageBuffer);
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].rfind("559", 0), 0U) << seen[0];
    EXPECT_NE(seen[0].find("Could not load type library from \"" + chosen + "\""), std::string::npos) << seen[0];
    EXPECT_EQ(label, GetParam().fileLabel);
    EXPECT_EQ(fileType, GetParam().fileType);
    EXPECT_EQ(libids(listed()), libids(before));
}

// References are edited in the standard mode only: another mode says so and opens nothing.
TEST_P(TypeLibListTest, OutsideTheStandardModeOnlyAMessageShows) {
    // Static, so the lambda can reach it without a capture; it outlives a single test and is
    // therefore emptied first.
    static std::vector<std::string> shown;
    shown.clear();
    DispDriver::messageBoxShower([](const char* text, int level) {
        shown.push_back(std::to_string(level) + " " + text);
        return int(DispDriver::boxOk);
    });
    setCompatMode(COMPAT_4X);
    bool opened = false;
    answerDialog([&] { opened = dialog() != nullptr; }, [&] { run(); });
    // Mode and message box handler are put back before the checks, so later tests don't inherit
    // them.
    setCompatMode(COMPAT_50);
    DispDriver::messageBoxShower(nullptr);
    EXPECT_FALSE(opened);
    EXPECT_EQ(shown, std::vector<std::string>{
                         "1 ActiveX References can only be added in \"Standard\" compatibility mode. Use the Default "
                         "Preferences dialog box under the File menu to change the compatibility mode."});
}

INSTANTIATE_TEST_SUITE_P(Lists, TypeLibListTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel
