/*
 * Requests reach the one bar named by mainBar through static functions and do nothing while there
 * is none. The bar stores what it is told and redraws a small part where it can; displayView
 * paints everything again from the stored state. font fixes the pane sizes, extent places the
 * panes from them, and displayView works out messageArea_ for later message and progress redraws,
 * so they have to run in that order. One timer serves both delayed and locked messages. Pane is a
 * separate labelled field that shares only the colours and font looked up here.
 */
#include "toolkit/statusbar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/pixmapview.h"
#include "toolkit/region.h"
#include "toolkit/tooltip.h"

namespace qel {

QEL_DEFINE_CLASS(StatusBar, "**sssssss@iiiiiiiiiiiiiiCCCCCCCCCsCii",
                 QEL_METHOD("delayCallback", &StatusBar::delayCallback),
                 QEL_METHOD("updateState", &StatusBar::updateState));
QEL_DEFINE_CLASS(Pane, "*Cii");

namespace {

StatusBar* theBar = nullptr;
StatusIndicators defaultIndicators;
StatusIndicators* installedIndicators = nullptr;

// The installed object is only pointed to, so it has to outlive its use here; after
// indicators(nullptr) the default answers again.
StatusIndicators& states() { return installedIndicators ? *installedIndicators : defaultIndicators; }

struct BarResources {
    bool allocated = false;
    ColorIndex gray = 0, black = 0, progress = 0, medRed = 0, white = 0, darkBlue = 0, green = 0;
    FontIndex font = 0;
} res;

void allocResources() {
    // Without a colour table nothing is looked up and allocated stays false, so the next
    // initialize tries again.
    if (res.allocated || !currentDispDriver || !currentDispDriver->colorTable()) return;
    DispDriver* d = currentDispDriver;
    res.gray = d->allocColorByName("Gray");
    res.black = d->allocColorByName("Black");
    res.progress = d->allocColorByName("Progress Bar");
    res.medRed = d->allocColorByName("Med Red");
    res.white = d->allocColorByName("White");
    res.darkBlue = d->allocColorByName("Dark Blue");
    res.green = d->allocColorByName("Green");
    res.font = d->fontTable() ? d->allocFontByPropertyName("Status Bar Text") : 0;
    res.allocated = true;
}

bool sameText(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

// Half open: with an origin of 612 and a width of 46, x may run from 612 to 657.
bool inPane(PackedPoint p, PackedPoint o, PackedPoint s) {
    return p.x() >= o.x() && p.x() < o.x() + s.x() && p.y() >= o.y() && p.y() < o.y() + s.y();
}

constexpr int barHeight = 20;
// The trough drawn in displayView is 150 wide; one pixel of frame on each side leaves 148 for the
// fill.
constexpr int progressWidth = 148;

}  // namespace

void StatusBar::mainBar(StatusBar* bar) { theBar = bar; }
StatusBar* StatusBar::mainBar() { return theBar; }
void StatusBar::indicators(StatusIndicators* i) { installedIndicators = i; }

void StatusBar::displayStrOfType(const char* s, int type) {
    if (theBar) theBar->showStrOfType(s, type);
}
void StatusBar::displayStrOfTypeDelay(const char* s, int type, int ms) {
    if (theBar) theBar->showStrOfTypeDelay(s, type, ms);
}
void StatusBar::displayStrOfTypeRemainFor(const char* s, int type, int ms) {
    if (theBar) theBar->showStrOfTypeRemainFor(s, type, ms);
}
// The pointer leads to the bar's own copy, which the next message replaces; a caller that wants to
// keep the text must copy it.
const char* StatusBar::currentStr() { return theBar ? theBar->displayStr_ : nullptr; }
void StatusBar::percentComplete(int n) {
    if (theBar) theBar->showPercentComplete(n);
}
void StatusBar::progressBarEnabled(bool flag) {
    if (theBar) theBar->enableProgressBar(flag);
}
void StatusBar::displayXY(int x, int y) {
    if (theBar) theBar->showXY(x, y);
}
void StatusBar::displayXYClear() {
    if (theBar) theBar->clearXY();
}
void StatusBar::displayWH(int w, int h) {
    if (theBar) theBar->showWH(w, h);
}
void StatusBar::displayWHClear() {
    if (theBar) theBar->clearWH();
}

Object* StatusBar::initialize() {
    super::initialize();
    allocResources();
    backgroundColorIndex(res.gray);
    barColor_ = res.black;
    borderWidth(0);
    messageDisplayEnabled_ = true;
    // Must be a mode that strForCompatState knows, since a paint may look it up before updateState
    // has run.
    compatShown_ = 3;
    xyImage_ = PixmapView::new_();
    xyImage_->fileName("xy_intBmp");
    whImage_ = PixmapView::new_();
    whImage_->fileName("wh_intBmp");
    tip_ = ToolTip::new_();
    tip_->eventOriginOffset({0, -16});
    font(res.font);
    return this;
}

Object* StatusBar::free() {
    // The timer goes first, or it could later send delayCallback to a freed bar. Clearing theBar
    // then turns the static functions into no-ops.
    stopDelay();
    if (theBar == this) theBar = nullptr;
    displayStr_ = static_cast<char*>(sc_free(displayStr_));
    delayedStr_ = static_cast<char*>(sc_free(delayedStr_));
    if (tip_) tip_ = static_cast<ToolTip*>(tip_->free());
    if (xyImage_) xyImage_ = static_cast<PixmapView*>(xyImage_->free());
    if (whImage_) whImage_ = static_cast<PixmapView*>(whImage_->free());
    return super::free();
}

void StatusBar::stopDelay() {
    if (delayTimer_ && currentDispDriver) currentDispDriver->killTimer(delayTimer_);
    delayTimer_ = 0;
}

// Uses the area found by the last displayView. While messages are disabled or the bar is erased
// only the stored text changes, and a later paint can show it.
void StatusBar::redrawMessageArea() {
    if (messageDisplayEnabled_ && !erased()) displayAtSize(origin(), messageArea_);
}

// A message sent during a lock is dropped, not queued. Otherwise it also cancels a pending delayed
// message, even when its own text and type are already on show and nothing is redrawn.
StatusBar* StatusBar::showStrOfType(const char* s, int type) {
    if (remainLock_) return this;
    stopDelay();
    if (sameText(s, displayStr_) && type == displayType_) return this;
    displayStr_ = sc_strassign(displayStr_, s);
    displayType_ = type;
    redrawMessageArea();
    return this;
}

StatusBar* StatusBar::showStrOfTypeDelay(const char* s, int type, int ms) {
    if (remainLock_) return this;
    stopDelay();
    // Copied, because the caller's string may be gone when the timer fires. A second delayed
    // message replaces the first, as there is one timer and one stored text.
    delayedStr_ = sc_strassign(delayedStr_, s);
    delayedType_ = type;
    delayTimer_ = currentDispDriver->setITimerMessageReceiver(ms, "delayCallback", this);
    return this;
}

// Does not look at the lock, so it replaces even a locked message and starts the time again. The
// lock is set before the timer starts, because delayCallback tells by it which kind of request has
// run out.
StatusBar* StatusBar::showStrOfTypeRemainFor(const char* s, int type, int ms) {
    stopDelay();
    remainLock_ = true;
    displayStr_ = sc_strassign(displayStr_, s);
    displayType_ = type;
    redrawMessageArea();
    delayTimer_ = currentDispDriver->setITimerMessageReceiver(ms, "delayCallback", this);
    return this;
}

// A locked message stays until the next one; a delayed one shows now.
StatusBar* StatusBar::delayCallback() {
    stopDelay();
    if (remainLock_) {
        remainLock_ = false;
        return this;
    }
    return showStrOfType(delayedStr_, delayedType_);
}

// Nothing is redrawn here: the trough appears or goes at the next displayView, and a new run
// begins at 0.
StatusBar* StatusBar::enableProgressBar(bool flag) {
    progressBarEnabled_ = flag;
    percent_ = 0;
    return this;
}

// Redraws only in steps of two per cent, and only the stretch that changed.
StatusBar* StatusBar::showPercentComplete(int n) {
    // From 40, a call with 41 is ignored (20 == 20) and one with 42 is drawn. percent_ keeps the
    // last value accepted, so small steps add up and are not lost.
    if (!progressBarEnabled_ || n / 2 == percent_ / 2) return this;
    const int old = percent_;
    percent_ = std::int16_t(std::min(n, 100));
    if (erased()) return this;
    DispDriver* d = currentDispDriver;
    const PackedPoint o = origin();
    Region* clip = Region::new_();
    // Keeps the fill inside the message area, so that it cannot run over the panes when the bar is
    // narrow.
    clip->add(o, o + messageArea_ - onePoint);
    d->setClipRegion(clip);
    const int x0 = o.x() + 5, x1 = o.x() + 152, y = o.y() + 5;
    // Going from 40 to 42 per cent, nw is 148 * 42 / 100 = 62 and ow is 59. Growth needs only the
    // first fill; when the value falls, the second paints the end of the old bar in the background
    // colour.
    const int nw = progressWidth * percent_ / 100, ow = progressWidth * old / 100;
    const int grownTo = std::min(x0 + nw, x1);
    if (grownTo > x0) d->fillColorIndexAtSizeRule(res.progress, {x0, y}, {grownTo - x0, 12}, ruleCopy);
    const int from = x0 + nw + 1, to = std::min(x0 + std::max(nw, ow), x1);
    if (to > from) d->fillColorIndexAtSizeRule(background_, {from, y}, {to - from, 12}, ruleCopy);
    d->flush();
    clip->free();
    return this;
}

// Turning messages off leaves the painted text in place until the bar is next drawn.
StatusBar* StatusBar::messageDisplayEnabled(bool flag) {
    messageDisplayEnabled_ = flag;
    if (flag) redrawMessageArea();
    return this;
}

StatusBar* StatusBar::windowMaximized(bool flag) {
    windowMaximized_ = flag;
    return this;
}

void StatusBar::writeValues(DispDriver& d, PackedPoint at, int a, int b) {
    // Two ints take at most 11 characters each, so with the comma and the terminator 24 bytes are
    // enough.
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", a, b);
    d.textWriteLengthAtFontForegroundBackgroundRule(text, int(std::strlen(text)), at + PackedPoint(25, 1),
                                                                   barFont_, barColor_, background_, ruleCopy);
}

StatusBar* StatusBar::showXY(int x, int y) {
    if (!isAttachedToDisplay()) return this;
    xValue_ = std::int16_t(x), yValue_ = std::int16_t(y);
    // Taken before the flag is set. If neither value was shown, both panes have to appear and the
    // message area shrinks, so the whole bar is repainted; later values only overwrite the
    // figures.
    const bool either = xyShown_ || whShown_;
    xyShown_ = true;
    if (!either) return static_cast<StatusBar*>(repaint());
    DispDriver* d = currentDispDriver;
    Region* clip = createRegion();
    d->setClipRegion(clip);
    // Clears from the start of the figures to just inside the frame: in a pane 95 wide, 69 pixels
    // from 25 to 93, with the frame at 94 untouched.
    d->fillColorIndexAtSizeRule(background_, xyPaneOrigin_ + PackedPoint(25, 1), {xyPaneSize_.x() - 26, 14}, ruleCopy);
    writeValues(*d, xyPaneOrigin_, xValue_, yValue_);
    clip->free();
    return this;
}

StatusBar* StatusBar::showWH(int w, int h) {
    if (!isAttachedToDisplay()) return this;
    wValue_ = std::int16_t(w), hValue_ = std::int16_t(h);
    const bool either = xyShown_ || whShown_;
    whShown_ = true;
    if (!either) return static_cast<StatusBar*>(repaint());
    DispDriver* d = currentDispDriver;
    Region* clip = createRegion();
    d->setClipRegion(clip);
    // Both value panes have the size held in xyPaneSize_.
    d->fillColorIndexAtSizeRule(background_, whPaneOrigin_ + PackedPoint(25, 1), {xyPaneSize_.x() - 26, 14}, ruleCopy);
    writeValues(*d, whPaneOrigin_, wValue_, hValue_);
    clip->free();
    return this;
}

StatusBar* StatusBar::clearXY() {
    if (!isAttachedToDisplay() || !xyShown_) return this;
    xyShown_ = false;
    // While the other value is still shown only the figures are wiped; when this was the last one,
    // a full repaint gives the room of both panes back to the message.
    if (!whShown_) return static_cast<StatusBar*>(repaint());
    currentDispDriver->fillColorIndexAtSizeRule(background_, xyPaneOrigin_ + PackedPoint(25, 1),
                                                {xyPaneSize_.x() - 26, 14}, ruleCopy);
    return this;
}

StatusBar* StatusBar::clearWH() {
    if (!isAttachedToDisplay() || !whShown_) return this;
    whShown_ = false;
    if (!xyShown_) return static_cast<StatusBar*>(repaint());
    currentDispDriver->fillColorIndexAtSizeRule(background_, whPaneOrigin_ + PackedPoint(25, 1),
                                                {xyPaneSize_.x() - 26, 14}, ruleCopy);
    return this;
}

void StatusBar::redrawPaneInside(PackedPoint o, PackedPoint s) {
    if (!erased()) displayAtSize(o + onePoint, s - PackedPoint(2, 2));
}

// Each indicator is compared with what is on show, so a call when nothing has changed draws
// nothing.
StatusBar* StatusBar::updateState() {
    StatusIndicators& i = states();
    if (const int c = i.compatMode(); c != compatShown_) {
        // Called for its check alone: an unknown mode raises here, before compatShown_ takes a
        // number that would make later paints raise.
        strForCompatState(c);
        compatShown_ = std::int16_t(c);
        redrawPaneInside(compatPaneOrigin_, compatPaneSize_);
    }
    if (const bool p = i.profilerEnabled(); p != profilingShown_) {
        profilingShown_ = p;
        redrawPaneInside(profPaneOrigin_, profPaneSize_);
    }
    if (const bool m = i.programModified(); m != modifiedShown_) {
        modifiedShown_ = m;
        redrawPaneInside(modPaneOrigin_, modPaneSize_);
    }
    if (const bool w = i.webServerRunning(); w != webRunningShown_) {
        webRunningShown_ = w;
        redrawPaneInside(webPaneOrigin_, webPaneSize_);
    }
    return this;
}

// Activity is recorded only for a server shown as running, so updateState has to notice the start
// first. An error needs no such condition.
StatusBar* StatusBar::displayHttpServerActive() {
    if (webRunningShown_ && !webActive_) {
        webActive_ = true;
        redrawPaneInside(webPaneOrigin_, webPaneSize_);
    }
    return this;
}

StatusBar* StatusBar::displayHttpServerInActive() {
    if (webRunningShown_ && webActive_) {
        webActive_ = false;
        redrawPaneInside(webPaneOrigin_, webPaneSize_);
    }
    return this;
}

StatusBar* StatusBar::displayHttpServerError() {
    if (!webError_) {
        webError_ = true;
        redrawPaneInside(webPaneOrigin_, webPaneSize_);
    }
    return this;
}

StatusBar* StatusBar::clearHttpServerError() {
    if (webError_) {
        webError_ = false;
        redrawPaneInside(webPaneOrigin_, webPaneSize_);
    }
    return this;
}

const char* StatusBar::strForCompatState(int state) const {
    switch (state) {
    case 1: return "QEL 3";
    case 2: return "QEL 4";
    case 3: return "STD";
    default: raiseNamed(this, NamedError::unknownCompatibilityMode);
    }
}

// Sets sizes only: the panes keep their places until extent runs again. A state pane is its label
// plus 10 pixels; a value pane adds 35, of which 25 lie before the figures.
View* StatusBar::font(FontIndex f) {
    barFont_ = f;
    DispDriver* d = currentDispDriver;
    auto width = [&](const char* s, int extra) { return d->widthOfStringInFont(s, f) + extra; };
    compatPaneSize_ = {width("QEL 3", 10), 18};
    profPaneSize_ = {width("PROF", 10), 18};
    modPaneSize_ = {width("MOD", 10), 18};
    webPaneSize_ = {width("WEB", 10), 18};
    xyPaneSize_ = {width("9999,9999", 35), 18};
    return this;
}

View* StatusBar::foregroundColorIndex(ColorIndex c) {
    barColor_ = c;
    return this;
}

Rectangle* StatusBar::extent(PackedPoint e) {
    // The bar is 20 high whatever height is asked for.
    View3d::extent({e.x(), barHeight});
    const int r = right(), l = left(), t = top();
    // The panes are placed from the right edge; 21 covers three gaps of 2 and 15 pixels beside the
    // sizing handle. With r = 799 and widths 46, 42, 38 and 40, cx is 799 - 166 - 21 = 612, and
    // the panes start at 612, 660, 704 and 744.
    const int cx = std::max(r - (webPaneSize_.x() + profPaneSize_.x() + modPaneSize_.x() + compatPaneSize_.x()) - 21,
                            l + 4);
    compatPaneOrigin_ = {cx, t + 2};
    profPaneOrigin_ = {cx + compatPaneSize_.x() + 2, t + 2};
    modPaneOrigin_ = {profPaneOrigin_.x() + profPaneSize_.x() + 2, t + 2};
    webPaneOrigin_ = {modPaneOrigin_.x() + modPaneSize_.x() + 2, t + 2};
    // The two value panes end 2 pixels before the first state pane: with cx = 612 and a width of
    // 95 they start at 612 - 194 = 418 and at 515.
    xyPaneOrigin_ = {std::max(cx - (2 * xyPaneSize_.x() + 4), l + 5), t + 2};
    whPaneOrigin_ = {xyPaneOrigin_.x() + xyPaneSize_.x() + 2, t + 2};
    return this;
}

PackedPoint StatusBar::defaultExtent() { return View3d::defaultExtent() + PackedPoint(0, barHeight); }

void StatusBar::drawSizingHandle(DispDriver& d) {
    const int r = right(), b = bottom();
    // k is the distance of a diagonal from the corner. 3, 7 and 11 are light and the others dark,
    // and leaving out 4 and 8 keeps the three ridges apart.
    for (int k : {1, 2, 3, 5, 6, 7, 9, 10, 11}) {
        const ColorIndex c = (k % 4 == 3) ? highlight_ : shadow_;
        d.drawLineFromToColorIndexLineTypeRule({r - k, b}, {r, b - k}, c, lineSolid, ruleCopy);
    }
}

void StatusBar::drawPaneAtSizeWithStrEnabledBackgroundColorTextColor(DispDriver& d, PackedPoint p, PackedPoint s,
                                                                     const char* text, bool enabled, ColorIndex bg,
                                                                     ColorIndex fg) {
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(p, s, shadow_, background_, background_,
                                                                          highlight_);
    d.fillColorIndexAtSizeRule(bg, p + onePoint, s - PackedPoint(2, 2), ruleCopy);
    const int n = int(std::strlen(text));
    const int x = p.x() + s.x() / 2 - d.widthOfStringInFont(text, barFont_) / 2;
    // A disabled label first gets a highlight copy one pixel to the right and down; the label
    // itself is drawn after it and lies on top, which gives the engraved look.
    if (!enabled)
        d.textWriteLengthAtFontForegroundBackgroundRule(text, n, {x + 1, p.y() + 2}, barFont_, highlight_, bg, ruleCopy);
    d.textWriteLengthAtFontForegroundBackgroundRule(text, n, {x, p.y() + 1}, barFont_, fg, bg, ruleCopy);
}

void StatusBar::drawPaneAtSizeWithStrEnabled(DispDriver& d, PackedPoint p, PackedPoint s, const char* text,
                                             bool enabled) {
    drawPaneAtSizeWithStrEnabledBackgroundColorTextColor(d, p, s, text, enabled, background_,
                                                         enabled ? barColor_ : shadow_);
}

// Frame and image do not depend on shown, so when only one pair of values is on view the other
// pane stands empty beside it.
void StatusBar::drawValuePane(DispDriver& d, PackedPoint at, PixmapView* image, bool shown, int a, int b) {
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(at, xyPaneSize_, shadow_, background_,
                                                                          background_, highlight_);
    if (image && image->image())
        d.drawImageAtSizeFromAtRuleMask(at + PackedPoint(3, 2), {13, 13}, image->image(), {}, ruleCopy, nullptr);
    if (shown) writeValues(d, at, a, b);
}

// One clip region for the bar; the grip and then everything right of the message
// area are cut out of it, so the message never paints over the panes.
void StatusBar::displayView(DispDriver& d, Region*) {
    const PackedPoint o = origin(), e = extent();
    if (e.x() == 0 || e.y() == 0) return;
    Region* clip = createRegion();
    d.setClipRegion(clip);
    const int X = o.x(), Y = o.y(), W = e.x(), H = e.y();
    // messageArea_ narrows step by step: the whole bar, then without the handle, then up to the
    // first state pane, then up to the value panes if they show. The last value is kept for
    // redraws between paints.
    messageArea_ = e;
    if (!windowMaximized_) {
        drawSizingHandle(d);
        // The handle is drawn before its corner is cut out, and the panes below before theirs; the
        // other order would clip them away.
        clip->subtract({X + W - 11, Y}, corner());
        messageArea_ = {W - 10, H};
    }
    d.setClipRegion(clip);
    drawPaneAtSizeWithStrEnabled(d, compatPaneOrigin_, compatPaneSize_, strForCompatState(compatShown_), true);
    drawPaneAtSizeWithStrEnabled(d, profPaneOrigin_, profPaneSize_, "PROF", profilingShown_);
    drawPaneAtSizeWithStrEnabled(d, modPaneOrigin_, modPaneSize_, "MOD", modifiedShown_);
    // Activity wins over an error: with both set the pane is green.
    if (webActive_ || webError_)
        drawPaneAtSizeWithStrEnabledBackgroundColorTextColor(d, webPaneOrigin_, webPaneSize_, "WEB", webRunningShown_,
                                                             webActive_ ? res.green : res.medRed, barColor_);
    else
        drawPaneAtSizeWithStrEnabled(d, webPaneOrigin_, webPaneSize_, "WEB", webRunningShown_);
    // With X = 0 and the pane at 612, the message gets 608 pixels.
    messageArea_ = {compatPaneOrigin_.x() - X - 4, messageArea_.y()};
    if (xyShown_ || whShown_) {
        drawValuePane(d, xyPaneOrigin_, xyImage_, xyShown_, xValue_, yValue_);
        drawValuePane(d, whPaneOrigin_, whImage_, whShown_, wValue_, hValue_);
        messageArea_ = {xyPaneOrigin_.x() - X - 4, messageArea_.y()};
    }
    clip->subtract({X + messageArea_.x(), Y}, corner());
    d.setClipRegion(clip);
    int x = X;
    if (progressBarEnabled_) {
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex({X + 4, Y + 4}, {150, 14}, shadow_,
                                                                              background_, background_, highlight_);
        const int w = std::min<int>(percent_, 100) * progressWidth / 100;
        if (w > 0) d.fillColorIndexAtSizeRule(res.progress, {X + 5, Y + 5}, {w, 12}, ruleCopy);
        // Moves the message past the trough, whose last pixel is at X + 153.
        x = X + 151;
    }
    if (displayStr_ && messageDisplayEnabled_) {
        const int n = int(std::strlen(displayStr_));
        if (displayType_ == statusPlain) {
            d.textWriteLengthAtFontForegroundBackgroundRule(displayStr_, n, {x + 7, Y + 3}, barFont_, barColor_,
                                                            background_, ruleCopy);
        } else if (displayType_ == statusImportant || displayType_ == statusError) {
            const ColorIndex fill = displayType_ == statusImportant ? res.darkBlue : res.medRed;
            // The fill is nearly as wide as the bar and relies on the clip to stop at the message
            // area.
            d.fillColorIndexAtSizeRule(fill, {x + 5, Y + 3}, {W - 6, H - 4}, ruleCopy);
            d.textWriteLengthAtFontForegroundBackgroundRule(displayStr_, n, {x + 7, Y + 3}, barFont_, res.white, fill,
                                                            ruleCopy);
        }
    }
    d.flush();
    clip->free();
}

// Writes *pane only on a hit; cursorMove uses that origin to tell the panes apart. The text comes
// from the indicators as they are now, not from the states last painted.
const char* StatusBar::tipTextAt(PackedPoint p, PackedPoint* pane) {
    StatusIndicators& i = states();
    if (inPane(p, compatPaneOrigin_, compatPaneSize_)) {
        *pane = compatPaneOrigin_;
        const int c = i.compatMode();
        return c == 3 ? "Compatibility mode is Standard" : c == 2 ? "Compatibility mode is QEL 4"
                                                                  : "Compatibility mode is QEL 3";
    }
    if (inPane(p, profPaneOrigin_, profPaneSize_)) {
        *pane = profPaneOrigin_;
        return i.profilerEnabled() ? "Profiler is enabled" : "Profiler is not enabled";
    }
    if (inPane(p, modPaneOrigin_, modPaneSize_)) {
        *pane = modPaneOrigin_;
        return i.programModified() ? "Program has been modified" : "Program has not been modified";
    }
    if (inPane(p, webPaneOrigin_, webPaneSize_)) {
        *pane = webPaneOrigin_;
        return i.webServerRunning() ? "Web server is enabled" : "Web server is disabled";
    }
    return nullptr;
}

bool StatusBar::cursorMove() {
    DispDriver* d = currentDispDriver;
    if (tip_ && tip_->enabled() && DispDriver::toolTipsEnabled() && !xyShown_ && !whShown_) {
        const PackedPoint p = currentEvent.position;
        View* front = d->frontViewContaining(p);
        // The tip counts as part of the bar, so a tip that comes to lie under the pointer does not
        // end its own display.
        if (containsPt(p) && front && (front == this || front == tip_ || front->isDescendentOf(this))) {
            // Holding the mouse focus lets the bar notice when the pointer leaves it. The former
            // holder is remembered and gets the focus back in the last branch.
            if (d->getMouseFocus() != this) {
                capturedFrom_ = d->getMouseFocus();
                capturing_ = true;
                d->setMouseFocus(this);
            }
            PackedPoint pane{-1, -1};
            if (const char* text = tipTextAt(p, &pane)) {
                // Within the same pane the tip is only told of the movement. For another pane it
                // is taken down before its text and size change, then put up again.
                if (pane == tipPane_) {
                    tip_->cursorMovingInside();
                } else {
                    tipPane_ = pane;
                    tip_->deactivate();
                    tip_->str(text);
                    tip_->setDefaultExtent();
                    tip_->activate();
                }
            } else {
                tipPane_ = {-1, -1};
                tip_->deactivate();
            }
        } else if (capturing_) {
            d->setMouseFocus(capturedFrom_ == this ? nullptr : capturedFrom_);
            d->updateCaretClipList();
            capturedFrom_ = nullptr;
            capturing_ = false;
        }
    }
    return View3d::cursorMove();
}

void StatusBar::killMouseFocus() {
    if (tip_) tip_->deactivate();
    // Forgetting the pane makes the tip come up again when the pointer returns to it.
    tipPane_ = {-1, -1};
}

Object* Pane::initialize() {
    super::initialize();
    allocResources();
    backgroundColorIndex(res.gray);
    color_ = res.black;
    makeStatusField();
    borderWidth(1);
    font_ = res.font;
    return this;
}

Object* Pane::copy() const {
    auto* twin = static_cast<Pane*>(super::copy());
    // The twin needs a string of its own, because free releases str_ in each of them.
    twin->str_ = sc_strdup(str_);
    return twin;
}

Object* Pane::free() {
    str_ = static_cast<char*>(sc_free(str_));
    return super::free();
}

// Neither repaints nor resizes: the new text counts from the next defaultExtent and the next
// paint.
Pane* Pane::str(const char* s) {
    str_ = sc_strassign(str_, s);
    return this;
}

Pane* Pane::paneState(bool flag) {
    if (flag == enabled_) return this;
    enabled_ = flag;
    repaint();
    return this;
}

View* Pane::font(FontIndex f) {
    font_ = f;
    return this;
}

View* Pane::foregroundColorIndex(ColorIndex c) {
    color_ = c;
    return this;
}

PackedPoint Pane::defaultExtent() {
    // The additions leave 5 pixels at either side of the text and one above and below it; without
    // text the base size is the answer.
    PackedPoint e = View3d::defaultExtent();
    if (str_)
        e += PackedPoint(currentDispDriver->widthOfStringInFont(str_, font_) + 10, currentDispDriver->heightOf(font_) + 2);
    return e;
}

void Pane::displayView(DispDriver& d, Region* region) {
    const PackedPoint o = origin(), e = extent();
    if (e.x() == 0 || e.y() == 0) return;
    d.setClipRegion(region);
    if (!str_) return;
    const int n = int(std::strlen(str_));
    const int x = o.x() + e.x() / 2 - d.widthOfStringInFont(str_, font_) / 2;
    // Only an enabled pane uses color_. A disabled one is drawn twice, the shadow copy last so
    // that it lies over the highlight.
    if (enabled_) {
        d.textWriteLengthAtFontForegroundBackgroundRule(str_, n, {x, o.y() + 1}, font_, color_, background_, ruleCopy);
        return;
    }
    d.textWriteLengthAtFontForegroundBackgroundRule(str_, n, {x + 1, o.y() + 2}, font_, highlight_, background_,
                                                    ruleCopy);
    d.textWriteLengthAtFontForegroundBackgroundRule(str_, n, {x, o.y() + 1}, font_, shadow_, background_, ruleCopy);
}

}  // namespace qel
