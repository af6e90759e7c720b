#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/owned.h"
#include "textio/printerio.h"
#include "toolkit/tests/paperdriver.h"

namespace qel {
namespace {

class PrinterPages : public PrintingTest {
protected:
    void put(const std::string& bytes) { printer->putBytesCount(bytes.data(), static_cast<int>(bytes.size())); }
    Owned<PrinterIO> printer{PrinterIO::new_()};
};

// Lines of a printer stream go one under another from the page's top, with no page
// header; a line that does not fit starts the next page; the job prints at close.
TEST_F(PrinterPages, LinesFillPagesWithoutAHeaderAndPrintWhenTheJobEnds) {
    PrintingScreen::paperSize = {600, 40};
    printer->open();
    put("one\ntwo\n\nfour\nfive\ntail");
    ASSERT_EQ(Paper::pages.size(), 1u);
    printer->close();
    EXPECT_EQ(Paper::pages, (std::vector<Page>{{"'one' 0,0", "'two' 0,13", "'' 0,26"}, {"'four' 0,0", "'five' 0,13"}}));
}

}  // namespace
}  // namespace qel
