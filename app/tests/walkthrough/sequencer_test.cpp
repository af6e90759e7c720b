// A Sequencer run from the editor: five tests of a user function's result (a boundary
// that passes, a limit that fails, a tolerance, a percentage tolerance, one disabled)
// and a summary that returns the passes as digits; its Log output shown in an
// AlphaNumeric. Then a test's limit is edited in the sequence transaction dialog,
// opened with a double click on its line, and the run shows the test passing.

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* sequencerProgram();

namespace {

constexpr Point currentLine{165, 115};
// Inside the Return display's field.
constexpr Box returnField{458, 106, 95, 12};
constexpr std::uint32_t dialogTitle = 0x000080;
constexpr int dialogWidth = 452;

}  // namespace

class SequencerFromTheEditor : public Walkthrough {
protected:
    std::string programSource() const override { return sequencerProgram(); }
};

TEST_P(SequencerFromTheEditor, TheLogShowsEachTestAndAnEditedLimitPasses) {
    settledWhen([](const Picture& s) { return !showsText(s, returnField); }, "loaded");
    click(runButton);
    // Return 1101: current's 2 < 2 fails; the Log lists name, result and pass of each.
    const Picture ran = settledWhen(
        [](const Picture& s) { return showsText(s, returnField) && s.count(statusBar(s), importantStatus) == 0; },
        "ran");
    expectGolden(ran, "sequencerran");

    moveTo(currentLine);
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    // The highlighted line is drawn in the title's colour too: the dialog is found by
    // its title's top and right end, which lie beyond the line.
    const Box found = titleBarShown(dialogTitle, 80, 350, "transaction-dialog");
    if (found.empty()) return;
    const Point dialog{found.right() - dialogWidth, found.y};
    // The limit's value, at the end of the test's limits row.
    click({dialog.x + 420, dialog.y + 60});
    settled();
    xdotool({"key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    xdotool({"type", "3"});
    settled();
    click({dialog.x + 196, dialog.y + 212});
    settled();
    click(runButton);
    // The line reads "current (2) < 3"; Return 1111: every enabled test passes.
    const Picture edited = settledWhen(
        [&](const Picture& s) {
            return s.crop(returnField) != ran.crop(returnField) && s.count(statusBar(s), importantStatus) == 0;
        },
        "edited-ran");
    expectGolden(edited, "sequenceredited");
}

INSTANTIATE_TEST_SUITE_P(Screen, SequencerFromTheEditor, ::testing::Values(false, true), screenName);

}  // namespace qel
