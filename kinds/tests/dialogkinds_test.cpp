#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kinds/dlistbox.h"
#include "kinds/fileselect.h"
#include "kinds/inputdlg.h"
#include "kinds/operatordialogs.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/escapeframe.h"
#include "runtime/scinstall.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;
using Texts = std::vector<std::string>;

// The operator as a test plays one. Input: types each text in turn and presses OK,
// until one is taken; when none is, gives the closing answer (Cancel, time-out, Stop).
struct Operator {
    static Texts typed;
    static PopupAnswer closing;
    static int refused;
    static InputRequest input;
    static bool types(InputRequest& request, PopupAnswer& given) {
        input = request;
        input.accept = nullptr;
        for (const std::string& text : typed) {
            if (request.accept(text)) {
                given = PopupAnswer{};
                given.chosen = 0;
                return true;
            }
            ++refused;
            request.refusalX += 10;  // moved by the operator
        }
        given = closing;
        return true;
    }

    static ListRequest list;
    static PopupAnswer picked;
    static bool picks(const ListRequest& request, PopupAnswer& given) {
        list = request;
        given = picked;
        return true;
    }

    static FileRequest file;
    static std::string path;
    static bool choosesFile(const FileRequest& request, std::string& chosen) {
        file = request;
        chosen = path;
        return true;
    }
};
Texts Operator::typed;
PopupAnswer Operator::closing;
int Operator::refused = 0;
InputRequest Operator::input;
ListRequest Operator::list;
PopupAnswer Operator::picked;
FileRequest Operator::file;
std::string Operator::path;

PopupAnswer answer(int chosen, bool timedOut = false, bool stopped = false, std::vector<int> lines = {}) {
    PopupAnswer a;
    a.chosen = chosen;
    a.timedOut = timedOut;
    a.stopped = stopped;
    a.lines = std::move(lines);
    return a;
}

class DialogKinds : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        operatorDialogs().inputDialog = &Operator::types;
        operatorDialogs().listDialog = &Operator::picks;
        operatorDialogs().fileDialog = &Operator::choosesFile;
        Operator::refused = 0;
    }
    void TearDown() override {
        operatorDialogs() = OperatorDialogs{};
        KindRunTest::TearDown();
    }
};

// A value that does not convert or that the constraint refuses keeps the pop-up open;
// only a value taken fires "Value"; Cancel, the time-out and Stop fire their own or none.
TEST_P(DialogKinds, InputDialogFiresOnlyAnAcceptedValue) {
    struct Case {
        Texts typed;
        PopupAnswer closing;
        Log log;
        int refused;
    };
    const Case cases[] = {
        {{"12", "seven", "7"}, {}, {"Got 7", "-> stop"}, 2},
        {{" 0 "}, {}, {"Got 0", "-> stop"}, 0},
        {{"-1"}, answer(1), {"Cancelled 1", "-> stop"}, 1},
        {{"11"}, answer(0, true), {"Late 1", "-> stop"}, 1},
        {{}, answer(0), {"Cancelled 1", "-> stop"}, 0},  // OK with nothing taken
        {{}, answer(-1, false, true), {"-> stop"}, 0},
    };
    RootContext* program = load("inputdlg.qel");
    ASSERT_NE(program, nullptr);
    for (const Case& c : cases) {
        Operator::typed = c.typed;
        Operator::closing = c.closing;
        Operator::refused = 0;
        EXPECT_EQ(run(program), c.log) << testing::PrintToString(c.typed);
        EXPECT_EQ(Operator::refused, c.refused) << testing::PrintToString(c.typed);
    }
    const InputRequest& asked = Operator::input;
    EXPECT_EQ(asked.prompt, "Enter Integer Value:");
    EXPECT_EQ(asked.initial, "5");
    EXPECT_EQ(asked.place.title, "Serial");
    EXPECT_EQ(asked.place.timeout, 5);
    EXPECT_EQ(asked.refusal, "You must enter an integer between 0 and 10.");
    EXPECT_EQ(asked.refusalTitle, "Integer Input");
    // The refusal box opens where the operator last left it.
    std::int32_t x = 0, y = 0;
    static_cast<InputDlg*>(program->deviceAt(0))->getErrorMsgPos(&x, &y);
    EXPECT_EQ(x, 200 + 10 * 4);
    EXPECT_EQ(y, 200);
}

