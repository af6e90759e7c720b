// Building a program from nothing, as a user does: a For Count, a Formula and an
// AlphaNumeric placed from the menus, wired, the formula's text typed, saved, qel left
// and started again on the file, which shows and runs the program as built; the run-only
// edition runs the same file. Run once without a window manager and once under twm.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* emptyProgram();
const char* qelrunPath();

namespace {

// Where things are, in the main window's coordinates: the menu titles and their
// entries, the places the objects are put down, and their pins once there.
constexpr Point flowMenu{191, 9}, repeatEntry{203, 84}, forCountEntry{314, 87};
constexpr Point deviceMenu{240, 9}, formulaEntry{262, 30};
constexpr Point displayMenu{352, 9}, alphaNumericEntry{380, 30};
constexpr Point forCountPlace{80, 160}, formulaPlace{210, 160}, displayPlace{360, 140};
constexpr Point countOut{175, 191}, formulaIn{214, 190}, formulaOut{338, 190}, displayIn{364, 171};
constexpr Point formulaField{275, 190}, buildingBackground{300, 350};
constexpr Box builtDisplayField{368, 162, 116, 18};

int darkPixels(const Picture& s, Box b) {
    int dark = 0;
    for (int y = b.y; y < b.bottom(); ++y)
        for (int x = b.x; x < b.right(); ++x) {
            const std::uint32_t c = s.at(x, y);
            dark += ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff) < 3 * 96;
        }
    return dark;
}

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

class BuildAProgram : public Walkthrough {
protected:
    std::string programSource() const override { return emptyProgram(); }

    // The menu entry chosen, then a click where the object is to stand: it shows there.
    void place(Point menu, std::vector<Point> entries, Point at, const char* name) {
        const Picture before = settled();
        click(menu);
        for (Point entry : entries) {
            settled();
            click(entry);
        }
        // The outline follows the pointer to the place; the click puts the object down.
        moveTo({at.x - 10, at.y - 10});
        moveTo(at);
        settled();
        click(at);
        const Box around{at.x - 10, at.y - 10, 140, 50};
        settledWhen([&](const Picture& s) { return s.count(around, frameBodyColor) > 200; }, name);
    }

    void wire(Point from, Point to) {
        press(from);
        moveTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
        moveTo(to);
        release();
        settled();
    }

    // Ends qel with Exit, which asks nothing of a saved program.
    void exitQel() {
        key("ctrl+e");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (qel_.running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_FALSE(qel_.running()) << "qel still runs after Exit";
        EXPECT_EQ(qel_.exitCode(), 0) << "qel wrote:\n" << fileText(folder_.file("qel.err"));
    }
};

TEST_P(BuildAProgram, FromTheMenusToARunningProgram) {
    settled();
    place(flowMenu, {repeatEntry, forCountEntry}, forCountPlace, "for-count");
    place(deviceMenu, {formulaEntry}, formulaPlace, "formula");
    place(displayMenu, {alphaNumericEntry}, displayPlace, "alphanumeric");
    if (HasFailure()) return;
    wire(countOut, formulaIn);
    wire(formulaOut, displayIn);
    // The formula's text, typed over the one the menu gave it.
    click(formulaField);
    key("End");
    for (int i = 0; i < 8; ++i) key("BackSpace");
    xdotool({"type", "A*A"});
    key("Return");
    click(buildingBackground);
    expectGolden(settled(), "built");

    key("ctrl+s");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!has(fileText(program_), "A*A") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string saved = fileText(program_);
    for (const char* part : {"FORCOUNT", "(expr 1 \"A*A\")", "TEXTDISPLAY", "(connect D0:1 D1:1)", "(connect D1:1 D2:1)"})
        EXPECT_TRUE(has(saved, part)) << part << " is not in the saved program:\n" << saved;
    exitQel();
    if (HasFailure()) return;

    // The run-only edition runs the file as saved.
    Child run({qelrunPath(), program_}, folder_.file("qelrun.out"), folder_.file("qelrun.err"));
    const auto runDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.running() && std::chrono::steady_clock::now() < runDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(run.exitCode(), 0) << "qelrun wrote:\n" << fileText(folder_.file("qelrun.err"));

    // Started again on the file, qel shows the program as built; Run shows the last count
    // squared in the display.
    launch();
    if (HasFatalFailure()) return;
    settledWhen([](const Picture& s) { return s.count({0, 0, 10000, 10000}, frameBodyColor) > 1000; }, "reopened");
    click(runButton);
    const Picture ran = settledWhen(
        [&](const Picture& s) {
            return darkPixels(s, builtDisplayField) > 8 && s.count(statusBar(s), importantStatus) == 0;
        },
        "built-ran");
    expectGolden(ran, "builtran");
}

INSTANTIATE_TEST_SUITE_P(Screen, BuildAProgram, ::testing::Values(false, true), screenName);

}  // namespace qel
