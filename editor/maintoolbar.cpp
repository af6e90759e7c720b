/*
 * Fills a tool bar with picture buttons tied to menu items and keeps a small indicator showing one
 * of five run-state pictures. The indicator and its pictures are made in initialize, before there
 * are buttons; create then lays out the bar and hands the indicator over to it. After that the
 * executionState methods go through show, which swaps the picture and may reword the Run button's
 * tip. The flag created_ ties these together: show does nothing until it is set, and free uses it
 * to tell who owns the indicator.
 */
#include "editor/maintoolbar.h"

#include "runtime/classrecord.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"
#include "toolkit/tabvg.h"
#include "toolkit/tooltip.h"

namespace qel {

// The print button made in create names its handler by this same string, so the two must change
// together.
QEL_DEFINE_CLASS(MainToolBar, nullptr, QEL_METHOD("printHandler", &MainToolBar::printHandler));

namespace {

// Indexed by the Picture enum, so the order must match it: stopped is 3 and picks stopped_intBmp.
constexpr const char* pictureNames[MainToolBar::pictureCount] = {"compile_intBmp", "running_intBmp", "paused_intBmp",
                                                                 "stopped_intBmp", "errored_intBmp"};

// One bound button: the menu, the start of its item's label, the pictures and the tip.
struct Bound {
    const char* menu;
    const char* item;
    const char* up;
    // Null for a button that has no second picture.
    const char* down;
    const char* tip;
};

constexpr Bound fileButtons[] = {
    {"File", "New", "new_intBmp", nullptr, "New (Ctrl+N)"},
    {"File", "Open", "open_intBmp", nullptr, "Open (Ctrl+O)"},
    {"File", "Save", "save_intBmp", nullptr, "Save (Ctrl+S)"},
};

// The positions matter: create takes entry 0 as the Run button and entry 2 as the Stop button.
constexpr Bound runButtons[] = {
    {"Debug", "Run", "run_intBmp", nullptr, "Run (Ctrl+G)"},
    {"Debug", "Pause", "pause_intBmp", nullptr, "Pause (Ctrl+P)"},
    {"Debug", "Stop", "stop_intBmp", nullptr, "Stop"},
    {"Debug", "Step Into", "stepin_intBmp", nullptr, "Step Into (Ctrl+T)"},
    {"Debug", "Step Over", "stepover_intBmp", nullptr, "Step Over"},
    {"Debug", "Step Out", "stepout_intBmp", nullptr, "Step Out"},
};

constexpr Bound debugButtons[] = {
    {"Debug", "Toggle", "brkpt_intBmp", nullptr, "Toggle Breakpoint (Ctrl+B)"},
    {"View", "Call", "stacku_intBmp", "stackd_intBmp", "Show/Hide Call Stack"},
    {"Debug", "Show Exec", "execflwu_intBmp", "execflwd_intBmp", "Show Execution Flow"},
    {"Debug", "Show Data", "dataflwu_intBmp", "dataflwd_intBmp", "Show Data Flow"},
    {"View", "Variable", "vwglobal_intBmp", nullptr, "View Variables"},
};

// nil entries are separators.
constexpr Bound editButtons[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Edit", "Find", "find_intBmp", nullptr, "Find... (Ctrl+F)"},
    {"Edit", "Find Results", "findres_intBmp", nullptr, "Previous Find Results (Ctrl+R)"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"File", "Default", "property_intBmp", nullptr, "Default Preferences"},
    {"Device", "Func", "function_intBmp", nullptr, "Function & Object Browser (Ctrl+I)"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Edit", "Cut", "cut_intBmp", nullptr, "Cut (Ctrl+X)"},
    {"Edit", "Copy", "copy_intBmp", nullptr, "Copy (Ctrl+C)"},
    {"Edit", "Paste", "paste_intBmp", nullptr, "Paste (Ctrl+V)"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Edit", "Add To Panel", "add2pan_intBmp", nullptr, "Add to Panel"},
    {"Edit", "Delete Line", "delline_intBmp", nullptr, "Delete Line (Ctrl+Shift+LB)"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"View", "Program", "exploreu_intBmp", "explored_intBmp", "Show/Hide Program Explorer"},
    {"View", "Profiler", "profileu_intBmp", "profiled_intBmp", "Show/Hide Profiler"},
};

Button* addBound(MainToolBar* bar, const Bound& b) {
    return bar->addButtonMenuBarStrMenuItemStr("", b.menu, b.item, b.up, b.down, nullptr, nullptr, b.tip);
}

// The length is deduced from the table, so entries can be added without updating a count.
template <std::size_t N>
void addBound(MainToolBar* bar, const Bound (&buttons)[N]) {
    for (const Bound& b : buttons) {
        if (b.menu)
            addBound(bar, b);
        else
            bar->addSeparator();
    }
}

}  // namespace

Object* MainToolBar::initialize() {
    super::initialize();
    for (int i = 0; i < pictureCount; ++i) {
        PixmapView* p = PixmapView::new_();
        p->borderWidth(0);
        p->fileNameNoCaution(pictureNames[i]);
        // Sized here because show centres the picture by its outside extent.
        p->setDefaultExtent();
        pictures_[i] = p;
    }
    indicator_ = FixedView::new_();
    indicator_->borderWidth(0);
    indicator_->backgroundColorIndex(backgroundColorIndex());
    indicator_->minimumExtent({24, 22});
    indicator_->outsideExtent({24, 22});
    return this;
}

// The shown picture went with the indicator's sub-views; the indicator with the
// fixtures once create added it.
Object* MainToolBar::free() {
    // Taken by reference, so the null lands in the array itself. Before create nothing has been
    // shown, so all five pictures are freed here.
    for (PixmapView*& p : pictures_) {
        if (p && p != shown_) p->free();
        p = nullptr;
    }
    if (!created_ && indicator_) indicator_->free();
    indicator_ = nullptr;
    return super::free();
}

MainToolBar* MainToolBar::create(bool serviceMode) {
    // Also true after a later button failed: a second call then returns at once and the bar keeps
    // what it has.
    if (created_) return this;
    addSpace(6);
    if (!serviceMode) {
        addBound(this, fileButtons);
        addPushButton("", "print_intBmp", "Print Screen", this, "printHandler");
    }
    addSeparator();
    addFixture(indicator_);
    // The indicator belongs to the bar from here on, even if a later button fails.
    created_ = true;
    // Must follow the setting of created_, or show would return at once. There is no Run button
    // yet, hence no tip.
    if (!shown_) show(stopped, nullptr);
    addSpace(2);
    for (const Bound& b : runButtons) {
        Button* button = addBound(this, b);
        // Entries are recognised by address, which works only because the loop variable is a
        // reference into the table.
        if (&b == &runButtons[0]) run_ = button;
        if (&b == &runButtons[2]) stop_ = button;
    }
    addSeparator();
    addBound(this, debugButtons);
    if (!serviceMode) addBound(this, editButtons);
    return this;
}

MainToolBar* MainToolBar::printHandler() {
    if (currentDispDriver) currentDispDriver->screenDump();
    return this;
}

void MainToolBar::show(Picture p, const char* runTip) {
    if (!created_) return;
    // The same picture again costs no repaint, but the tip below is still brought up to date.
    if (shown_ != pictures_[p]) {
        if (shown_) shown_->removeFromSuperView();
        shown_ = pictures_[p];
        const PackedPoint room = indicator_->extent(), size = shown_->outsideExtent();
        // Centres the picture: with a room of 24 by 22, a 16 by 16 picture goes 4 to the right of
        // and 3 below the indicator's origin.
        shown_->outsideOrigin(indicator_->origin() + PackedPoint((room.x() - size.x()) / 2, (room.y() - size.y()) / 2));
        shown_->attachTo(indicator_);
        indicator_->repaint();
    }
    // A null runTip leaves the wording as it was, as while compiling. Otherwise the tip is sized
    // again to fit its new text.
    if (runTip && run_ && run_->toolTip()) {
        run_->toolTip()->str(runTip);
        run_->toolTip()->setDefaultExtent();
    }
}

MainToolBar* MainToolBar::executionStateCompiling() { return show(compiling, nullptr), this; }
MainToolBar* MainToolBar::executionStateRunning() {
    show(running, "Run (Ctrl+G)");
    // show checks created_ for itself; this step lies outside it and needs its own test.
    if (created_ && run_) run_->setState(false);
    return this;
}
MainToolBar* MainToolBar::executionStatePaused() { return show(paused, "Resume (Ctrl+G)"), this; }
// Looks the same as a pause, so going from one to the other changes nothing on the bar.
MainToolBar* MainToolBar::executionStateBreakpointHit() { return show(paused, "Resume (Ctrl+G)"), this; }
MainToolBar* MainToolBar::executionStateStopped() { return show(stopped, "Run (Ctrl+G)"), this; }
MainToolBar* MainToolBar::executionStateErrorOccurred() { return show(errored, "Run (Ctrl+G)"), this; }

}  // namespace qel
