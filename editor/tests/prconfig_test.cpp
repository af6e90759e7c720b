/*
 * Exercises the printer dialog and the session-wide printerChoice() it writes to. The fixture
 * blanks that choice, builds a new dialog, and blanks the choice again afterwards, so no test
 * inherits another's printer or file. One test reads the layout and starting values; the other
 * sets the controls, calls takeChoice() and compares what reached printerChoice().
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/genfield.h"
#include "editor/prconfig.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/printsettings.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

class PrinterDialog : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        printerChoice() = {};
        dialog.reset(PrConfig::new_());
    }
    void TearDown() override {
        // The dialog goes while the base fixture's toolkit set-up is still in place, hence before
        // the base TearDown.
        dialog.reset();
        printerChoice() = {};
        WidgetTest::TearDown();
    }
    Owned<PrConfig> dialog;
};

// The file box spans the dialog; the two names stand below it, their fields aligned.
TEST_F(PrinterDialog, TheFileBoxSpansTheDialogAndTheNamesFieldsAreAligned) {
    ASSERT_EQ(dialog->lineCount(), 3);
    EXPECT_EQ(dialog->labelAt(0), dialog->toFileBox());
    EXPECT_EQ(dialog->argAt(0), dialog->toFileBox());
    EXPECT_EQ(dialog->argAt(1), dialog->fileField());
    EXPECT_EQ(dialog->argAt(2), dialog->printerField());
    EXPECT_EQ(dialog->fileField()->outsideLeft(), dialog->printerField()->outsideLeft());
    EXPECT_GT(dialog->printerField()->outsideTop(), dialog->fileField()->outsideTop());
    EXPECT_GT(dialog->fileField()->outsideTop(), dialog->toFileBox()->outsideTop());
    EXPECT_STREQ(dialog->fileField()->str(), "printout.pdf") << "a session starts printing to a file";
    EXPECT_TRUE(dialog->toFileBox()->isActive());
}

// A file is printed to only while the box is on; the printer's name is kept either way.
TEST_F(PrinterDialog, TheChoiceTakesTheFileOnlyWithTheBoxOn) {
    const struct {
        bool toFile;
        const char *file, *printer, *outputFile;
    } cases[] = {{true, "out.pdf", "", "out.pdf"}, {false, "out.pdf", "lab", ""}, {true, "x.pdf", "lab", "x.pdf"}};
    // One dialog serves all cases, and their order matters: the first leaves outputFile as
    // "out.pdf", so the empty string expected in the second shows that takeChoice() clears an
    // earlier file.
    for (const auto& c : cases) {
        dialog->toFileBox()->setState(c.toFile);
        dialog->fileField()->str(c.file);
        dialog->printerField()->str(c.printer);
        dialog->takeChoice();
        EXPECT_EQ(printerChoice().outputFile, c.outputFile) << c.file << " " << c.toFile;
        EXPECT_EQ(printerChoice().printerName, c.printer) << c.file << " " << c.toFile;
    }
}

}  // namespace
}  // namespace qel
