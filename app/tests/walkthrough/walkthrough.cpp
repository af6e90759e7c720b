/*
 * Starts qel on a private X server, sends it input through xdotool and judges it by pictures of
 * its main window. SetUp() prepares the server, the environment and a copy of the program, and
 * launch() then finds the window on which the later grabs and pointer moves depend. A test
 * alternates input with settled(), whose pictures feed the text and menu searches here and the
 * comparison with stored PNGs. The fixture's members carry the server, the process and the window
 * from one step to the next.
 */
#include "app/tests/walkthrough/walkthrough.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "toolkit/tests/xvfb/xwindowsearch.h"

namespace qel {

const char* qelPath();
const char* walkthroughProgram();
const char* goldenDir();

namespace {

constexpr int screenWidth = 1024, screenHeight = 768;

// The loop runs while at <= size, so an unset PATH still gets one pass, which looks for "/" +
// program. For "/bin:/usr/bin" the pieces start at 0 and 5, and at = 14 ends the loop. A file
// counts once it opens for reading; its execute permission is not looked at.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    for (std::size_t at = 0; at <= rest.size();) {
        const std::size_t end = std::min(rest.find(':', at), rest.size());
        if (std::ifstream(rest.substr(at, end - at) + "/" + program)) return true;
        at = end + 1;
    }
    return false;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

bool showsText(const Picture& p, Box box) {
    int dark = 0;
    for (int y = box.y; y < box.bottom(); ++y)
        for (int x = box.x; x < box.right(); ++x) {
            const std::uint32_t c = p.at(x, y);
            // A pixel is dark when its channels add up to less than 288: 0x000080 gives 128 and
            // counts, 0xffff00 gives 510 and does not.
            dark += ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff) < 3 * 96;
        }
    return dark > 8;
}

// Any pixel that is not pure white is ink, and the scan is inset so that a menu's border does not
// join the bands. A band is recorded at the first blank row below it and needs at least five rows:
// ink in rows 10 to 19 ends at y = 20 and gives the centre 14.
std::vector<int> textBands(const Picture& p, Box box) {
    std::vector<int> centres;
    int top = -1;
    for (int y = box.y + 2; y < box.bottom() - 1; ++y) {
        bool ink = false;
        for (int x = box.x + 2; x < box.right() - 2 && !ink; ++x) ink = p.at(x, y) != 0xffffff;
        if (ink && top < 0) top = y;
        if (!ink && top >= 0) {
            if (y - top > 4) centres.push_back((top + y - 1) / 2);
            top = -1;
        }
    }
    return centres;
}

std::string Walkthrough::programSource() const { return walkthroughProgram(); }

