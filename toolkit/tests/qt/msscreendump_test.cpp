/*
 * Dumps the window's view tree to a PNG file or to a printout and checks that the tree comes back
 * unchanged. The fixture attaches a blue backdrop and a red panel to the driver, counts the
 * driver's subviews and draws them once. After a dump, whether it worked or failed,
 * expectTreeGivenBack compares parents, position and count with that start. The two kinds of dump
 * differ on failure: the one to a file answers false, while the printed one lets the error go on
 * to the caller.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <fstream>
#include <iterator>
#include <string>

#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/msprint.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/tests/qt/testviews.h"

namespace qel {
namespace {

class ScreenDump : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        backdrop = Swatch::new_();
        backdrop->color = driver->allocColorByRGB(0, 0, 255);
        backdrop->outsideExtent(driver->extent());
        // Attached before the panel, so that the panel lies over the backdrop in the picture.
        backdrop->attachTo(driver);
        panel = Swatch::new_();
        panel->color = driver->allocColorByRGB(255, 0, 0);
        panel->outsideExtent({200, 120});
        panel->outsideOrigin({50, 50});
        panel->attachTo(driver);
        // Counted once both swatches are attached; the count also takes in any view the driver
        // holds by itself.
        viewsShown = driver->subViews()->size();
        driver->setErased(false);  // as the event loop does when it starts
        driver->display();
    }
    void TearDown() override {
        MSPrint::printerChoice = {};
        // Both views are detached before they are freed, and this happens before the base class
        // frees the driver they hang on.
        panel->attachTo(nullptr);
        backdrop->attachTo(nullptr);
        panel->free();
        backdrop->free();
        ScreenDriverTest::TearDown();
    }
    // The count is compared with the one from SetUp, so a test that attached a view of its own
    // must detach it before calling this.
    void expectTreeGivenBack() {
        EXPECT_EQ(panel->superView(), driver);
        EXPECT_EQ(backdrop->superView(), driver);
        EXPECT_EQ(panel->outsideOrigin(), PackedPoint(50, 50));
        ASSERT_NE(driver->subViews(), nullptr);
        EXPECT_EQ(driver->subViews()->size(), viewsShown);
    }
    TempFolder out;
    int viewsShown = 0;
    Swatch* backdrop = nullptr;
    Swatch* panel = nullptr;
};

TEST_F(ScreenDump, PngHasThePixelsTheWindowShows) {
    const std::string file = out.file("screen.png");
    ASSERT_TRUE(driver->screenDumpToFile(file.c_str()));
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(file), "PNG"));
    // Both pictures are brought to one format before the comparison, so a PNG loaded in another
    // pixel format does not count as different.
    const QImage shown = screen().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), shown.size());
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == shown);
    expectTreeGivenBack();
}

TEST_F(ScreenDump, AViewThatFailsToDrawLeavesNoFileAndTheTreeInPlace) {
    ChromePanel* failing = ChromePanel::new_();
    failing->outsideExtent({40, 30});
    failing->outsideOrigin({10, 10});
    failing->failing = true;
    failing->attachTo(driver);
    const std::string file = out.file("screen.png");
    // The error of the failing view is turned into a false answer here and does not reach the
    // test.
    EXPECT_FALSE(driver->screenDumpToFile(file.c_str()));
    // A stream that cannot open the path shows that no half-written file was left behind.
    EXPECT_FALSE(std::ifstream(file).good());
    EXPECT_EQ(failing->superView(), driver);
    failing->attachTo(nullptr);
    expectTreeGivenBack();
    failing->free();
}

TEST_F(ScreenDump, APrintoutThatFailsGivesTheTreeBackBeforeTheErrorGoesOn) {
    MSPrint::printerChoice.outputFile = out.file("screen.pdf");
    ChromePanel* failing = ChromePanel::new_();
    failing->outsideExtent({40, 30});
    failing->failing = true;
    failing->attachTo(driver);
    int raised = 0;
    // screenDump raises the error again, so the guard catches it and notes its code. The tree is
    // checked afterwards with the failing view still attached, as it has to be back by then.
    escGuard([&] { driver->screenDump(); }, [&](int code) { raised = code; });
    // Clears the error state so that it does not reach the checks and the teardown that follow.
    errClear();
    EXPECT_EQ(raised, 999);
    EXPECT_EQ(failing->superView(), driver);
    EXPECT_EQ(currentDispDriver, driver);
    failing->attachTo(nullptr);
    failing->free();
    expectTreeGivenBack();
}

TEST_F(ScreenDump, PrintedDumpIsAOnePagePdf) {
    MSPrint::printerChoice.outputFile = out.file("screen.pdf");
    driver->screenDump();
    std::ifstream in(MSPrint::printerChoice.outputFile, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    EXPECT_EQ(currentDispDriver, driver);
    expectTreeGivenBack();
}

}  // namespace
}  // namespace qel
