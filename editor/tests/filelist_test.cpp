/*
 * Runs the file dialogs against a real temporary folder and checks what they list, complete,
 * accept and refuse. Tests set a starting path with str, then hand run a list of steps; the pump
 * plays them while the modal dialog is open, so texts seen mid-dialog are copied into locals by a
 * step. A final Escape closes a dialog the steps leave open, which makes run answer false.
 * FileDlgTest puts the main window's dialog in the same fixture, so both share the folder, the key
 * helpers and run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/enumfield.h"
#include "editor/filedlg.h"
#include "editor/filefield.h"
#include "editor/filelist.h"
#include "editor/listview.h"
#include "model/modelsession.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/okbox.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using TextLines = std::vector<std::string>;

// A folder of programs, a text file and two sub-folders, under a file dialog.
class FileListTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; the
        // slash added after it lets the tests join names by plain concatenation.
        std::string pattern = ::testing::TempDir() + "qel-files-XXXXXX";
        dir = std::string(mkdtemp(pattern.data())) + "/";
        for (const char* f : {"gamma.qel", "Alpha.qel", "beta.txt", "alpine.QEL"}) std::ofstream(dir + f) << "x";
        for (const char* d : {"sub", "Another"}) fs::create_directory(dir + d);
        std::ofstream(dir + "sub/inner.qel") << "x";
        dialog = FileList::new_();
        dialog->outsideOrigin({10, 10});
    }
    void TearDown() override {
        driver->setFocus(nullptr);
        dialog->free();
        // The locked folder gets its permissions back, or remove_all could not look inside it. In
        // tests that never made it the call fails, and ignored takes the error instead of an
        // exception.
        fs::permissions(dir + "locked", fs::perms::owner_all, std::filesystem::perm_options::replace,
                        ignored);
        fs::remove_all(dir);
        WidgetTest::TearDown();
    }
    TextLines shown() const {
        TextLines out;
        StrArray* lines = dialog->texts();
        for (int i = 0; i < lines->size(); ++i) out.emplace_back(lines->strAt(i));
        return out;
    }
    const char* highlighted() const {
        const int i = dialog->listView()->highlightedLine();
        return i >= 0 ? dialog->texts()->strAt(i) : "";
    }
    // Each text typed as one key; "\t" is Tab.
    void keys(const std::string& text) {
        for (char c : text) {
            const char one[2] = {c, 0};
            type(one);
        }
    }
    // Runs the dialog: each step in turn once the one before was handled, then Escape
    // when the dialog is still open. Answers whether it ended with OK.
    bool run(std::vector<std::function<void()>> steps) {
        for (auto& s : steps) pump.steps.push_back(s);
        pump.steps.push_back([this] { type("\x1b"); });
        const bool ok = openDialog();
        // A dialog that ended early leaves steps behind, at least the Escape; kept, they would be
        // played into the next dialog.
        pump.steps.clear();
        return ok;
    }
    virtual bool openDialog() { return dialog->edit() != nullptr; }

    std::string dir;
    FileList* dialog = nullptr;
    std::error_code ignored;
};

TEST_F(FileListTest, FoldersComeFirstThenTheFilesThatPassTheFilter) {
    dialog->str((dir + "*.qel").c_str());
    // Case plays no part in order or filter: Alpha sorts before alpine by h against i, and *.qel
    // lets alpine.QEL through.
    EXPECT_EQ(shown(), (TextLines{"../", "Another/", "sub/", "Alpha.qel", "alpine.QEL", "gamma.qel"}));
    dialog->str((dir + "*.*").c_str());
    EXPECT_EQ(shown(), (TextLines{"../", "Another/", "sub/", "Alpha.qel", "alpine.QEL", "beta.txt", "gamma.qel"}));
}

TEST_F(FileListTest, TypingAFilterRelistsAndOKWithItKeepsTheDialogOpen) {
    dialog->str(dir.c_str());
    TextLines seen;
    std::string field;
    // Enter with a wildcard in the field relists instead of answering, so run ends by its Escape
    // and ok is false.
    const bool ok = run({[&] { keys("*.TXT"), type("\r"); }, [&] { seen = shown(), field = dialog->str(); }});
    EXPECT_FALSE(ok);
    EXPECT_EQ(seen, (TextLines{"../", "Another/", "sub/", "beta.txt"}));
    EXPECT_EQ(field, dir + "*.TXT");
}

// The first entry beginning with what was typed, in any case, is highlighted; the field
// keeps exactly what was typed.
TEST_F(FileListTest, TypingHighlightsTheFirstMatchingEntryAndKeepsTheText) {
    dialog->str(dir.c_str());
    std::string field, entry;
    int caret = 0;
    // ALP fits Alpha.qel and alpine.QEL alike; the first of them in the list is wanted.
    run({[&] { keys("ALP"); },
         [&] { field = dialog->str(), entry = highlighted(), caret = dialog->nameField()->caret(); }});
    EXPECT_EQ(entry, "Alpha.qel");
    EXPECT_EQ(field, dir + "ALP");
    EXPECT_EQ(caret, int(field.size()));
}

TEST_F(FileListTest, TabCompletesTheTypedName) {
    // "alp" completes to alpine.QEL although Alpha.qel stands earlier and fits too when case is
    // ignored; "x" fits no entry and stays as typed; "sub/in" is completed with a name from inside
    // sub.
    struct Case {
        const char* typed;
        std::string completed;
    } cases[] = {
        {"ga", "gamma.qel"}, {"alp", "alpine.QEL"}, {"s", "sub/"}, {"x", "x"}, {"sub/in", "sub/inner.qel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog->str(dir.c_str());
        std::string field;
        run({[&] { keys(std::string(c.typed) + "\t"); }, [&] { field = dialog->str(); }});
        EXPECT_EQ(field, dir + c.completed);
    }
}

// The field starts without the wildcard, which stays in force as the filter.
TEST_F(FileListTest, EnterAnswersTheCompletedFile) {
    dialog->str((dir + "*.qel").c_str());
    EXPECT_TRUE(run({[&] { keys("gam\t\r"); }}));
    EXPECT_EQ(std::string(dialog->str()), dir + "gamma.qel");
}

TEST_F(FileListTest, UpAndDownCopyTheHighlightedEntryIntoTheField) {
    dialog->str(dir.c_str());
    std::vector<std::string> fields;
    const auto note = [&] { fields.emplace_back(dialog->str()); };
    run({[&] { keys("Alpha"); }, [&] { press(vkDown); }, [&] { note(), press(vkUp), press(vkUp); }, note});
    EXPECT_EQ(fields, (std::vector<std::string>{dir + "alpine.QEL", dir + "sub"}));
}

TEST_F(FileListTest, ADoubleClickEntersAFolderAndAcceptsAFile) {
    dialog->str(dir.c_str());
    const auto doubleClickOn = [&](int line) {
        const PackedPoint p = dialog->listView()->positionOf(*driver, line) + PackedPoint(5, 3);
        send(InputMessage::leftButtonDown, {.point = p});
        send(InputMessage::leftButtonUp, {.point = p});
        send(InputMessage::leftButtonDoubleClick, {.point = p});
        send(InputMessage::leftButtonUp, {.point = p});
    };
    EXPECT_TRUE(run({[&] { doubleClickOn(2); }, [&] { doubleClickOn(1); }}));
    EXPECT_EQ(std::string(dialog->str()), dir + "sub/inner.qel");
}

// The overwrite question and the missing-file message are boxes of their own: Enter
// answers No to the first, OK to the second; "y" stands for a click on Yes.
TEST_F(FileListTest, TheFlagsRefuseMissingFilesAndAskBeforeReplacing) {
    // answers holds one character for each box expected after Enter; an empty string expects none.
    // sub exists but is a folder, so mustExist refuses it as it does new.qel.
    struct Case {
        const char* name;
        bool mustExist, confirm;
        std::string answers;
        bool accepted;
    } cases[] = {
        {"gamma.qel", false, true, "\r", false}, {"gamma.qel", false, true, "y", true},
        {"new.qel", false, true, "", true},      {"gamma.qel", false, false, "", true},
        {"new.qel", true, false, "\r", false},   {"sub", true, false, "\r", false},
        {"gamma.qel", true, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.answers);
        dialog->fileMustExist(c.mustExist)->areYouSureDialog(c.confirm);
        dialog->str((dir + c.name).c_str());
        std::vector<std::function<void()>> steps{[&] { type("\r"); }};
        // The steps run later, inside run, so each keeps its own copy of a.
        for (char a : c.answers) steps.push_back([this, a] {
            if (a != 'y') return type("\r");
            auto* box = static_cast<DlgBox*>(DispDriver::topModalView());
            click(box->buttonAt(0)->outsideOrigin() + PackedPoint(5, 5));
        });
        EXPECT_EQ(run(steps), c.accepted);
        EXPECT_EQ(std::string(dialog->str()), dir + c.name);
    }
}

// The refusal shows a name of any length whole, followed by its explanation.
TEST_F(FileListTest, TheMissingFileMessageShowsALongNameWhole) {
    // With 300 x's the name is longer than a usual file system allows, so the file cannot exist,
    // and a message cut to a fixed length would show in the first line.
    const std::string name = dir + std::string(300, 'x') + ".qel";
    dialog->fileMustExist(true);
    dialog->str(name.c_str());
    TextLines message;
    run({[&] { type("\r"); },
         [&] {
             StrArray* lines = static_cast<OKBox*>(DispDriver::topModalView())->textView()->lines();
             for (int i = 0; i < lines->size(); ++i) message.emplace_back(lines->strAt(i));
             type("\r");
         }});
    EXPECT_EQ(message, (TextLines{name, "File not found.", "Please verify the correct file name was given."}));
}

// A folder that cannot be listed shows no entries and keeps what was typed.
TEST_F(FileListTest, AFolderThatCannotBeReadListsNothing) {
    fs::create_directory(dir + "locked");
    std::ofstream(dir + "locked/hidden.qel") << "x";
    fs::permissions(dir + "locked", fs::perms::none);
    // missing/ does not exist and beta.txt/ is a plain file: neither can be opened as a folder.
    std::vector<std::string> folders{dir + "missing/", dir + "beta.txt/"};
    // Root may read a folder whatever its permission bits, so locked/ would list hidden.qel there.
    if (::geteuid() != 0) folders.push_back(dir + "locked/");
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        dialog->str(dir.c_str());
        TextLines seen;
        std::string field;
        run({[&] { keys(folder.substr(dir.size())); }, [&] { seen = shown(), field = dialog->str(); }});
        EXPECT_EQ(seen, TextLines{});
        EXPECT_EQ(field, folder);
    }
}

// The main window's file dialog over the same folder.
class FileDlgTest : public FileListTest {
protected:
    void SetUp() override {
        FileListTest::SetUp();
        dialog->free();
        // dialog and dlg point to the same object: the base helpers work on the new dialog, and
        // the base TearDown frees it once.
        dialog = dlg = FileDlg::new_();
        dialog->outsideOrigin({10, 10});
    }
    void TearDown() override {
        // The session is shared beyond this test; left set, the flag would change what later
        // dialogs accept.
        modelSession().seriousErrorHappened = false;
        FileListTest::TearDown();
    }
    bool openDialog() override { return dlg->edit() != nullptr; }
    FileDlg* dlg = nullptr;
};

using Filters = std::vector<std::pair<std::string, std::string>>;

TEST_F(FileDlgTest, TheFileTypesOfferedFollowTheFilterAndDescription) {
    EXPECT_EQ(dlg->filterList(), (Filters{{"Qel Programs (*.qel)", "*.qel"},
                                          {"Secure Qel Programs (*.qxe)", "*.qxe"},
                                          {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(dlg->defaultExtension(), "qel");
    dlg->extensionFilter("TXT")->extensionDescription("text files")->allowSecureExtension(false);
    EXPECT_EQ(dlg->filterList(), (Filters{{"text files (*.TXT)", "*.TXT"}, {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(dlg->defaultExtension(), "TXT");
    // Without an extension only the catch-all type is left, and the default extension is empty.
    dlg->disableExtension();
    EXPECT_EQ(dlg->filterList(), (Filters{{"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(dlg->defaultExtension(), "");
}

TEST_F(FileDlgTest, SavingListsThePatternAndGivesATypedNameTheDefaultExtension) {
    dlg->prepareForSaveAs();
    dlg->name(dir.c_str());
    TextLines programs, all;
    EXPECT_TRUE(run({[&] { programs = shown(), keys("report"); },
                     [&] {
                         // The new type is set and then announced to the dialog, as the relisting
                         // is expected within this same step.
                         dlg->typesField()->enumValue(2);  // All Files
                         dlg->typesField()->sendDependentMessage();
                         all = shown();
                         type("\r");
                     }}));
    EXPECT_EQ(programs, (TextLines{"../", "Another/", "sub/", "Alpha.qel", "alpine.QEL", "gamma.qel"}));
    EXPECT_EQ(all, (TextLines{"../", "Another/", "sub/", "Alpha.qel", "alpine.QEL", "beta.txt", "gamma.qel"}));
    // report gets .qel even though All Files is chosen by then.
    EXPECT_EQ(std::string(dlg->str()), dir + "report.qel");
    EXPECT_EQ(dlg->directoryName(), dir);
}

// File Selection's start: no file types, a folder and a wildcard.
TEST_F(FileDlgTest, AWildcardToStartWithFiltersTheListing) {
    // Only a start with a wildcard filters: gamma.qel names one file, and the whole folder is
    // listed.
    const std::pair<const char*, TextLines> cases[] = {
        {"*.TXT", {"../", "Another/", "sub/", "beta.txt"}},
        {"gamma.qel", {"../", "Another/", "sub/", "Alpha.qel", "alpine.QEL", "beta.txt", "gamma.qel"}},
    };
    for (const auto& [start, listed] : cases) {
        dlg->prepareForOpen()->disableExtension();
        dlg->str((dir + start).c_str());
        TextLines seen;
        EXPECT_FALSE(run({[&] { seen = shown(); }}));
        EXPECT_EQ(seen, listed) << start;
    }
}

// After a serious error an existing file is refused, not offered for replacing.
TEST_F(FileDlgTest, AfterASeriousErrorAnExistingFileCannotBeChosenForSaving) {
    modelSession().seriousErrorHappened = true;
    dlg->prepareForSaveAs();
    dlg->name((dir + "gamma.qel").c_str());
    // The first Enter is refused with a message and the second closes it. Four backspaces then
    // take .qel off, "new" makes gammanew, and the last Enter adds the extension to a name that
    // does not exist yet.
    EXPECT_TRUE(run({[&] { type("\r"); }, [&] { type("\r"); }, [&] { keys("\b\b\b\bnew\r"); }}));
    EXPECT_EQ(std::string(dlg->str()), dir + "gammanew.qel");
}

}  // namespace
}  // namespace qel