// Each type converts and checks in its own way; an empty constraint takes whatever converts.
TEST_P(DialogKinds, InputDialogTypesAndConstraints) {
    struct Case {
        InputDlg::InputType type;
        const char* constraint;
        Texts typed;
        Log log;
    };
    const Case cases[] = {
        {InputDlg::TextInput, "strLen(value)>0", {"", "abc"}, {"Got \"abc\"", "-> stop"}},
        {InputDlg::RealInput, "value>2", {"x", "2", "2.5e0"}, {"Got 2.5", "-> stop"}},
        {InputDlg::IntegerInput, "", {"ten", "-40"}, {"Got -40", "-> stop"}},
        {InputDlg::TextInput, "", {""}, {"Got \"\"", "-> stop"}},
    };
    RootContext* program = load("inputdlg.qel");
    ASSERT_NE(program, nullptr);
    auto* dialog = static_cast<InputDlg*>(program->deviceAt(0));
    for (const Case& c : cases) {
        dialog->inputType(c.type);
        dialog->valueConstraintStr(c.constraint);
        dialog->uncompile();
        Operator::typed = c.typed;
        EXPECT_EQ(run(program), c.log) << c.constraint;
    }
}

// A constraint that cannot be evaluated ends the pop-up as the object's error.
TEST_P(DialogKinds, InputDialogConstraintErrorStopsTheRun) {
    RootContext* program = load("inputdlg.qel");
    ASSERT_NE(program, nullptr);
    static_cast<InputDlg*>(program->deviceAt(0))->valueConstraintStr("value + (");
    Operator::typed = {"3"};
    const Log log = run(program);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.back().rfind("-> error", 0), 0u) << log.back();
}

// OK fires "Text" and "Index" with the line chosen (none chosen: the default); the
// time-out fires "Timeout" only; after Stop nothing fires.
TEST_P(DialogKinds, ListBoxFiresTheChoice) {
    struct Case {
        PopupAnswer picked;
        Log log;
    };
    const Case cases[] = {
        {answer(0, false, false, {2}), {"-> stop", "Index 2", "Text \"Item 3\""}},
        {answer(0), {"-> stop", "Index 1", "Text \"Item 2\""}},
        {answer(1), {"-> stop", "Cancelled 1"}},
        {answer(-1), {"-> stop", "Cancelled 1"}},
        {answer(-1, true), {"-> stop", "Late 1"}},
        {answer(-1, false, true), {"-> stop"}},
    };
    RootContext* program = load("listbox.qel");
    ASSERT_NE(program, nullptr);
    for (const Case& c : cases) {
        Operator::picked = c.picked;
        EXPECT_EQ(sortedRun(program), c.log) << c.picked.chosen;
    }
    const ListRequest& asked = Operator::list;
    EXPECT_EQ(asked.entries, (Texts{"Item 1", "Item 2", "Item 3"}));
    EXPECT_EQ(asked.defaultEntry, 1);
    EXPECT_EQ(asked.visibleLines, 3);
    EXPECT_FALSE(asked.multiple);
    EXPECT_EQ(asked.place.timeout, 5);
}

// Multiple selection: arrays of the lines chosen, in list order, empty after Clear All.
TEST_P(DialogKinds, ListBoxMultipleSelection) {
    RootContext* program = load("listbox.qel");
    ASSERT_NE(program, nullptr);
    auto* box = static_cast<DListBox*>(program->deviceAt(0));
    box->multiSelection(true);
    EXPECT_STREQ(box->outputAt(2)->Terminal::name(), "Indices");
    Operator::picked = answer(0, false, false, {0, 2});
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Index [0, 2]", "Text [\"Item 1\", \"Item 3\"]"}));
    Operator::picked = answer(0);
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Index []", "Text []"}));
    EXPECT_TRUE(Operator::list.multiple);
    box->multiSelection(false);
    EXPECT_STREQ(box->outputAt(2)->Terminal::name(), "Index");
}

