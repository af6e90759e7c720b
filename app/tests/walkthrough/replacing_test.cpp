// Replacing an object, as a user does: the Formula's object menu, Replace, a click on the
// object that is to take its place, a click where it is to stand. The replacement keeps the
// Formula's lines and the run shows its own result. Run once without a window manager and
// once under twm.

#include <chrono>
#include <string>
#include <thread>

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* replacingProgram();

namespace {

// A For Count of 10 feeding a Formula of A*2 feeding an AlphaNumeric; below, Square
// (A*A) without lines.
constexpr Point replacedFrame{192, 140};
constexpr Point replacementFrame{108, 243};
constexpr Box replacementBox{80, 228, 60, 32};
constexpr Point replacementPlace{188, 213};
constexpr Box replacementPlaceBox{150, 195, 80, 40};
// The title, Restore, Move, Size, Minimize, Clone, then Replace.
constexpr size_t replaceEntryRow = 6;
constexpr Box replacedDisplayField{265, 131, 100, 16};

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

class ReplaceAnObject : public Walkthrough {
protected:
    std::string programSource() const override { return replacingProgram(); }
};

TEST_P(ReplaceAnObject, TheReplacementKeepsTheLinesAndRunsItsOwnFormula) {
    const Picture start = settled();
    Picture open;
    const Box menu = chooseFromObjectMenu(start, replacedFrame, replaceEntryRow, "object-menu", open);
    settledWhen([&](const Picture& s) { return s.crop(menu) != open.crop(menu); }, "menu-closed");
    // The replacement chosen with a click, then put down with another.
    click(replacementFrame);
    moveTo({replacementPlace.x - 10, replacementPlace.y - 10});
    moveTo(replacementPlace);
    settled();
    click(replacementPlace);
    settledWhen(
        [&](const Picture& s) {
            return s.count(replacementBox, frameBodyColor) == 0 && s.count(replacementPlaceBox, frameBodyColor) > 200;
        },
        "replaced");

    key("ctrl+s");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (holds(fileText(program_), "A*2") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string saved = fileText(program_);
    EXPECT_FALSE(holds(saved, "A*2")) << "the Formula is still there:\n" << saved;
    // Square took the Formula's two lines: from the For Count and to the AlphaNumeric.
    for (const char* part : {"\"A*A\"", "(connect D0:1 D2:1)", "(connect D2:1 D1:1)"})
        EXPECT_TRUE(holds(saved, part)) << part << " is not in the saved program:\n" << saved;

    click(runButton);
    const Picture ran = settledWhen(
        [](const Picture& s) { return showsText(s, replacedDisplayField) && s.count(statusBar(s), importantStatus) == 0; },
        "replaced-ran");
    expectGolden(ran, "replacedran");
}

INSTANTIATE_TEST_SUITE_P(Screen, ReplaceAnObject, ::testing::Values(false, true), screenName);

}  // namespace qel
