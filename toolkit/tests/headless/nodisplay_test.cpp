// The drivers on a machine without a display: the environment names none, so Qt runs
// off-screen. Under CTest every test is a process of its own, so each one starts Qt.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "runtime/testsupport/tempfolder.h"
#include "toolkit/msbitmap.h"
#include "toolkit/msprint.h"

namespace qel {
namespace {

// The bitmap and printer tests that this program shares with the screen driver's open
// it as a remote service does, hidden.
class NoDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(variable);
        MSWindow::startOptions.serviceMode = true;
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new NoDisplay);

class Headless : public ::testing::Test {
protected:
    void TearDown() override { MSWindow::startOptions.serviceMode = true; }
};

// A display that is named but cannot be reached counts as none.
TEST_F(Headless, AnUnreachableDisplayFallsBackToOffScreen) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "Qt was started by an earlier test of this process";
    ScopedEnv display{"DISPLAY", ":32767"};
    MSWindow::startOptions.serviceMode = false;
    EXPECT_EQ(MSWindow::openGeometry(nullptr, nullptr), nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
}

// A picture or a printout may be the first thing Qt starts for.
TEST_F(Headless, PicturesAndPrintoutsNeedNoDisplay) {
    MSBitmap* bitmap = MSBitmap::new_();
    View* plain = View::new_();
    plain->outsideExtent({12, 8});
    auto* picture = static_cast<QImage*>(bitmap->getImageOf(plain));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(12, 8));
    EXPECT_EQ(picture->pixel(5, 5), qRgb(255, 255, 255));
    bitmap->freeInternalImage(picture);
    plain->free();
    bitmap->free();

    TempFolder out;
    MSPrint::printerChoice.outputFile = out.file("printout.pdf");
    MSPrint* printer = MSPrint::openGeometry(nullptr, nullptr);
    MSPrint::printerChoice = {};
    ASSERT_NE(printer, nullptr);
    printer->renderPage();
    printer->free();
    EXPECT_EQ(fileText(out.file("printout.pdf")).substr(0, 5), "%PDF-");
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
}

// Outside service mode the main window would show nowhere: the screen driver answers
// nil, as when its window cannot be made.
TEST_F(Headless, TheScreenDriverOpensOnlyForAService) {
    MSWindow::startOptions.serviceMode = false;
    EXPECT_EQ(MSWindow::openGeometry(nullptr, "320x240+0+0"), nullptr);
    MSWindow::startOptions.serviceMode = true;
    MSWindow* service = MSWindow::openGeometry(nullptr, "320x240+0+0");
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(service->windowHandle()->isVisible());
    service->free();
}

}  // namespace
}  // namespace qel
