#include <gtest/gtest.h>

#include "editor/tests/qt/goldenpicture.h"
#include "editor/workspaceframe.h"
#include "toolkit/dlgbox.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/window.h"

namespace qel {
namespace {

// The main window as qel opens it: the menu bar, the empty docks, the client area with
// the Main window in its cascade place and the status bar.
class MainWindowPicture : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        close();
        ASSERT_NE(open("800x600+0+0"), nullptr);
        MDIFrame::resetCascadeOrigin();
        frame = WorkspaceFrame::openOn(driver, WorkspaceFrame::modeFull);
    }
    void TearDown() override {
        frame->free();
        mainFrame = nullptr;
        ScreenDriverTest::TearDown();
    }
    WorkspaceFrame* frame = nullptr;
};

TEST_F(MainWindowPicture, MatchesItsGoldenPicture) { expectGoldenPictureOf(driver, frame, "mainwindow.png"); }

}  // namespace
}  // namespace qel
