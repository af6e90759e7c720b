// Typing values into objects' open views, as a user does: a Real Constant opened from
// its icon takes a number, a Formula opened from its icon takes a new expression, and
// the run from the Debug menu computes with both. Run once without a window manager
// and once under twm.

#include <chrono>
#include <string>
#include <thread>

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* typedValuesProgram();

namespace {

// The program: a Real Constant of 1 feeds the Formula A+1, whose result To StdOut
// prints; all three show their icons. Each open view has its field where its icon was.
constexpr Point typedConstant{68, 140};
constexpr Point typedFormula{68, 290};
constexpr Box typedConstantArea{20, 100, 120, 60};
constexpr Box typedFormulaArea{8, 250, 140, 60};
constexpr Point typedAwayFromFields{300, 400};
constexpr Point debugTitle{144, 10};

}  // namespace

class TypeIntoOpenViews : public Walkthrough {
protected:
    std::string programSource() const override { return typedValuesProgram(); }

    void doubleClick(Point p) {
        moveTo(p);
        xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    }
    // Opens the object whose icon is at p: its open view covers more of the area.
    Picture open(Point icon, Box area, const char* name) {
        const Picture before = settled();
        doubleClick(icon);
        return settledWhen([&](const Picture& s) { return s.crop(area) != before.crop(area); }, name);
    }
    // Replaces the text of the field at p, up to a few characters long.
    void retype(Point p, const char* text) {
        click(p);
        xdotool({"key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
        xdotool({"type", "--delay", "60", text});
    }
    // What qel printed, once it holds the text or after half a minute.
    std::string printedOnce(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (printed().find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return printed();
    }
};

TEST_P(TypeIntoOpenViews, TheRunFromTheMenuComputesWithTheTypedValues) {
    open(typedConstant, typedConstantArea, "constant-opened");
    retype(typedConstant, "42");
    key("Return");
    open(typedFormula, typedFormulaArea, "formula-opened");
    retype(typedFormula, "A*10");
    // Leaving the field takes the expression.
    click(typedAwayFromFields);
    const Picture typed = settled();
    click(debugTitle);
    Box menu;
    const Picture shown = settledWhen(
        [&](const Picture& s) {
            menu = s.changed(typed, {0, menuBarBottom, s.width, s.height - menuBarBottom});
            return !menu.empty() && !textBands(s, menu).empty();
        },
        "debug-menu");
    if (menu.empty()) return;
    click({menu.x + 30, textBands(shown, menu)[0]});  // Run/Resume
    EXPECT_EQ(printedOnce("\n"), "420\n") << "the screen is in " << keep(settled(), "ran");
}

INSTANTIATE_TEST_SUITE_P(Screen, TypeIntoOpenViews, ::testing::Values(false, true), screenName);

}  // namespace qel
