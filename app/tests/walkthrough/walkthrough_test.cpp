// The walkthrough's steps, in the order a user meets them, run once without a window
// manager and once under twm. A step that cannot pass before a behaviour it needs is
// built says so in its disabled field and is skipped with that reason.

#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

namespace {

// What the program on the command line shows, in the main window's coordinates.
constexpr std::uint32_t frameBodyColor = 0x78b8d2;
constexpr int menuBarBottom = 20;
constexpr int statusBarHeight = 24;
// The Formula object: a point on it away from its pins, and its label inside the border.
constexpr Point formulaFrame{212, 124};
constexpr Box formulaLabel{200, 108, 44, 20};
// Far enough to leave every other object alone; the frame lands on the grid near there.
constexpr Point dragBy{60, 100};
constexpr int gridSlack = 10;
constexpr Box mainWindowTitle{4, 26, 400, 18};

bool dark(std::uint32_t c) { return ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff) < 3 * 96; }

// The titles of the menu bar: runs of dark pixels apart by more than a letter's gap.
std::vector<Box> menuTitles(const Picture& window) {
    std::vector<Box> titles;
    int gap = 100;
    for (int x = 0; x < window.width; ++x) {
        bool ink = false;
        for (int y = 2; y < menuBarBottom - 2 && !ink; ++y) ink = dark(window.at(x, y));
        if (ink && gap > 5) titles.push_back({x, 0, 1, menuBarBottom});
        if (ink) titles.back().width = x - titles.back().x + 1;
        gap = ink ? 0 : gap + 1;
    }
    return titles;
}

// Rows of text inside a box: bands of rows with pixels off the white ground, greyed
// entries included.
int textRows(const Picture& p, Box box) {
    int rows = 0;
    bool inRow = false;
    for (int y = box.y + 2; y < box.bottom() - 2; ++y) {
        bool ink = false;
        for (int x = box.x + 2; x < box.right() - 2 && !ink; ++x) ink = p.at(x, y) != 0xffffff;
        if (ink && !inRow) ++rows;
        inRow = ink;
    }
    return rows;
}

// Whether the box's outline is drawn whole in the colour: a menu's border shows on all
// four sides only when nothing covers it.
bool outlined(const Picture& p, Box box) {
    int drawn = 0, length = 0;
    for (int x = box.x; x < box.right(); ++x, length += 2) drawn += dark(p.at(x, box.y)) + dark(p.at(x, box.bottom() - 1));
    for (int y = box.y; y < box.bottom(); ++y, length += 2) drawn += dark(p.at(box.x, y)) + dark(p.at(box.right() - 1, y));
    return length > 0 && drawn * 100 >= length * 95;
}

Box shifted(Box b, Point d) { return {b.x + d.x, b.y + d.y, b.width, b.height}; }

// Whether the patch shows in the picture at box, or moved from there by at most slack.
bool shownNear(const Picture& picture, const Picture& patch, Box box, int slack) {
    for (int dy = -slack; dy <= slack; ++dy)
        for (int dx = -slack; dx <= slack; ++dx)
            if (picture.crop(shifted(box, {dx, dy})) == patch) return true;
    return false;
}

}  // namespace

class WalkthroughSteps : public Walkthrough {
public:
    struct Step {
        const char* name;
        void (WalkthroughSteps::*run)(int);
        int argument;
        // Why the step cannot pass yet, naming the behaviour it waits for; nil when it runs.
        const char* disabled;
    };
    static const std::vector<Step> steps;

    // The program named on the command line is drawn without any input.
    void startWithAFile(int) {
        const Picture screen = settledWhen(
            [&](const Picture& s) { return s.count({0, 0, 10000, 10000}, frameBodyColor) > 400; },
            "start");
        expectGolden(screen, "start");
    }

    // A click on the title opens its menu below it, whole and above every window; Esc
    // closes it and the screen is as before.
    void openMenu(int index) {
        const Picture before = settled();
        const std::vector<Box> titles = menuTitles(before);
        ASSERT_GT(static_cast<int>(titles.size()), index) << "the menu bar shows " << titles.size() << " titles";
        const Box title = titles[index];
        const Box w = window();
        const Box below{0, menuBarBottom, w.width, w.height - menuBarBottom};
        click({title.x + title.width / 2, menuBarBottom / 2});
        Box menu;
        const Picture open = settledWhen(
            [&](const Picture& s) {
                menu = s.changed(before, below);
                return !menu.empty() && menu.y - below.y < 4 && std::abs(menu.x - title.x) < 16 &&
                       outlined(s, menu) && textRows(s, menu) >= 2;
            },
            "menu");
        if (index == 0) expectGolden(open, "filemenu");
        key("Escape");
        // The status bar's text may change; the rest is as it was.
        const Box aboveStatusBar{0, 0, w.width, w.height - statusBarHeight};
        settledWhen([&](const Picture& s) { return s.crop(aboveStatusBar) == before.crop(aboveStatusBar); },
                    "menu-closed");
    }

