// The walkthrough's steps, in the order a user meets them, run once without a window
// manager and once under twm. A step that cannot pass before a behaviour it needs is
// built says so in its disabled field and is skipped with that reason.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* layoutlessProgram();

namespace {

// What the program on the command line shows, in the main window's coordinates.
// The Formula object: a point on it away from its pins, and its label inside the border.
constexpr Point placedFormulaFrame{212, 150};
constexpr Box formulaLabel{200, 134, 44, 20};
// Far enough to leave every other object alone; the frame lands on the grid near there.
constexpr Point dragBy{60, 100};
constexpr int gridSlack = 10;
constexpr Box mainWindowTitle{4, 52, 400, 18};
// The active window's title bar; only one window's at a time.
constexpr std::uint32_t activeTitleColor = 0x000080;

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

// The centre row of the last row of text inside a box.
int lastTextRow(const Picture& p, Box box) {
    int bottom = -1;
    for (int y = box.bottom() - 3; y > box.y + 1; --y) {
        bool ink = false;
        for (int x = box.x + 2; x < box.right() - 2 && !ink; ++x) ink = p.at(x, y) != 0xffffff;
        if (ink && bottom < 0) bottom = y;
        if (!ink && bottom >= 0) return (y + 1 + bottom) / 2;
    }
    return box.y + box.height / 2;
}

// The dialog's buttons below its title bar: the first row that crosses exactly three
// dark edges a button wide, their shaded bottoms, one box per button, left to right.
std::vector<Box> buttonsBelow(const Picture& p, Box titleBar) {
    constexpr int buttonWidth = 30, buttonHeight = 20;
    for (int y = titleBar.bottom() + 1; y < std::min(p.height, titleBar.bottom() + 200); ++y) {
        std::vector<Box> runs;
        int start = -1;
        for (int x = titleBar.x; x <= titleBar.right(); ++x) {
            const bool ink = x < titleBar.right() && dark(p.at(x, y));
            if (ink && start < 0) start = x;
            if (!ink && start >= 0) {
                if (x - start >= buttonWidth) runs.push_back({start, y + 1 - buttonHeight, x - start, buttonHeight});
                start = -1;
            }
        }
        if (runs.size() == 3) return runs;
    }
    return {};
}

// Distinct places where the colour shows: runs of columns holding it, apart by more
// than a few pixels.
int placesOf(const Picture& p, Box area, std::uint32_t c) {
    int places = 0, gap = 100;
    for (int x = area.x; x < area.right(); ++x) {
        const bool shown = p.count({x, area.y, 1, area.height}, c) > 0;
        if (shown && gap > 5) ++places;
        gap = shown ? 0 : gap + 1;
    }
    return places;
}

Point centre(Box b) { return {b.x + b.width / 2, b.y + b.height / 2}; }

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
        Picture open;
        openMenuOf(before, index, open);
        if (index == 0) expectGolden(open, "filemenu");
        key("Escape");
        settledWhen([&](const Picture& s) { return sameAboveStatusBar(s, before); }, "menu-closed");
    }

    // File > Exit with the program changed asks whether to save it; Cancel leaves qel and
    // the program as they were.
    void exitThenCancel(int) {
        const Picture before = settled();
        const std::vector<Box> buttons = exitAndAsk(before);
        if (buttons.size() != 3) return;
        click(centre(buttons[2]));
        // The lines the dialog covered are drawn again clipped to it, and a line's rounded
        // corner may come out a pixel apart; the dialog itself is thousands of pixels.
        const Box above{0, 0, before.width, before.height - statusBarHeight};
        settledWhen([&](const Picture& s) { return differingShare(s.crop(above), before.crop(above), 48) < 0.001; },
                    "cancelled");
        EXPECT_TRUE(qel_.running()) << "qel ended on Cancel";
    }

    // File > Exit answered No ends qel at once, cleanly, and leaves the file as it was.
    void exitThenDiscard(int) {
        const std::vector<Box> buttons = exitAndAsk(settled());
        if (buttons.size() != 3) return;
        click(centre(buttons[1]));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (qel_.running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_FALSE(qel_.running()) << "qel still runs after No";
        EXPECT_EQ(qel_.exitCode(), 0) << "qel wrote:\n" << fileText(folder_.file("qel.err"));
        EXPECT_EQ(fileText(program_), fileText(programSource())) << "the program file changed";
    }

    // A press on an object and a drag move the object, with its outline on the way; the
    // main window stays where it is.
    void dragAnObject(int) {
        const Picture before = settled();
        const Picture title = before.crop(mainWindowTitle);
        const Picture label = before.crop(formulaLabel);
        const Box target = shifted(formulaLabel, dragBy);
        press(placedFormulaFrame);
        moveTo({placedFormulaFrame.x + dragBy.x / 2, placedFormulaFrame.y + dragBy.y / 2});
        moveTo({placedFormulaFrame.x + dragBy.x, placedFormulaFrame.y + dragBy.y});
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

    // A right click on an object opens its menu at the pointer, titled with its kind;
    // Esc closes it.
    void openTheObjectMenu(int) {
        const Picture before = settled();
        const Point at{placedFormulaFrame.x + dragBy.x, placedFormulaFrame.y + dragBy.y};
        Box menu;
        const Picture open = objectMenuAt(before, at, menu);
        EXPECT_GE(textBands(open, menu).size(), 12U) << "see " << keep(open, "objectmenu");
        key("Escape");
        settledWhen([&](const Picture& s) { return s.crop(menu) == before.crop(menu); }, "object-menu-closed");
    }

    // Add Terminal > Data Input... from the object menu gives the Formula a new input:
    // its frame is drawn anew with one more pin.
    void addAnInputFromTheObjectMenu(int) {
        const Picture before = settled();
        const Point at{placedFormulaFrame.x + dragBy.x, placedFormulaFrame.y + dragBy.y};
        Box menu;
        const Picture open = objectMenuAt(before, at, menu);
        const std::vector<int> rows = textBands(open, menu);
        // The title, Restore, Move, Size, Minimize, Clone, Replace, Help, Properties,
        // Description, then Add Terminal.
        constexpr size_t addTerminalRow = 10;
        ASSERT_GT(rows.size(), addTerminalRow) << "see " << keep(open, "objectmenu");
        click({menu.x + 20, rows[addTerminalRow]});
        Box sub;
        const Picture subOpen = settledWhen(
            [&](const Picture& s) {
                // The sub-menu's left edge lies a few pixels over its menu's.
                sub = s.changed(open, {menu.right(), menu.y, s.width - menu.right(), s.height - menu.y});
                if (sub.empty()) return false;
                sub = s.changed(open, {sub.x - 8, sub.y, sub.width + 8, sub.height});
                while (sub.width > 0 && !dark(s.at(sub.x, sub.y + sub.height / 2))) ++sub.x, --sub.width;
                return outlined(s, sub) && textRows(s, sub) >= 4;
            },
            "add-terminal-menu");
        const std::vector<int> subRows = textBands(subOpen, sub);
        ASSERT_FALSE(subRows.empty()) << "see " << keep(subOpen, "add-terminal-menu");
        click({sub.x + 20, subRows[0]});
        const Box frameArea{at.x - 40, at.y - 40, 120, 80};
        settledWhen(
            [&](const Picture& s) {
                return s.crop(frameArea) != before.crop(frameArea) && s.crop(sub) == before.crop(sub);
            },
            "input-added");
    }

private:
    // Right-clicks at p and waits for the object menu: the box that opened there.
    Picture objectMenuAt(const Picture& before, Point p, Box& menu) {
        moveTo(p);
        xdotool({"click", "3"});
        return settledWhen(
            [&](const Picture& s) {
                menu = s.changed(before, {p.x - 8, p.y - 8, s.width - p.x + 8, s.height - p.y + 8});
                return !menu.empty() && outlined(s, menu) && textRows(s, menu) >= 10;
            },
            "object-menu");
    }

    // The status bar's text may change with what the pointer rests on; the rest may not.
    static bool sameAboveStatusBar(const Picture& s, const Picture& before) {
        const Box above{0, 0, before.width, before.height - statusBarHeight};
        return s.crop(above) == before.crop(above);
    }

    // Clicks the menu bar's title at index and waits for its menu: the menu's box.
    Box openMenuOf(const Picture& before, int index, Picture& open) {
        const std::vector<Box> titles = menuTitles(before);
        if (static_cast<int>(titles.size()) <= index) {
            ADD_FAILURE() << "the menu bar shows " << titles.size() << " titles";
            return {};
        }
        const Box title = titles[index];
        const Box below{0, menuBarBottom, before.width, before.height - menuBarBottom};
        click({title.x + title.width / 2, menuBarBottom / 2});
        Box menu;
        open = settledWhen(
            [&](const Picture& s) {
                menu = s.changed(before, below);
                return !menu.empty() && menu.y - below.y < 4 && std::abs(menu.x - title.x) < 16 &&
                       outlined(s, menu) && textRows(s, menu) >= 2;
            },
            "menu");
        return menu;
    }

    // Chooses Exit, the File menu's last entry, and waits for the save question: a
    // dialog of its own, active above the main window, with Yes, No and Cancel.
    std::vector<Box> exitAndAsk(const Picture& before) {
        Picture open;
        const Box menu = openMenuOf(before, 0, open);
        if (menu.empty()) return {};
        click({menu.x + 20, lastTextRow(open, menu)});
        std::vector<Box> buttons;
        settledWhen(
            [&](const Picture& s) {
                const bool mainActive = s.count(mainWindowTitle, activeTitleColor) > mainWindowTitle.width;
                const Box titleBar = s.bounds({0, mainWindowTitle.bottom(), s.width, s.height}, activeTitleColor);
                buttons = mainActive || titleBar.empty() ? std::vector<Box>{} : buttonsBelow(s, titleBar);
                return buttons.size() == 3;
            },
            "save-question");
        return buttons;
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
    {"exit and cancel the save question", &WalkthroughSteps::exitThenCancel, 0, nullptr},
    {"resize the window", &WalkthroughSteps::resizeTheWindow, 0, nullptr},
    {"open the object menu", &WalkthroughSteps::openTheObjectMenu, 0, nullptr},
    {"add an input from the object menu", &WalkthroughSteps::addAnInputFromTheObjectMenu, 0, nullptr},
    // Ends qel: the last step.
    {"exit and discard the changes", &WalkthroughSteps::exitThenDiscard, 0, nullptr},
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

// A program saved without a layout of its work areas opens in a main window of a usable
// size, every object in sight.
class ProgramWithoutLayout : public Walkthrough {
protected:
    std::string programSource() const override { return layoutlessProgram(); }
};

TEST_P(ProgramWithoutLayout, OpensWithEveryObjectInSight) {
    Box titleBar;
    const Picture screen = settledWhen(
        [&](const Picture& s) {
            titleBar = s.bounds({0, menuBarBottom, s.width, s.height}, activeTitleColor);
            const Box inside{titleBar.x, titleBar.bottom(), titleBar.width, s.height - statusBarHeight - titleBar.bottom()};
            return titleBar.width >= 200 && placesOf(s, inside, frameBodyColor) == 2;
        },
        "without-layout");
    expectGolden(screen, "withoutlayout");
}

INSTANTIATE_TEST_SUITE_P(Screen, ProgramWithoutLayout, ::testing::Values(false, true),
                         screenName);

INSTANTIATE_TEST_SUITE_P(Screen, WalkthroughSteps, ::testing::Values(false, true),
                         screenName);

}  // namespace qel
