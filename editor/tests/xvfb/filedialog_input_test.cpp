/*
 * Checks that a file dialog, running its own event handling, completes a partly typed path and
 * answers the chosen file. The fixture builds a scratch directory and a window with a plain panel,
 * then starts xdotool as a separate process. The keys must be started before the dialog's blocking
 * edit() call, since the test regains control only when that returns. The child is reaped
 * afterwards and its exit status checked.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/filelist.h"
#include "toolkit/tests/xvfb/xscreenfixture.h"
#include "toolkit/tests/xvfb/xvfbdisplay.h"

extern char** environ;

namespace qel {
namespace {

namespace fs = std::filesystem;

// The file dialog over the main window of an X server, answered by keys that xdotool
// types as a user would.
class FileDialogInput : public XScreenTest {
protected:
    void SetUp() override {
        if (!xServerReachable()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
        ASSERT_NE(open("480x400+0+0"), nullptr);
        panel = View3d::new_();
        panel->makeWindow();
        panel->backgroundColorIndex(driver->allocColorByName("Light Gray"));
        panel->outsideExtent({480, 400});
        driver->clientView(panel);
        driver->setErased(false);
        driver->repairDamagedArea();
        driver->flush();
        ASSERT_TRUE(exposed());
        // mkdtemp overwrites the six X's in place, so the pattern needs a writable buffer; the
        // slash added below lets names be appended directly to dir.
        std::string pattern = ::testing::TempDir() + "qel-xfiles-XXXXXX";
        dir = std::string(mkdtemp(pattern.data())) + "/";
        fs::create_directory(dir + "sub");
        for (const char* f : {"sub/inner.qel", "sub/index.txt", "other.qel"}) std::ofstream(dir + f) << "x";
    }
    void TearDown() override {
        if (dialog) dialog->free();
        if (driver) driver->clientView(nullptr);  // frees the panel
        fs::remove_all(dir);
        close();
    }
    // Starts xdotool focusing the window, then running the command in words.
    pid_t typeKeys(std::vector<std::string> words) {
        const std::string window = std::to_string(driver->windowHandle()->winId());
        std::vector<std::string> all{"xdotool", "windowfocus", "--sync", window};
        all.insert(all.end(), words.begin(), words.end());
        std::vector<char*> argv;
        // These pointers refer into the strings of all, which must not change or grow until the
        // spawn call returns.
        for (std::string& w : all) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int failed = ::posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; callers test for 0 instead.
        EXPECT_EQ(failed, 0) << "xdotool could not be started";
        return failed ? 0 : pid;
    }

    View3d* panel = nullptr;
    FileList* dialog = nullptr;
    std::string dir;
};

TEST_F(FileDialogInput, TabCompletesATypedPartialPathAndEnterAnswersTheFile) {
    dialog = FileList::new_();
    dialog->str(dir.c_str());
    dialog->outsideOrigin({20, 20});
    // "sub/in" would match both index.txt and inner.qel; the second n leaves only inner.qel for
    // Tab to complete.
    const pid_t pid = typeKeys({"key", "--delay", "40", "s", "u", "b", "slash", "i", "n", "n", "Tab", "Return"});
    ASSERT_NE(pid, 0);
    // Keys that never arrive end the run by its time-out instead of hanging the test.
    dialog->timeout(20);
    EXPECT_EQ(dialog->edit(), dialog);
    EXPECT_FALSE(dialog->timedOut());
    EXPECT_EQ(std::string(dialog->str()), dir + "sub/inner.qel");
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace qel
