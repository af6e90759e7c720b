#pragma once

// The small floating label that comes up near the pointer when it rests over a view
// that owns a tip, with a longer text in the status bar. The owner drives it:
// activate when the pointer enters, cursorMovingInside while it moves, deactivate
// when it leaves. The waits run on the event loop's timers and restart on every move;
// a tip entered soon after another one went away shows at once.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class Block;

class ToolTip : public View3d {
    QEL_CLASS(ToolTip, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    ToolTip* str(const char* s);
    const char* str() const override { return str_; }
    ToolTip* statusBarStr(const char* s);
    const char* statusBarStr() const { return statusBarStr_; }
    ToolTip* delay(int ms);
    int delay() const { return delay_; }
    ToolTip* statusBarDelay(int ms);
    int statusBarDelay() const { return statusBarDelay_; }
    ToolTip* betweenTipDelay(int ms);
    int betweenTipDelay() const { return betweenTipDelay_; }
    static int defaultDelay() { return 500; }
    static int defaultStatusBarDelay() { return 50; }
    static int defaultBetweenTipDelay() { return 200; }
    ToolTip* enabled(bool flag);
    bool enabled() const { return enabled_; }
    ToolTip* tipTracksMouse(bool flag);
    ToolTip* eventOriginOffset(PackedPoint p);
    ToolTip* useEventOrigin(bool flag);
    ToolTip* translateTip(bool flag);
    ToolTip* textVOffset(int n);
    ToolTip* minimumExtent(PackedPoint e);
    View* foregroundColorIndex(ColorIndex c) override;
    View* font(FontIndex f) override;
    ToolTip* tipTimerExpiredAction(Block* b);
    ToolTip* sbTimerExpiredAction(Block* b);
    bool tipShown() const { return tipShown_; }

    // The owner's calls.
    ToolTip* activate();
    ToolTip* deactivate();
    ToolTip* cursorMovingInside();
    ToolTip* cancelTip();
    ToolTip* showTip();
    ToolTip* hideTip();
    ToolTip* moveTip();
    ToolTip* showStatusBarTip();
    ToolTip* clearStatusBarTip();
    // Timer ends.
    ToolTip* tipTimerExpired();
    ToolTip* sbTimerExpired();
    static void killBetweenTipTimer();
    static bool betweenTipTimerRunning();

    bool couldTakeFocus() override { return false; }
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* region) override;
    void repaintBorderWithin(DispDriver& d, Region* region) override;

private:
    void stopTipTimer();
    void stopStatusBarTimer();
    static bool allowed();

    char* str_ = nullptr;
    char* statusBarStr_ = nullptr;
    std::int16_t tipTimer_ = 0;
    std::int16_t statusBarTimer_ = 0;
    Block* tipAction_ = nullptr;
    Block* statusBarAction_ = nullptr;
    std::int32_t delay_ = 500;
    std::int32_t statusBarDelay_ = 50;
    std::int32_t betweenTipDelay_ = 200;
    std::int16_t textVOffset_ = 0;
    PackedPoint eventOriginOffset_{0, 20};
    PackedPoint minimumExtent_;
    bool useEventOrigin_ = true;
    bool translateTip_ = true;
    bool enabled_ = true;
    bool tipShown_ = false;
    bool statusBarShown_ = false;
    bool tipTracksMouse_ = false;
    ColorIndex tipColor_ = 0;
    FontIndex tipFont_ = 0;
    void* savedBackground_ = nullptr;
};

}  // namespace qel
