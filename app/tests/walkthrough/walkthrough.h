#pragma once

// The editor's acceptance walkthrough: the real qel on an X server of its own, driven
// by xdotool as a user drives it, judged by what the X server's screen shows. Each step
// acts and then checks the settled screen; later features add their steps to the table
// in walkthrough_test.cpp.

#include <cstdint>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/walkthrough/picture.h"
#include "app/tests/walkthrough/xsession.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {

struct Point {
    int x = 0, y = 0;
};

// What every screen of the walkthrough has in the same place and colour.
inline constexpr Point runButton{146, 33};
inline constexpr int menuBarBottom = 20;
inline constexpr int statusBarHeight = 24;
inline constexpr std::uint32_t frameBodyColor = 0x78b8d2;
inline constexpr std::uint32_t importantStatus = 0x000080;

// The status bar's text, inside its frame.
inline Box statusBar(const Picture& s) { return {4, s.height - statusBarHeight + 4, 300, statusBarHeight - 8}; }

// The parameter's name: the screen with or without a window manager.
inline std::string screenName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "UnderTwm" : "NoWindowManager";
}

// The centre rows of the bands of text inside a box, top to bottom: one per menu entry,
// greyed entries and the title included; a separator's thin rule is no band.
std::vector<int> textBands(const Picture& p, Box box);

// Whether a box holds text. Text is drawn smoothed, so its dark pixels count, not
// only the black ones.
bool showsText(const Picture& p, Box box);

class Walkthrough : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override;
    // The program qel opens; it runs on a copy in the test's folder, so nothing qel writes
    // reaches the source tree.
    virtual std::string programSource() const;
    // Starts qel on the program's copy and waits for its main window.
    void launch();

    // The main window's area of the screen once it has stopped changing; a failure when
    // it keeps changing. Whatever covers the window shows in it.
    Picture settled();
    // The settled screen once the condition holds of it; a failure with the screen
    // saved under name when it never does.
    template <class Condition>
    Picture settledWhen(Condition&& condition, const char* name);
    // The bounds of a title bar drawn in that colour between the given top and the
    // status bar (24 pixels high), once it is wider than minWidth; empty, with a failure,
    // when it never is.
    Box titleBarShown(std::uint32_t colour, int top, int minWidth, const char* name);
    // The main window's inside, in root coordinates.
    Box window();
    // Clicks the menu-bar title, waits for its menu to show past that row of entries
    // (text bands, top to bottom) and clicks the row; answers the menu's box, the screen
    // with it open in open.
    Box chooseFromMenu(const Picture& before, Point title, size_t row, const char* name, Picture& open);
    // The same with the object menu that a right click on an object opens below and right
    // of the pointer.
    Box chooseFromObjectMenu(const Picture& before, Point object, size_t row, const char* name, Picture& open);

    // Input, in the main window's coordinates.
    void xdotool(std::vector<std::string> args);
    void click(Point p);
    void key(const char* name);
    void press(Point p);
    void moveTo(Point p);
    void release();

    // The picture equals the golden PNG of that name within a tolerance; with
    // QEL_WRITE_GOLDEN set the PNG is written instead.
    void expectGolden(const Picture& picture, const char* name);
    // What qel wrote to its standard output so far.
    std::string printed() const;
    // Saves a picture where a failure report can point to.
    std::string keep(const Picture& picture, const std::string& name);

    TempFolder folder_;
    // The copy qel opened.
    std::string program_;
    std::unique_ptr<XSession> x_;
    Child qel_;
    unsigned long window_ = 0;

private:
    // Waits for a menu that opened right of and below from to show past that row and clicks it.
    Box chooseFromOpenedMenu(const Picture& before, Point from, size_t row, const char* name, Picture& open);
};

template <class Condition>
Picture Walkthrough::settledWhen(Condition&& condition, const char* name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Picture screen = settled();
    while (!condition(screen) && std::chrono::steady_clock::now() < deadline) screen = settled();
    if (!condition(screen)) ADD_FAILURE() << name << ": not shown; the screen is in " << keep(screen, name);
    return screen;
}

inline Box Walkthrough::titleBarShown(std::uint32_t colour, int top, int minWidth, const char* name) {
    Box title;
    settledWhen(
        [&](const Picture& s) {
            title = s.bounds({0, top, s.width, s.height - top - 24}, colour);
            return title.width > minWidth;
        },
        name);
    return title;
}

}  // namespace qel