void Walkthrough::SetUp() {
    for (const char* program : {"Xvfb", "xdotool"})
        if (!onPath(program)) GTEST_SKIP() << program << " is not installed";
    if (GetParam() && !onPath("twm")) GTEST_SKIP() << "twm is not installed";
    x_ = std::make_unique<XSession>(folder_.path(), GetParam(), screenWidth, screenHeight);
    ASSERT_TRUE(x_->ready()) << (GetParam() ? "Xvfb or twm did not start" : "Xvfb did not start");
    // Settings and the leak checker's view of the libraries that keep memory to the end.
    // Thread-local blocks are not scanned: the checker's own walk of them crashes on the
    // modules the screen driver loads; glib's per-thread memory then reads as leaked.
    ::setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
    folder_.write("lsan.supp", "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n");
    ::setenv("LSAN_OPTIONS", ("suppressions=" + folder_.file("lsan.supp") + ":print_suppressions=0:use_tls=0").c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    // The copy keeps its base name because launch() looks for that name in the window's title.
    const std::string source = programSource();
    program_ = folder_.write(baseName(source), fileText(source));
    launch();
}

void Walkthrough::launch() {
    window_ = 0;
    qel_ = Child({qelPath(), "-nologo", "-geometry", "800x600+0+0", program_}, folder_.file("qel.out"), folder_.file("qel.err"));
    ASSERT_TRUE(qel_.started());
    // A first start under the sanitizers on a busy machine takes many seconds.
    const std::string title = "Xo Qel - " + baseName(program_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Ends early when qel exits, so a crash at startup does not use up the whole minute.
    while (window_ == 0 && qel_.running() && std::chrono::steady_clock::now() < deadline) {
        window_ = findVisibleWindow("^" + title + "$");
        if (window_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (window_ != 0) return;
    std::string shown;
    for (const std::string& t : visibleWindowTitles()) shown += " [" + t + "]";
    FAIL() << "no window titled " << title << " appeared; " << (qel_.running() ? "qel runs" : "qel ended")
           << ", windows shown:" << shown << "; qel's errors: " << fileText(folder_.file("qel.err")).substr(0, 2000);
}

// Returns after three grabs in a row equal the one before them, about 120 ms without change. A
// differing grab becomes the new reference and restarts the count. The failure at the deadline is
// not fatal, so callers still get a picture to go on with.
Picture Walkthrough::settled() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Picture last = x_->grab(window());
    for (int same = 0; std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        Picture now = x_->grab(window());
        if (now == last) {
            if (++same == 3) return now;
            continue;
        }
        same = 0;
        last = std::move(now);
    }
    ADD_FAILURE() << "the screen kept changing; last seen in " << keep(last, "unsettled");
    return last;
}

std::string Walkthrough::printed() const { return fileText(folder_.file("qel.out")); }

// Asked anew for each grab and move, so a window that has moved is still followed.
Box Walkthrough::window() { return x_->windowBox(window_); }

void Walkthrough::xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    runToEnd(args, folder_.path());
}

void Walkthrough::moveTo(Point p) {
    const Box w = window();
    xdotool({"mousemove", std::to_string(w.x + p.x), std::to_string(w.y + p.y)});
}

Box Walkthrough::chooseFromMenu(const Picture& before, Point title, size_t row, const char* name, Picture& open) {
    click(title);
    return chooseFromOpenedMenu(before, {0, menuBarBottom}, row, name, open);
}

Box Walkthrough::chooseFromObjectMenu(const Picture& before, Point object, size_t row, const char* name, Picture& open) {
    moveTo(object);
    xdotool({"click", "3"});
    return chooseFromOpenedMenu(before, object, row, name, open);
}

// The picture before must predate the opening click, since the menu is found as what changed right
// of and below from. Row 11 needs at least 12 bands. After a timeout the failure is already
// recorded, the click is left out and the box may be empty.
Box Walkthrough::chooseFromOpenedMenu(const Picture& before, Point from, size_t row, const char* name, Picture& open) {
    Box menu;
    open = settledWhen(
        [&](const Picture& s) {
            menu = s.changed(before, {from.x, from.y, s.width - from.x, s.height - from.y});
            return !menu.empty() && textBands(s, menu).size() > row;
        },
        name);
    const std::vector<int> rows = textBands(open, menu);
    if (rows.size() > row) click({menu.x + 30, rows[row]});
    return menu;
}

void Walkthrough::click(Point p) {
    moveTo(p);
    xdotool({"click", "1"});
}

// Leaves the button down, so moves before release() drag.
void Walkthrough::press(Point p) {
    moveTo(p);
    xdotool({"mousedown", "1"});
}

void Walkthrough::release() { xdotool({"mouseup", "1"}); }

void Walkthrough::key(const char* name) { xdotool({"key", name}); }

std::string Walkthrough::keep(const Picture& picture, const std::string& name) {
    // The prefix keeps the run under twm from overwriting the other run's picture.
    const std::string path = ::testing::TempDir() + "walkthrough-" + (GetParam() ? "twm-" : "") + name + ".png";
    return writePng(picture, path) ? path : "(not saved)";
}

void Walkthrough::expectGolden(const Picture& picture, const char* name) {
    // The name has no twm part: both runs are held to the same picture, and when writing, the
    // later run's picture stays.
    const std::string path = std::string(goldenDir()) + "/" + name + ".png";
    if (std::getenv("QEL_WRITE_GOLDEN")) {
        EXPECT_TRUE(writePng(picture, path)) << path;
        return;
    }
    const std::optional<Picture> golden = readPng(path);
    ASSERT_TRUE(golden) << "no golden picture " << path;
    // Text may be drawn a shade apart by another font build; the layout may not move.
    const double share = differingShare(picture, *golden, 48);
    // At 800 by 600 pixels, 2400 differing ones already fail. The screen is saved only on failure,
    // as the message is built only then.
    EXPECT_LT(share, 0.005) << name << ": " << share * 100 << "% of the pixels differ from " << path
                            << "; the screen is in " << keep(picture, name);
}

}  // namespace qel
