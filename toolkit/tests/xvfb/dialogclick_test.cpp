#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QPoint>
#include <QWidget>

#include <string>

#include "toolkit/button.h"
#include "toolkit/dlgbox.h"
#include "toolkit/tests/xvfb/xscreenfixture.h"
#include "toolkit/tests/xvfb/xvfbdisplay.h"

extern char** environ;

namespace qel {
namespace {

// A dialog over the main window of an X server, ended by a click that xdotool makes as
// a user would.
class DialogClick : public XScreenTest {
protected:
    void SetUp() override {
        if (!xServerReachable()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
        ASSERT_NE(open("320x240+0+0"), nullptr);
        panel = View3d::new_();
        panel->makeWindow();
        panel->backgroundColorIndex(driver->allocColorByName("Light Gray"));
        panel->outsideExtent({320, 240});
        driver->clientView(panel);
        driver->setErased(false);
        driver->repairDamagedArea();
        driver->flush();
        ASSERT_TRUE(exposed());
        dialog = DlgBox::new_();
        ok = dialog->addOKButton();
        dialog->addCancelButton();
        dialog->outsideOrigin({60, 60});
        dialog->setDefaultExtent();
    }
    void TearDown() override {
        if (dialog) dialog->free();
        if (driver) driver->clientView(nullptr);  // frees the panel
        close();
    }
    // Starts xdotool clicking the first button at the client point p.
    pid_t clickAt(PackedPoint p) {
        const QPoint g = driver->windowHandle()->mapToGlobal(QPoint(p.x(), p.y()));
        const std::string x = std::to_string(g.x()), y = std::to_string(g.y());
        const char* argv[] = {"xdotool", "mousemove", "--sync", x.c_str(), y.c_str(), "click", "1", nullptr};
        pid_t pid = 0;
        const int failed = ::posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ);
        EXPECT_EQ(failed, 0) << "xdotool could not be started";
        return failed ? 0 : pid;
    }

    View3d* panel = nullptr;
    DlgBox* dialog = nullptr;
    Button* ok = nullptr;
};

TEST_F(DialogClick, AClickOnOKEndsTheModalLoopWithTheDialog) {
    dialog->attachTo(driver);
    dialog->show();
    driver->flush();
    expectScreenShowsBackingImage("dialog.png");
    dialog->erase();
    dialog->removeFromSuperView();
    driver->flush();

    const pid_t pid = clickAt(ok->outsideOrigin() + ok->outsideExtent().half());
    ASSERT_NE(pid, 0);
    // A click that never arrives ends the run by its time-out instead of hanging the test.
    dialog->timeout(20);
    EXPECT_EQ(dialog->edit(), dialog);
    EXPECT_FALSE(dialog->timedOut());
    EXPECT_EQ(dialog->selectedButton(), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    driver->flush();
    expectScreenShowsBackingImage("afterdialog.png");
}

}  // namespace
}  // namespace qel
