/*
 * Drives a printer stream against a recording printer and checks which lines reach a job and when
 * the job ends. The recorder must exist before the stream opens, since its constructor installs
 * the job starter and empties the static records that the expectations read.
 */
#include "textio/printerio.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "textio/tests/recordingprintjob.h"

namespace qel {
namespace {

using Lines = RecordingPrinter::Lines;

void put(PrinterIO* printer, const std::string& bytes) {
    printer->putBytesCount(bytes.data(), static_cast<int>(bytes.size()));
}

// Lines reach the job as their line feeds come; what follows the last one is dropped.
TEST(PrinterIO, WholeLinesArePrintedAndTheJobEndsAtClose) {
    RecordingPrinter printer;
    Owned<PrinterIO> io(PrinterIO::new_());
    io->open();
    EXPECT_TRUE(io->isOpenForWrite());
    put(io.get(), "a");
    put(io.get(), "b\n\nc");
    // "a" waits for the line feed that comes with the second put, so the two make one line "ab";
    // the next line feed gives an empty line, and "c" is still held back.
    EXPECT_EQ(RecordingPrinter::open, (Lines{"ab", ""}));
    EXPECT_TRUE(RecordingPrinter::printed.empty());
    io->close();
    EXPECT_FALSE(io->isOpenForWrite());
    EXPECT_EQ(RecordingPrinter::printed, (std::vector<Lines>{{"ab", ""}}));
    // Opening again prints the job in progress and starts another.
    io->open();
    put(io.get(), "x\n");
    io->open();
    put(io.get(), "y\n");
    // Destroying the stream must end job "y" just as a close does.
    io.reset();
    EXPECT_EQ(RecordingPrinter::printed, (std::vector<Lines>{{"ab", ""}, {"x"}, {"y"}}));
}

TEST(PrinterIO, APrinterCannotBeRewoundOrCleared) {
    RecordingPrinter printer;
    Owned<PrinterIO> io(PrinterIO::new_());
    io->open();
    const struct {
        const char* what;
        void (PrinterIO::*op)();
    } cases[] = {{"Rewind", &PrinterIO::rewindRead}, {"Rewind", &PrinterIO::rewindWrite}, {"Clear", &PrinterIO::clear}};
    for (const auto& c : cases) {
        const Raised r = raised([&] { (io.get()->*c.op)(); });
        EXPECT_EQ(r.code, 313) << c.what;
        EXPECT_NE(r.message.find(std::string(c.what) + " is not supported for Printer"), std::string::npos) << r.message;
        errClear();
    }
    // The refused operations must leave the stream as it was.
    EXPECT_TRUE(io->isOpenForWrite());
}

}  // namespace
}  // namespace qel
