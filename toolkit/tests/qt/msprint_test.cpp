/*
 * Prints view trees to a PDF file and checks both the file and the state of the drivers around it.
 * The fixture points the shared printer choice at a file in a temporary folder, and a printer
 * opened on the screen driver draws the views attached to it with each renderPage. Views are moved
 * to the printer by attachTo, and the tests detach them again before they free the printer.
 * Throughout, the screen driver has to remain the current driver, even when a view raises an error
 * while it draws.
 */
#include <gtest/gtest.h>

#include <QPrinterInfo>

#include <string>

#include "runtime/testsupport/raised.h"
#include "toolkit/msprint.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/tests/qt/testviews.h"

namespace qel {
namespace {

class Printing : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        MSPrint::printerChoice.outputFile = out.file("printout.pdf");
        panel = ChromePanel::new_();
        panel->outsideExtent({200, 120});
        panel->outsideOrigin({50, 50});
    }
    void TearDown() override {
        // The printer choice is static, so it is cleared for the tests that follow. The panel is
        // freed while the driver still exists.
        MSPrint::printerChoice = {};
        panel->free();
        ScreenDriverTest::TearDown();
    }
    MSPrint* printer() {
        // A null printer is handed on as it is, so callers assert on the result before they use
        // it.
        MSPrint* p = MSPrint::openGeometry(nullptr, nullptr);
        if (p) p->realDisplayDriver(driver);
        return p;
    }
    TempFolder out;
    ChromePanel* panel = nullptr;
};

int occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

TEST_F(Printing, TwoPagesMakeAValidPdfFile) {
    MSPrint* p = printer();
    ASSERT_NE(p, nullptr);
    panel->attachTo(p);
    p->renderPage();
    EXPECT_EQ(currentDispDriver, driver);
    p->renderPage();
    panel->attachTo(nullptr);
    p->free();
    const std::string pdf = fileText(out.file("printout.pdf"));
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // The end mark must begin within the last 10 bytes. The size check above also keeps this
    // subtraction from wrapping below zero.
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 10), std::string::npos);
    // The character after the word is part of each search, because a bare "/Type /Page" would also
    // match the "/Type /Pages" node of the page tree.
    EXPECT_EQ(occurrences(pdf, "/Type /Page\n") + occurrences(pdf, "/Type /Page\r") +
                  occurrences(pdf, "/Type /Page/") + occurrences(pdf, "/Type /Page "),
              2);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
}

TEST_F(Printing, PagesAreHundredthsOfAnInchOverThePrintExpansion) {
    MSPrint* p = MSPrint::openGeometry(nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isPrinter());
    // Adding 300 rounds to the nearest hundredth: 4960 dots give 496300 / 600 = 827. With a print
    // expansion of 2 the extent below is then 827 / 2 = 413.
    const int width = (p->horzRes() * 100 + 300) / 600;  // at 600 dots per inch
    EXPECT_EQ(p->extent().x(), width);
    driver->printExpansion(2.0);
    p->realDisplayDriver(driver);
    EXPECT_EQ(p->extent().x(), width / 2);
    EXPECT_EQ(p->fontTable(), driver->fontTable());
    p->free();
    // The printer shared this table with the driver, so freeing the printer must leave it in
    // place.
    EXPECT_NE(driver->fontTable(), nullptr);
}

TEST_F(Printing, APageIsDrawnOnThePrinterWhileTheScreenDriverStaysCurrent) {
    MSPrint* p = printer();
    ASSERT_NE(p, nullptr);
    Swatch* swatch = Swatch::new_();
    swatch->outsideExtent({20, 10});
    swatch->attachTo(p);
    p->renderPage();
    // The swatch notes two things while it draws: the driver it draws on, which is the printer,
    // and the current driver, which is still the screen.
    EXPECT_EQ(swatch->drawnOn, p);
    EXPECT_EQ(swatch->screenWhileDrawn, driver);
    swatch->attachTo(nullptr);
    swatch->free();
    p->free();
}

TEST_F(Printing, AnErrorWhileAPageDrawsGoesOnAndTheScreenDriverStaysCurrent) {
    MSPrint* p = printer();
    ASSERT_NE(p, nullptr);
    panel->failing = true;
    panel->attachTo(p);
    // The failing panel raises 999 in the middle of the page; renderPage must pass the code on to
    // its caller.
    EXPECT_EQ(raisedCode([&] { p->renderPage(); }), 999);
    EXPECT_EQ(currentDispDriver, driver);
    panel->attachTo(nullptr);
    p->free();
}

TEST_F(Printing, WithoutAnyPrinterRaises801) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
    // Takes back the output file that SetUp chose, since with a file to print to the missing
    // printer would not matter.
    MSPrint::printerChoice = {};
    const Raised r = raised([] { MSPrint::openGeometry(nullptr, nullptr); });
    EXPECT_EQ(r.code, 801);
    EXPECT_NE(r.message.find("No default printer is configured for this system."), std::string::npos) << r.message;
}

}  // namespace
}  // namespace qel
