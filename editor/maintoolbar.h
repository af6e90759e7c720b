#pragma once

// The main window's tool bar: picture buttons bound to the most used menu items (each
// runs its item's command, is greyed while the item would be, and stays down while the
// item shows its check mark) and an indicator of the run state: compiling, running,
// paused, stopped or stopped by an error.

#include "toolkit/toolbar.h"

namespace qel {

class FixedView;
class PixmapView;

class MainToolBar : public ToolBar {
    QEL_CLASS(MainToolBar, ToolBar)
public:
    Object* initialize() override;
    // The tool bar is not copied: nil.
    Object* copy() const override { return nullptr; }
    Object* free() override;

    // Builds the buttons once; a service start leaves out the file and editing ones.
    // Raises 999 when a bound menu item is missing, keeping the buttons before it.
    MainToolBar* create(bool serviceMode);
    bool created() const { return created_; }
    MainToolBar* printHandler();

    Button* runButton() const { return run_; }
    Button* stopButton() const { return stop_; }
    FixedView* execStateIndicator() const { return indicator_; }
    // The picture the indicator shows, nil before create.
    PixmapView* shownPicture() const { return shown_; }

    // Each does nothing before create.
    MainToolBar* executionStateCompiling();
    MainToolBar* executionStateRunning();
    MainToolBar* executionStatePaused();
    MainToolBar* executionStateBreakpointHit();
    MainToolBar* executionStateStopped();
    MainToolBar* executionStateErrorOccurred();

    enum Picture : int { compiling, running, paused, stopped, errored, pictureCount };
    PixmapView* picture(Picture p) const { return pictures_[p]; }

private:
    void show(Picture p, const char* runTip);

    bool created_ = false;
    FixedView* indicator_ = nullptr;
    PixmapView* pictures_[pictureCount] = {};
    PixmapView* shown_ = nullptr;
    Button* run_ = nullptr;
    Button* stop_ = nullptr;
};

}  // namespace qel
