// Making a user function from a selection, as a user does: a click on an object, Edit >
// Create UserFunction..., OK in the name dialog, Save; the saved program then prints
// what the original printed. Run once without a window manager and once under twm.

#include <chrono>
#include <string>
#include <thread>

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* qelrunPath();
const char* printingProgram();

namespace {

// The counting example: For Count feeds Square (A*A) and To StdOut, which prints both.
constexpr Point squareFrame{155, 100};
constexpr Box squareBox{120, 85, 70, 30};
constexpr Point editMenuTitle{55, 10};
// Cut, Copy, Paste, Select All, Delete Line, Clean Up Lines, Find, Find Results, Add To
// Panel, Align, Create UserObject, then Create UserFunction.
constexpr size_t createUserFunctionRow = 11;

}  // namespace

class UserFunctionFromASelection : public Walkthrough {
protected:
    std::string programSource() const override { return printingProgram(); }
};

TEST_P(UserFunctionFromASelection, TheSavedProgramPrintsWhatTheOriginalPrinted) {
    const Picture start = settled();
    click(squareFrame);
    const Picture selected = settledWhen([&](const Picture& s) { return s.crop(squareBox) != start.crop(squareBox); },
                                         "selected");
    Picture open;
    const Box menu = chooseFromMenu(selected, editMenuTitle, createUserFunctionRow, "edit-menu", open);
    // The name dialog comes up, above the middle of the screen and right of the menu, with
    // the next free name; Return accepts it.
    settledWhen(
        [&](const Picture& s) {
            return !s.changed(open, {menu.right(), menuBarBottom, s.width - menu.right(), s.height - menuBarBottom})
                        .empty();
        },
        "name-dialog");
    key("Return");
    settledWhen(
        [&](const Picture& s) { return s.crop(squareBox) != selected.crop(squareBox) && s.crop(menu) != open.crop(menu); },
        "call-placed");
    key("ctrl+s");
    const std::string saved = program_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fileText(saved).find("(callFunc \"UserFunction1\")") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string text = fileText(saved);
    ASSERT_NE(text.find("(UserFunctions"), std::string::npos) << "not saved with its function; see " << keep(settled(), "saved");
    const std::string before = runToEnd({qelrunPath(), printingProgram()}, folder_.path());
    const std::string after = runToEnd({qelrunPath(), saved}, folder_.path());
    EXPECT_NE(before.find("9 squared is 81"), std::string::npos) << before;
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Screen, UserFunctionFromASelection, ::testing::Values(false, true), screenName);

}  // namespace qel