    // A press on an object and a drag move the object, with its outline on the way; the
    // main window stays where it is.
    void dragAnObject(int) {
        const Picture before = settled();
        const Picture title = before.crop(mainWindowTitle);
        const Picture label = before.crop(formulaLabel);
        const Box target = shifted(formulaLabel, dragBy);
        press(formulaFrame);
        moveTo({formulaFrame.x + dragBy.x / 2, formulaFrame.y + dragBy.y / 2});
        moveTo({formulaFrame.x + dragBy.x, formulaFrame.y + dragBy.y});
        const Picture dragging = settled();
        release();
        EXPECT_EQ(dragging.crop(mainWindowTitle), title) << "the main window moved; see " << keep(dragging, "dragging");
        const Box outline{target.x - 16, target.y - 16, target.width + 32, target.height + 32};
        EXPECT_FALSE(dragging.changed(before, outline).empty()) << "no outline while dragging; see " << keep(dragging, "dragging");
        const Picture after =
            settledWhen([&](const Picture& s) { return shownNear(s, label, target, gridSlack); }, "dragged");
        EXPECT_EQ(after.crop(mainWindowTitle), title) << "the main window moved";
        EXPECT_FALSE(shownNear(after, label, formulaLabel, 0)) << "the object is still where it was";
        expectGolden(after, "dragged");
    }

    // The window laid out again at once for its new size: the status bar along the new
    // bottom edge.
    void resizeTheWindow(int) {
        const Picture before = settled();
        // The bar's top edge, not its text: the text shows what the pointer rests on.
        const Box bar{0, before.height - statusBarHeight, 300, 3};
        const Picture statusBar = before.crop(bar);
        xdotool({"windowsize", std::to_string(window_), "900", "680"});
        const Picture after = settledWhen(
            [&](const Picture& s) {
                return s.height == 680 && s.crop({0, s.height - statusBarHeight, 300, 3}) == statusBar;
            },
            "resized");
        expectGolden(after, "resized");
    }
};

const std::vector<WalkthroughSteps::Step> WalkthroughSteps::steps{
    {"start with a file", &WalkthroughSteps::startWithAFile, 0, nullptr},
    {"open the File menu", &WalkthroughSteps::openMenu, 0, nullptr},
    {"open the Edit menu", &WalkthroughSteps::openMenu, 1, nullptr},
    {"open the View menu", &WalkthroughSteps::openMenu, 2, nullptr},
    {"open the Debug menu", &WalkthroughSteps::openMenu, 3, nullptr},
    {"open the Flow menu", &WalkthroughSteps::openMenu, 4, nullptr},
    {"open the Device menu", &WalkthroughSteps::openMenu, 5, nullptr},
    {"open the I/O menu", &WalkthroughSteps::openMenu, 6, nullptr},
    {"open the Data menu", &WalkthroughSteps::openMenu, 7, nullptr},
    {"open the Display menu", &WalkthroughSteps::openMenu, 8, nullptr},
    {"open the Window menu", &WalkthroughSteps::openMenu, 9, nullptr},
    {"open the Help menu", &WalkthroughSteps::openMenu, 10, nullptr},
    {"drag an object", &WalkthroughSteps::dragAnObject, 0, nullptr},
    {"resize the window", &WalkthroughSteps::resizeTheWindow, 0, nullptr},
};

TEST_P(WalkthroughSteps, EachStepShowsWhatTheUserExpects) {
    for (const Step& step : steps) {
        if (step.disabled) {
            std::cout << "[ disabled ] " << step.name << ": " << step.disabled << "\n";
            continue;
        }
        SCOPED_TRACE(step.name);
        const auto start = std::chrono::steady_clock::now();
        (this->*step.run)(step.argument);
        std::cout << "[ step     ] " << step.name << " ("
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
                  << " ms)\n";
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Screen, WalkthroughSteps, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderTwm" : "NoWindowManager"; });

}  // namespace qel
