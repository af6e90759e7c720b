#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/recentfilename.h"
#include "editor/tests/workspacetesting.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"

namespace qel {
namespace {

using L = std::vector<std::string>;

// Long paths keep their first and last parts; the middle goes first, and once the
// maximum is reached exactly the parts left go without a mark.
TEST(RecentFileNames, LongPathsAreShortenedFromTheMiddle) {
    struct Case {
        const char* path;
        int max;
        const char* shown;
    } cases[] = {
        {"/c_data/projects/2024/measurements/run17.qel", 37, "/c_data/projects/2024/.../run17.qel"},
        {"/data/projects/2024/measurements/run17.qel", 37, "/data/projects/measurements/run17.qel"},
        {"/c_instrument_calibration_archive_2019/a.qel", 37, "/c_instrument_calibration.../a.qel"},
        {"/c_tests/a_very_long_program_name_for_the_spectrum_test.qel", 37, "/c_tests/a_very_long_program_na..."},
        {"/c_top/averyveryveryverylongdirectoryname_abcdefghij/middle/final_program_name_is_long.qel", 45,
         "/c_top/.../.../final_program_name_is_long.qel"},
        {"/home/a.qel", 11, "/home/a.qel"},
        {"a_name_without_any_folder.qel", 20, "a_name_without_an..."},
    };
    for (const Case& c : cases) EXPECT_EQ(abridgedFileName(c.path, c.max), c.shown) << c.path;
    EXPECT_EQ(menuLiteral("R&D/x&y.qel"), "R&&D/x&&y.qel");
}

class RecentFilesTest : public WorkspaceFixture {
protected:
    // A program file of the given name in the temporary folder.
    std::string programFile(const std::string& name) {
        const std::string path = folder.path() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(program("drawnprogram.qel"), path);
        return path;
    }
    MenuView* fileMenu() const { return frame->menuBar()->findMenuItemNamedNumCharsToMatch("File", 4)->subMenu(); }
    // The labels between Print Setup's separator and the separator above Exit.
    L entries() const {
        MenuView* menu = fileMenu();
        const int first = menu->offsetOfMenuItemNamedNumCharsToMatch("Print Setup", 11) + 2;
        const int exit = menu->offsetOfMenuItemNamedNumCharsToMatch("Exit", 4);
        L labels;
        for (int i = first; i < exit; ++i) labels.emplace_back(menu->itemAt(i)->str() ? menu->itemAt(i)->str() : "-");
        return labels;
    }
    // The main window as the next start builds it, on the same registry.
    void restart() {
        frame->exitAbsolutely();
        frame->free();
        frame = WorkspaceFrame::new_();
        mainFrame = frame;
        frame->create(WorkspaceFrame::modeFull);
        frame->installOn(driver);
        frame->application(&app);
        frame->initRootCarrierExt()->openRootCarrier();
    }
};

// Each open moves its file to the top; the entries open their file again.
TEST_F(RecentFilesTest, FileMenuListsOpenedProgramsNewestFirst) {
    EXPECT_EQ(entries(), L{});
    const std::string a = programFile("a.qel"), b = programFile("b.qel"), c = programFile("c.qel");
    for (const std::string& p : {a, b, c, a}) frame->getProgramFrom(p.c_str());
    EXPECT_EQ(entries(), (L{"&1 a.qel", "&2 c.qel", "&3 b.qel", "-"}));
    MenuItem* second = fileMenu()->itemAt(fileMenu()->offsetOfMenuItemNamedNumCharsToMatch("2 c.qel", 7));
    EXPECT_STREQ(second->arg(1), c.c_str());
    EXPECT_STREQ(second->descriptionStr(), "Opens this program");
    EXPECT_TRUE(second->isVisible());
    second->execute();
    EXPECT_STREQ(frame->rootCarrier()->currentFileName(), c.c_str());
    EXPECT_EQ(entries(), (L{"&1 c.qel", "&2 a.qel", "&3 b.qel", "-"}));
    // Not beside the program: the folder shows, and "&" stays a character.
    const std::string other = programFile("R&D/x&y.qel");
    frame->getProgramFrom(other.c_str());
    EXPECT_EQ(entries()[0], "&1 x&&y.qel");
    EXPECT_TRUE(entries()[1].starts_with("&2 /")) << entries()[1];
    EXPECT_TRUE(entries()[1].ends_with("/c.qel")) << entries()[1];
    frame->getProgramFrom(a.c_str());
    EXPECT_EQ(entries()[0], "&1 a.qel");
    EXPECT_TRUE(entries()[1].ends_with("/R&&D/x&&y.qel")) << entries()[1];
}

TEST_F(RecentFilesTest, TheSeventhFilePushesTheOldestOut) {
    std::vector<std::string> paths;
    for (const char* name : {"1.qel", "2.qel", "3.qel", "4.qel", "5.qel", "6.qel", "7.qel"}) {
        paths.push_back(programFile(name));
        frame->getProgramFrom(paths.back().c_str());
    }
    EXPECT_EQ(entries(), (L{"&1 7.qel", "&2 6.qel", "&3 5.qel", "&4 4.qel", "&5 3.qel", "&6 2.qel", "-"}));
    EXPECT_EQ(frame->mruFileList()->size(), WorkspaceFrame::maxRecentFiles);
    EXPECT_STREQ(frame->mruFileList()->strAt(0), ("O" + paths[1]).c_str());
}

// The list survives an exit; a file gone since stays listed and fails as a load does.
TEST_F(RecentFilesTest, EntriesSurviveARestartAndAMissingFileFailsToOpen) {
    const std::string a = programFile("a.qel"), b = programFile("b.qel"), c = programFile("c.qel");
    for (const std::string& p : {a, b, c}) frame->getProgramFrom(p.c_str());
    restart();
    EXPECT_EQ(frame->rootCarrier()->currentFileName(), nullptr);
    L shown = entries();
    ASSERT_EQ(shown.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown[i].ends_with(L{"/c.qel", "/b.qel", "/a.qel"}[i])) << shown[i];
    std::remove(b.c_str());
    MenuItem* gone = fileMenu()->itemAt(fileMenu()->offsetOfMenuItemNamedNumCharsToMatch("Print Setup", 11) + 3);
    const Raised r = raised([&] { gone->execute(); });
    EXPECT_EQ(r.code, 700);
    EXPECT_EQ(r.message, "File '" + b + "' was not found");
    errClear();
    EXPECT_EQ(frame->rootContext()->numDevices(), 0);
    EXPECT_EQ(frame->mruFileList()->size(), 3);
}

}  // namespace
}  // namespace qel
