/*
 * Checks the arithmetic, defaults and print file handling of the print settings. The settings are
 * one shared object reached through printSettings(), so the fixture copies them before a test and
 * puts the copy back afterwards. Opening a print file joins settings and driver: the driver takes
 * folder and page number from the settings, makes the file and passes it to initPrintFile, whose
 * mark is then read back from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/printsettings.h"
#include "toolkit/tests/recordingdriver.h"

namespace qel {

// A driver that writes a mark into every print file it is handed.
class PrintFileDriver : public RecordingDriver {
    QEL_CLASS(PrintFileDriver, RecordingDriver)
public:
    void initPrintFile(std::FILE* file) override { std::fputs("init\n", file); }
};
QEL_DEFINE_CLASS(PrintFileDriver, nullptr);

namespace {

class PrintSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { saved = printSettings(); }
    void TearDown() override { printSettings() = saved; }
    PrintSettings saved;
};

TEST_F(PrintSettingsTest, PrinterExpansionAndPageSize) {
    // The expected figures fit resolution times print expansion, in hundreds, held between 1 and
    // 8: 300 * 0.75 = 225 gives 2, 75 gives 1 and 1200 gives 8.
    const struct {
        int dpi;
        double expansion;
        int overall;
    } cases[] = {{300, 0.75, 2}, {0, 0.75, 1}, {1200, 1.0, 8}, {600, 1.0, 6}, {75, 1.0, 1}};
    PrintSettings& s = printSettings();
    for (const auto& c : cases) {
        s.printerDpi = static_cast<std::int16_t>(c.dpi);
        s.printExpansion = c.expansion;
        EXPECT_EQ(s.overallPrinterExpansion(), c.overall) << c.dpi << " " << c.expansion;
    }
    s.printerDpi = 300;
    s.printExpansion = 0.75;
    s.setPaperWidth(210);
    s.setPaperHeight(297);
    s.printLandscape = 1;
    // The overall expansion of 2 brings 300 dpi down to 150. Landscape takes the width from the
    // 297 mm side: 297 / 25.4 * 150 = 1753.9, cut to 1753.
    EXPECT_EQ(s.printedPageWidth(), 1753);
    EXPECT_EQ(s.printedPageHeight(), 1240);
    s.printLandscape = 0;
    EXPECT_EQ(s.printedPageWidth(), 1240);
}

TEST_F(PrintSettingsTest, DefaultsAndCommandsWithoutLeadingBlanks) {
    PrintSettings d;
    EXPECT_EQ(d.printCommand, "/tmp/qelprint");
    EXPECT_EQ(d.printExpansion, 1.0);
    EXPECT_EQ(d.plotterExtent.x(), 10000);
    printSettings().setPrintCommand(" \t /var/out");
    printSettings().setPlotCommand("  plot");
    EXPECT_EQ(printSettings().printCommand, "/var/out");
    EXPECT_EQ(printSettings().plotCommand, "plot");
}

TEST_F(PrintSettingsTest, NumberedPrintFilesAndRefusedPipes) {
    TempFolder dir;
    auto* d = PrintFileDriver::new_();
    d->install({10, 10});
    PrintSettings& s = printSettings();
    s.printFileCounter = 1;
    s.printToFile = 0;
    s.setPrintCommand(dir.path().c_str());
    EXPECT_EQ(raisedCode([&] { d->openPrintFile(); }), 999);
    s.printToFile = 1;
    // Set directly, because setPrintCommand would strip the blanks that this check must look past.
    s.printCommand = "  | lpr";
    EXPECT_NE(raised([&] { d->openPrintFile(); }).message.find("Pipes not supported on this system"), std::string::npos);
    s.setPrintCommand(dir.path().c_str());
    for (const char* name : {"page1", "page2"}) {
        std::FILE* f = d->openPrintFile();
        EXPECT_EQ(d->printFile(), f);
        d->closePrintFile(f);
        EXPECT_EQ(d->printFile(), nullptr);
        std::ifstream in(dir.file(name));
        std::string line;
        EXPECT_TRUE(std::getline(in, line)) << name;
        EXPECT_EQ(line, "init");
    }
    // A link planted where a page goes is not followed.
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("page3"));
    EXPECT_NE(raised([&] { d->openPrintFile(); }).code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
    s.setPrintCommand((dir.path() + "/missing").c_str());
    const Raised missing = raised([&] { d->openPrintFile(); });
    EXPECT_NE(missing.code, 0);
    // The failed page3 used up its number, so this attempt is for page4; the two refusals before
    // page1 used none.
    EXPECT_NE(missing.message.find("missing/page4"), std::string::npos) << missing.message;
    d->free();
}

}  // namespace
}  // namespace qel
