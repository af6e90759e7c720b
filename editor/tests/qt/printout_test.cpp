/*
 * Prints a program's window or a stream of lines into a PDF file in a temporary folder, then reads
 * the file back with pdfinfo, pdftotext and pdftoppm. The destination is MSPrint::printerChoice,
 * which all tests share: SetUp points it at the PDF file, the printer stream tests clear it first,
 * and TearDown resets it. The program tests load a file, print its window through a PrintLayout
 * and free the layout before they look at the pages.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinterInfo>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/genfield.h"
#include "editor/ppconfig.h"
#include "editor/prconfig.h"
#include "editor/tests/qt/goldenpicture.h"
#include "editor/viewclasses.h"
#include "model/ipfiler.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/testpaths.h"
#include "textio/printerio.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/msprint.h"
#include "toolkit/printlayout.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/qt/screenfixture.h"

namespace qel {
namespace {

// Runs the command through the shell and returns what it wrote to standard output. A command that
// cannot be started gives an empty string, and the exit status is not passed on, so a missing tool
// shows up as empty text or a page count of 0.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// A program's Main window printed into a PDF file, read back with the PDF tools.
class Printout : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        IPFiler::unbindClasses();
        // The view classes have to be bound before load() reads a program, and earlier bindings
        // are dropped first so that these are the ones in force.
        IPFiler::bindClasses(viewClassNamed);
        MSPrint::printerChoice.outputFile = pdf();
        options = PPConfig::new_();
    }
    void TearDown() override {
        MSPrint::printerChoice = {};
        options->free();
        // Null when the test loaded nothing or the file could not be read. The program goes before
        // the class bindings and the screen driver do.
        if (program) program->free();
        IPFiler::unbindClasses();
        ScreenDriverTest::TearDown();
    }
    std::string pdf() const { return out.file("printout.pdf"); }
    // Reads a program from the test data and returns the window of its top context, or null if
    // there is none. The program itself stays in the fixture, which frees it in TearDown.
    ContextCarrier* load(const char* name) {
        std::ifstream file(std::string(testDataDir()) + "/" + name, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        Owned<MemStream> in(MemStream::new_());
        // The string from content.str() is a temporary that ends with this statement, so the
        // stream is given a copy of its own.
        in->readFromMemory(sc_strdup(content.str().c_str()));
        program = ProgramFile::getContextFrom(in.get(), false);
        if (!program) return nullptr;
        // Types are inferred before the line colours are updated, because a line takes its colour
        // from the type it carries.
        program->inferAllContexts();
        ContextCarrier* w = ContextCarrier::forContext(program);
        if (w && w->detailView()) w->detailView()->updateLineColors();
        return w;
    }
    // The layout as the printing commands start it, with a fixed date.
    PrintLayout* layout() {
        PrintLayout* l = PrintLayout::new_();
        l->setMainTitle("drawnprogram.qel");
        l->dateView()->str("Tue Dec 15 12:00:00 2026");
        // Fits the date view to the new text. Without a fixed date the printed page would differ
        // from its golden picture on every run. The caller frees the layout.
        l->dateView()->setDefaultExtent();
        return l;
    }
    int pages() {
        const std::string info = run("pdfinfo '" + pdf() + "'");
        const std::size_t at = info.find("Pages:");
        // Skips the six characters of "Pages:"; atoi then passes over the blanks, so "Pages:   4"
        // gives 4. Without that entry the result is 0.
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
    }
    std::string text(int page) {
        // The same number as first and last page limits the text to one page, counted from 1. The
        // final "-" sends it to standard output, where run() collects it.
        return run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf() +
                   "' -");
    }

    TempFolder out;
    RootContext* program = nullptr;
    PPConfig* options = nullptr;
};

// The work area with its four objects and three lines on a lettered grid, stamped with
// the objects' numbers; then, under one title, each object's picture with its number.
TEST_F(Printout, AProgramsMainWindowPrintsAsAPageMatchingItsGoldenPicture) {
    ContextCarrier* w = load("drawnprogram.qel");
    ASSERT_NE(w, nullptr);
    options->shouldPrintObjects(true);
    PrintLayout* l = layout();
    w->printAllUsingDriver("Main", options, l);
    l->free();
    ASSERT_EQ(pages(), 1);
    const std::string page = text(1);
    for (const char* expected : {"drawnprogram.qel", "Main: Detail View, Total Objects: 4", "Main: Object Views", "(M.1)"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << " in\n" << page;
    const std::string png = out.file("page");
    // With -singlefile the tool appends ".png" to the name itself, so the name is passed without
    // it and completed when the picture is loaded.
    run("pdftoppm -r 60 -png -singlefile '" + pdf() + "' '" + png + "'");
    QImage picture(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(picture.isNull());
    // No boxes are masked, so the printed text too has to match pixel for pixel, unlike the text
    // in pictures of views.
    expectGoldenPicture(picture.convertToFormat(QImage::Format_RGB32), {}, "printedprogram.png");
}

// An object moved far from the others makes the work area larger than a page: it is
// printed in page-sized tiles, and the titles' pages are listed on an index page.
TEST_F(Printout, AWorkAreaLargerThanAPageBreaksIntoTilesAndEndsWithAnIndex) {
    ContextCarrier* w = load("drawnprogram.qel");
    ASSERT_NE(w, nullptr);
    // Index 3 is the last of the program's four objects.
    View* far = w->detailView()->deviceAt(3);
    far->outsideOrigin(far->outsideOrigin() + PackedPoint(1500, 2000));
    PrintLayout* l = layout();
    w->printAllUsingDriver("Main", options, l);
    // A second group in the same layout gives the index another title to list, and its line marks
    // the last page before the index.
    l->startGroup();
    l->addTitle("Main: Afterwards");
    l->addTextToBottom("a line after the tiles");
    l->endGroup();
    l->free();
    const int n = pages();
    // The index is itself one of the n pages, so at least three come before it. With n = 5 the
    // index is page 5, the added line is on page 4, and the index has to contain "4".
    ASSERT_GE(n, 4);
    EXPECT_NE(text(1).find("Main: Detail View"), std::string::npos);
    const std::string index = text(n);
    EXPECT_NE(index.find("Index Page"), std::string::npos) << index;
    // Under the level it shares with the title before it.
    EXPECT_EQ(index.find("Main: Afterwards"), std::string::npos) << index;
    EXPECT_NE(index.find("Afterwards"), std::string::npos) << index;
    EXPECT_NE(text(n - 1).find("a line after the tiles"), std::string::npos);
    EXPECT_NE(index.find(std::to_string(n - 1)), std::string::npos) << index;
}

// A To Printer stream prints where the print dialog chose: here the PDF file it names.
TEST_F(Printout, APrinterStreamPrintsItsLinesIntoThePdfFileOfThePrintDialog) {
    // Drops the file name SetUp stored, so that it can reach the printer only through the dialog.
    MSPrint::printerChoice = {};
    PrConfig* dialog = PrConfig::globalPrintConfig();
    dialog->toFileBox()->setState(true);
    dialog->fileField()->str(pdf().c_str());
    dialog->takeChoice();
    Owned<PrinterIO> printer(PrinterIO::new_());
    printer->open();
    // The last piece has no newline, and the test expects it to be absent from the page even after
    // close().
    const std::string lines = "first printed line\nsecond printed line\nnot ended";
    printer->putBytesCount(lines.data(), static_cast<int>(lines.size()));
    printer->close();
    PrConfig::freeGlobalPrintConfig();
    ASSERT_EQ(pages(), 1);
    const std::string page = text(1);
    // A text that is not found gives npos, the largest value. This check therefore fails if the
    // first line is missing but would pass if only the second were, which is why the next one
    // looks for the second by itself.
    EXPECT_LT(page.find("first printed line"), page.find("second printed line")) << page;
    EXPECT_NE(page.find("second printed line"), std::string::npos) << page;
    EXPECT_EQ(page.find("not ended"), std::string::npos) << page;
}

TEST_F(Printout, APrinterStreamWithoutAnyPrinterRefusesToStartItsJob) {
    // With a default printer the stream would have somewhere to print, and the refusal could not
    // be seen.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
    // The PDF file chosen in SetUp would also count as a destination, so it is cleared.
    MSPrint::printerChoice = {};
    Owned<PrinterIO> printer(PrinterIO::new_());
    const Raised r = raised([&] { printer->open(); });
    EXPECT_EQ(r.code, 801);
    EXPECT_NE(r.message.find("No default printer is configured for this system."), std::string::npos) << r.message;
    EXPECT_FALSE(printer->isOpenForWrite());
    // The error was raised on purpose and is cleared so that it does not outlast the test.
    errClear();
}

}  // namespace
}  // namespace qel