// A list left with no entries stops the run before any pop-up; empty entries are dropped.
TEST_P(DialogKinds, ListBoxEntries) {
    RootContext* program = load("listbox.qel");
    ASSERT_NE(program, nullptr);
    auto* box = static_cast<DListBox*>(program->deviceAt(0));
    box->entries({"a", "", "b"});
    Operator::picked = answer(0, false, false, {1});
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Index 1", "Text \"b\""}));
    EXPECT_EQ(Operator::list.entries, (Texts{"a", "b"}));
    box->entries({"", ""});
    Operator::list = {};
    EXPECT_EQ(run(program), (Log{"-> error 323"}));
    EXPECT_TRUE(Operator::list.entries.empty()) << "no pop-up";
}

// The chosen path leaves on "File Name"; cancelling fires "Cancel" only.
TEST_P(DialogKinds, FileSelectionFiresThePathOrCancel) {
    RootContext* program = load("fileselect.qel");
    ASSERT_NE(program, nullptr);
    Operator::path = "/tmp/out.txt";
    EXPECT_EQ(run(program), (Log{"Path \"/tmp/out.txt\"", "-> stop"}));
    Operator::path = "";
    EXPECT_EQ(run(program), (Log{"Cancelled 1", "-> stop"}));
    EXPECT_EQ(Operator::file.title, "Pick a file");
    EXPECT_EQ(Operator::file.start, std::string(homeDir ? homeDir : "") + "/data/*.txt");
    EXPECT_TRUE(Operator::file.forWriting);
}

// With nobody to hook the pop-ups (no display) every dialog kind stops the run with 914.
TEST_P(DialogKinds, WithoutADisplayEachRefuses) {
    operatorDialogs() = OperatorDialogs{};
    for (const char* file : {"inputdlg.qel", "listbox.qel", "fileselect.qel"}) {
        RootContext* program = load(file);
        ASSERT_NE(program, nullptr) << file;
        EXPECT_EQ(run(program), (Log{"-> error 914"})) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DialogKinds, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

// The default entry keeps its text across a change of the entries, else becomes the first.
TEST_F(KindTest, ListBoxDefaultFollowsItsText) {
    RootContext* program = load("listbox.qel");
    ASSERT_NE(program, nullptr);
    auto* box = static_cast<DListBox*>(program->deviceAt(0));
    box->entries({"x", "y", "z"});
    box->defaultText("y");
    box->entries({"y", "q"});
    EXPECT_STREQ(box->defaultText(), "y");
    EXPECT_EQ(box->defaultIndex(), 0);
    box->entries({"q", "r"});
    EXPECT_STREQ(box->defaultText(), "q");
    box->entries({});
    EXPECT_STREQ(box->defaultText(), "          ");
    box->entries({"a"});
    int failed = 0;
    escGuard([&] { box->defaultText("b"); }, [&](int code) { failed = code; });
    EXPECT_EQ(failed, 405);
}

TEST_F(KindTest, DialogKindsWriteBackAsRead) {
    for (const char* file : {"inputdlg.qel", "listbox.qel", "fileselect.qel"}) {
        RootContext* program = load(file);
        ASSERT_NE(program, nullptr) << file;
        EXPECT_EQ(savedDeviceList(program), fileDeviceList(file)) << file;
    }
}

// The folder and the name or wildcard the file dialog opens on.
TEST(FileSelectStart, JoinsFolderAndName) {
    struct Case {
        const char* directory;
        const char* file;
        std::string start;
    };
    const Case cases[] = {
        {"/data/", "*.txt", "/data/*.txt"},
        {"/data", "a.txt", "/data/a.txt"},
        {"/data", "", "/data"},
        {"", "a.txt", "a.txt"},
        {"~/in", "*.*", std::string(homeDir ? homeDir : "") + "/in/*.*"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileSelect::startPath(c.directory, c.file), c.start) << c.directory;
}

}  // namespace
}  // namespace qel
