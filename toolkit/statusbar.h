#pragma once

// The one-line bar at the bottom of the main window: a message (plain, important or
// error), a progress bar, the X/Y and W/H panes shown while the user places or sizes
// something, four indicator panes and a sizing grip. Any code reaches the main
// window's bar through the class methods. Pane is a stand-alone sunken text pane in
// the same style.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class PixmapView;
class ToolTip;

// The application's states that the indicator panes show; the defaults answer for a
// program without an application.
class StatusIndicators {
public:
    StatusIndicators() = default;
    StatusIndicators(const StatusIndicators&) = delete;
    StatusIndicators& operator=(const StatusIndicators&) = delete;
    virtual ~StatusIndicators() = default;
    // 1 "QEL 3", 2 "QEL 4", 3 standard.
    virtual int compatMode() { return 3; }
    virtual bool profilerEnabled() { return false; }
    virtual bool programModified() { return false; }
    virtual bool webServerRunning() { return false; }
};

enum StatusType : std::int32_t {
    statusPlain = 0,
    statusImportant = 1,
    statusError = 2,
};

class StatusBar : public View3d {
    QEL_CLASS(StatusBar, View3d)
public:
    // The main window's bar, which the class methods reach; not owned.
    static void mainBar(StatusBar* bar);
    static StatusBar* mainBar();
    // The states of the indicators; not owned, nil for the defaults.
    static void indicators(StatusIndicators* i);

    // Class methods: forwarded to the main window's bar when there is one.
    static void displayStr(const char* s) { displayStrOfType(s, statusPlain); }
    static void displayImportantStr(const char* s) { displayStrOfType(s, statusImportant); }
    static void displayErrorStr(const char* s) { displayStrOfType(s, statusError); }
    static void displayReady() { displayStrOfType("Ready", statusPlain); }
    static void displayStrOfType(const char* s, int type);
    static void displayStrOfTypeDelay(const char* s, int type, int ms);
    static void displayStrOfTypeRemainFor(const char* s, int type, int ms);
    static const char* currentStr();
    static void percentComplete(int n);
    static void progressBarEnabled(bool flag);
    static void displayXY(int x, int y);
    static void displayXYClear();
    static void displayWH(int w, int h);
    static void displayWHClear();

    Object* initialize() override;
    Object* copy() const override { return nullptr; }
    Object* free() override;

    // The instance side of the messages above.
    StatusBar* showStrOfType(const char* s, int type);
    StatusBar* showStrOfTypeDelay(const char* s, int type, int ms);
    StatusBar* showStrOfTypeRemainFor(const char* s, int type, int ms);
    StatusBar* delayCallback();
    const char* str() const override { return displayStr_; }
    const char* delayedStr() const { return delayedStr_; }
    int displayType() const { return displayType_; }
    bool remainLock() const { return remainLock_; }
    StatusBar* showPercentComplete(int n);
    StatusBar* enableProgressBar(bool flag);
    bool progressBarEnabled() const { return progressBarEnabled_; }
    int percent() const { return percent_; }
    StatusBar* messageDisplayEnabled(bool flag);
    bool messageDisplayEnabled() const { return messageDisplayEnabled_; }
    StatusBar* windowMaximized(bool flag);
    StatusBar* showXY(int x, int y);
    StatusBar* clearXY();
    StatusBar* showWH(int w, int h);
    StatusBar* clearWH();
    bool xyShown() const { return xyShown_; }
    bool modifiedShown() const { return modifiedShown_; }
    bool whShown() const { return whShown_; }
    StatusBar* updateState();
    StatusBar* displayHttpServerActive();
    StatusBar* displayHttpServerInActive();
    StatusBar* displayHttpServerError();
    StatusBar* clearHttpServerError();
    const char* strForCompatState(int state) const;

    View* font(FontIndex f) override;
    FontIndex font() const { return barFont_; }
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return barColor_; }
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    PackedPoint messageArea() const { return messageArea_; }
    PackedPoint compatPaneOrigin() const { return compatPaneOrigin_; }
    PackedPoint xyPaneOrigin() const { return xyPaneOrigin_; }
    PackedPoint whPaneOrigin() const { return whPaneOrigin_; }
    ToolTip* tip() const { return tip_; }

    void displayView(DispDriver& d, Region* region) override;
    bool cursorMove() override;
    void killMouseFocus() override;

private:
    void drawSizingHandle(DispDriver& d);
    void drawPaneAtSizeWithStrEnabled(DispDriver& d, PackedPoint p, PackedPoint s, const char* text, bool enabled);
    void drawPaneAtSizeWithStrEnabledBackgroundColorTextColor(DispDriver& d, PackedPoint p, PackedPoint s,
                                                              const char* text, bool enabled, ColorIndex bg,
                                                              ColorIndex fg);
    void drawValuePane(DispDriver& d, PackedPoint at, PixmapView* image, bool shown, int a, int b);
    void writeValues(DispDriver& d, PackedPoint at, int a, int b);
    void redrawMessageArea();
    void redrawPaneInside(PackedPoint o, PackedPoint s);
    void stopDelay();
    const char* tipTextAt(PackedPoint p, PackedPoint* pane);

    char* displayStr_ = nullptr;
    char* delayedStr_ = nullptr;
    std::int16_t percent_ = 0;
    std::int16_t xValue_ = 0, yValue_ = 0, wValue_ = 0, hValue_ = 0;
    std::int16_t delayTimer_ = 0;
    PixmapView* xyImage_ = nullptr;
    PixmapView* whImage_ = nullptr;
    ToolTip* tip_ = nullptr;
    PackedPoint messageArea_;
    PackedPoint xyPaneOrigin_, whPaneOrigin_, xyPaneSize_;
    PackedPoint compatPaneOrigin_, compatPaneSize_, profPaneOrigin_, profPaneSize_;
    PackedPoint modPaneOrigin_, modPaneSize_, webPaneOrigin_, webPaneSize_;
    std::int32_t displayType_ = 0;
    std::int32_t delayedType_ = 0;
    bool remainLock_ = false;
    bool messageDisplayEnabled_ = true;
    bool progressBarEnabled_ = false;
    bool xyShown_ = false, whShown_ = false;
    bool modifiedShown_ = false, profilingShown_ = false, webRunningShown_ = false;
    bool webActive_ = false, webError_ = false;
    std::int16_t compatShown_ = 3;
    bool windowMaximized_ = false;
    FontIndex barFont_ = 0;
    ColorIndex barColor_ = 0;
    // The indicator pane under the pointer, by its origin; and who had the mouse.
    PackedPoint tipPane_{-1, -1};
    View* capturedFrom_ = nullptr;
    bool capturing_ = false;
};

class Pane : public View3d {
    QEL_CLASS(Pane, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;
    Pane* str(const char* s);
    const char* str() const override { return str_; }
    Pane* paneState(bool flag);
    bool paneEnabled() const { return enabled_; }
    View* font(FontIndex f) override;
    FontIndex font() const { return font_; }
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return color_; }
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* region) override;

private:
    char* str_ = nullptr;
    bool enabled_ = false;
    FontIndex font_ = 0;
    ColorIndex color_ = 0;
};

}  // namespace qel
