/*
 * Shows a label near the pointer and a text in the status bar, each after its own wait. activate
 * clears the shown flags, cursorMovingInside arms a timer for each text not yet shown, and the
 * timer's message ends in showTip or showStatusBarTip. deactivate takes both texts away and, if
 * the label was on screen, starts one timer shared by all tips; while that runs, the next activate
 * shows its tip without waiting. Timers, drawing and the saved background all go through the
 * current driver.
 */
#include "toolkit/tooltip.h"

#include <algorithm>
#include <cstring>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/statusbar.h"

namespace qel {

// Timers and the driver's system command notice reach these methods by the names given here, so a
// name changed here must also change in activate, cursorMovingInside or deactivate.
// killBetweenTipTimer is a class method because its timer has the class record as receiver.
QEL_DEFINE_CLASS(ToolTip, "**ss@@iiisiiCCCCCCii^",
                 QEL_METHOD("activate", &ToolTip::activate), QEL_METHOD("deactivate", &ToolTip::deactivate),
                 QEL_METHOD("tipTimerExpired", &ToolTip::tipTimerExpired),
                 QEL_METHOD("sbTimerExpired", &ToolTip::sbTimerExpired),
                 QEL_CLASS_METHOD("killBetweenTipTimer", &ToolTip::killBetweenTipTimer));

namespace {

bool resourcesAllocated = false;
ColorIndex tipBorder = 0, tipBackground = 0, tipText = 0;
FontIndex tipFontDefault = 0;
// Shared by all tips: the number of the timer started when a tip went away, 0 when none runs.
std::int16_t betweenTipTimer = 0;

// Where a rectangle of extent e placed at o lies once moved inside the driver's area.
PackedPoint insideDriver(PackedPoint o, PackedPoint e) {
    const DispDriver* d = currentDispDriver;
    // In an area from 0 to 800, a tip 100 wide asked for at 750 has far at 700 and moves there.
    // One 900 wide has far at -100; taking the maximum last puts it at 0, so its start stays in
    // view.
    const PackedPoint far = d->outsideOrigin() + d->outsideExtent() - e;
    return PackedPoint::max(PackedPoint::min(o, far), d->outsideOrigin());
}

void tooltipAllocResources() {
    // Without a driver or its colour table nothing is marked as done, so the next tip initialized
    // tries again.
    if (resourcesAllocated || !currentDispDriver || !currentDispDriver->colorTable()) return;
    DispDriver* d = currentDispDriver;
    tipBorder = d->allocColorByName("Dark Gray");
    tipBackground = d->allocColorByName("Tool Tip");
    tipText = d->allocColorByName("Tool Tip Text");
    tipFontDefault = d->fontTable() ? d->allocFontByPropertyName("Tool Tip Text") : 0;
    resourcesAllocated = true;
}

}  // namespace

Object* ToolTip::initialize() {
    super::initialize();
    tooltipAllocResources();
    borderColorIndex(tipBorder);
    backgroundOnlyColorIndex(tipBackground);
    // The tip keeps its own colour and font, so the setters change this tip and not the shared
    // defaults.
    tipColor_ = tipText;
    tipFont_ = tipFontDefault;
    borderWidth(1);
    delay_ = defaultDelay();
    statusBarDelay_ = defaultStatusBarDelay();
    betweenTipDelay_ = defaultBetweenTipDelay();
    eventOriginOffset_ = {0, 20};
    useEventOrigin_ = translateTip_ = enabled_ = true;
    return this;
}

Object* ToolTip::copy() const {
    auto* twin = static_cast<ToolTip*>(super::copy());
    // free releases both texts, so the twin needs its own.
    twin->str_ = sc_strdup(str_);
    twin->statusBarStr_ = sc_strdup(statusBarStr_);
    // Actions, timers and the saved background stay with the original; if both held them, a block
    // would be freed twice.
    twin->tipAction_ = twin->statusBarAction_ = nullptr;
    twin->tipTimer_ = twin->statusBarTimer_ = 0;
    twin->savedBackground_ = nullptr;
    return twin;
}

Object* ToolTip::free() {
    // Comes first because it also restores and frees the saved background.
    if (superView()) hideTip();
    str_ = static_cast<char*>(sc_free(str_));
    statusBarStr_ = static_cast<char*>(sc_free(statusBarStr_));
    stopTipTimer();
    stopStatusBarTimer();
    if (tipAction_) tipAction_ = static_cast<Block*>(tipAction_->free());
    if (statusBarAction_) statusBarAction_ = static_cast<Block*>(statusBarAction_->free());
    // The driver must not send deactivate to a freed tip.
    if (currentDispDriver) currentDispDriver->cancelNotifyOnSysCommand(this);
    return super::free();
}

ToolTip* ToolTip::str(const char* s) {
    str_ = sc_strassign(str_, s);
    return this;
}
ToolTip* ToolTip::statusBarStr(const char* s) {
    statusBarStr_ = sc_strassign(statusBarStr_, s);
    return this;
}
ToolTip* ToolTip::delay(int ms) {
    delay_ = ms;
    return this;
}
ToolTip* ToolTip::statusBarDelay(int ms) {
    statusBarDelay_ = ms;
    return this;
}
ToolTip* ToolTip::betweenTipDelay(int ms) {
    betweenTipDelay_ = ms;
    return this;
}
ToolTip* ToolTip::enabled(bool flag) {
    enabled_ = flag;
    return this;
}
ToolTip* ToolTip::tipTracksMouse(bool flag) {
    tipTracksMouse_ = flag;
    return this;
}
ToolTip* ToolTip::eventOriginOffset(PackedPoint p) {
    eventOriginOffset_ = p;
    return this;
}
ToolTip* ToolTip::useEventOrigin(bool flag) {
    useEventOrigin_ = flag;
    return this;
}
ToolTip* ToolTip::translateTip(bool flag) {
    translateTip_ = flag;
    return this;
}
ToolTip* ToolTip::textVOffset(int n) {
    textVOffset_ = std::int16_t(n);
    return this;
}
ToolTip* ToolTip::minimumExtent(PackedPoint e) {
    minimumExtent_ = e;
    return this;
}
View* ToolTip::foregroundColorIndex(ColorIndex c) {
    tipColor_ = c;
    return this;
}
View* ToolTip::font(FontIndex f) {
    tipFont_ = f;
    return this;
}
ToolTip* ToolTip::tipTimerExpiredAction(Block* b) {
    // The tip owns its action: a replaced block is freed, while passing the same block again keeps
    // it.
    if (tipAction_ && tipAction_ != b) tipAction_->free();
    tipAction_ = b;
    return this;
}
ToolTip* ToolTip::sbTimerExpiredAction(Block* b) {
    if (statusBarAction_ && statusBarAction_ != b) statusBarAction_->free();
    statusBarAction_ = b;
    return this;
}

bool ToolTip::allowed() { return DispDriver::toolTipsEnabled(); }

void ToolTip::stopTipTimer() {
    // The number 0 means that no timer runs, so a repeated call does nothing.
    if (tipTimer_ && currentDispDriver) currentDispDriver->killTimer(tipTimer_);
    tipTimer_ = 0;
}

void ToolTip::stopStatusBarTimer() {
    if (statusBarTimer_ && currentDispDriver) currentDispDriver->killTimer(statusBarTimer_);
    statusBarTimer_ = 0;
}

void ToolTip::killBetweenTipTimer() {
    if (betweenTipTimer && currentDispDriver) currentDispDriver->killTimer(betweenTipTimer);
    betweenTipTimer = 0;
}

bool ToolTip::betweenTipTimerRunning() { return betweenTipTimer != 0; }

ToolTip* ToolTip::activate() {
    if (!enabled_) return this;
    tipShown_ = statusBarShown_ = false;
    // Another tip went away a moment ago, so this one shows now. The action runs here because
    // showTip does not run it; after a wait, tipTimerExpired does.
    if (betweenTipTimer) {
        killBetweenTipTimer();
        showTip();
        if (tipAction_) tipAction_->execute();
        showStatusBarTip();
    }
    // Asks for a deactivate message on a system command; deactivate and free cancel the request.
    currentDispDriver->notifyOnSysCommandSelector(this, "deactivate");
    return this;
}

ToolTip* ToolTip::cursorMovingInside() {
    if (!enabled_) return this;
    // Both waits start over, so with a delay of 500 the tip comes up once the pointer has rested
    // that long.
    stopTipTimer();
    stopStatusBarTimer();
    DispDriver* d = currentDispDriver;
    if (statusBarStr_ && !statusBarShown_) {
        if (statusBarDelay_ <= 0)
            showStatusBarTip();
        else
            statusBarTimer_ = d->setITimerMessageReceiver(statusBarDelay_, "sbTimerExpired", this);
    }
    // tipShown_ is already set when the tip has come up since activate or cancelTip dismissed it,
    // and then no timer is armed. A delay of 0 or less does not wait.
    if (str_ && !tipShown_) {
        if (delay_ <= 0)
            showTip();
        else
            tipTimer_ = d->setITimerMessageReceiver(delay_, "tipTimerExpired", this);
    }
    if (superView() && !erased() && tipTracksMouse_) moveTip();
    return this;
}

ToolTip* ToolTip::tipTimerExpired() {
    showTip();
    if (tipAction_) tipAction_->execute();
    return this;
}

ToolTip* ToolTip::sbTimerExpired() {
    showStatusBarTip();
    if (statusBarAction_) statusBarAction_->execute();
    return this;
}

ToolTip* ToolTip::showTip() {
    stopTipTimer();
    // Set even when the next test finds nothing to show, so that later moves do not arm the timer
    // again.
    tipShown_ = true;
    if (!str_ || !enabled_ || !allowed()) return this;
    DispDriver* d = currentDispDriver;
    if (useEventOrigin_) outsideOrigin(currentEvent.position + eventOriginOffset_);
    // The extent must be final before the origin is moved inside the driver's area, since that
    // step depends on it.
    setDefaultExtent();
    if (!minimumExtent_.isZero()) outsideExtent(PackedPoint::max(outsideExtent(), minimumExtent_));
    if (translateTip_) outsideOrigin(insideDriver(outsideOrigin(), outsideExtent()));
    // A tip that stays put saves the pixels beneath it for hideTip, which has to happen before
    // display draws over them. A tracking tip leaves its first place, so nothing is saved for it.
    if (!tipTracksMouse_) {
        d->lockSize(outsideOrigin(), outsideExtent());
        savedBackground_ = d->saveBackgroundAtSize(outsideOrigin(), outsideExtent());
        d->unlock();
    }
    attachTo(d);
    display();
    return this;
}

ToolTip* ToolTip::hideTip() {
    stopTipTimer();
    DispDriver* d = currentDispDriver;
    if (superView()) {
        erase();
        removeFromSuperView();
        // The origin and extent must still be those used for the saving. Clearing the pointer
        // keeps a later hideTip from restoring stale pixels.
        if (savedBackground_) {
            setErased(true);
            d->lockSize(outsideOrigin(), outsideExtent());
            d->restoreBackgroundAtSize(savedBackground_, outsideOrigin(), outsideExtent());
            d->unlock();
            d->freeBackground(savedBackground_);
            savedBackground_ = nullptr;
        }
    }
    if (d) d->updateView();
    return this;
}

ToolTip* ToolTip::moveTip() {
    if (!superView() || !str_ || !enabled_ || !allowed()) return this;
    // The extent set by showTip still holds; only the position changes.
    moveTo(insideDriver(currentEvent.position + eventOriginOffset_, outsideExtent()));
    return this;
}

ToolTip* ToolTip::deactivate() {
    DispDriver* d = currentDispDriver;
    // Tested before hideTip takes the label away: a tip that never came up does not let the next
    // one skip its wait. The class record receives the message, so the timer does not depend on
    // this tip still existing.
    if (superView() && !erased())
        betweenTipTimer = d->setITimerMessageReceiver(betweenTipDelay_, "killBetweenTipTimer", ToolTip::classRecord());
    hideTip();
    clearStatusBarTip();
    d->cancelNotifyOnSysCommand(this);
    return this;
}

ToolTip* ToolTip::cancelTip() {
    if (!enabled_) return this;
    stopTipTimer();
    stopStatusBarTimer();
    hideTip();
    clearStatusBarTip();
    // Counts as shown, so further moves do not bring the label back before the next activate.
    tipShown_ = true;
    return this;
}

ToolTip* ToolTip::showStatusBarTip() {
    stopStatusBarTimer();
    statusBarShown_ = true;
    if (statusBarStr_ && enabled_ && allowed()) StatusBar::displayStrOfType(statusBarStr_, 0);
    return this;
}

// The status bar goes back to "Ready" only when it still shows this tip's text.
ToolTip* ToolTip::clearStatusBarTip() {
    stopStatusBarTimer();
    const char* shown = StatusBar::currentStr();
    if (statusBarStr_ && shown && std::strcmp(shown, statusBarStr_) == 0)
        StatusBar::displayStrOfTypeDelay("Ready", 0, 600);
    return this;
}

PackedPoint ToolTip::defaultExtent() {
    PackedPoint e = View3d::defaultExtent();
    // displayView centres the text, so the 4 added to the width leave 2 on either side.
    if (str_)
        e += PackedPoint(currentDispDriver->widthOfStringInFont(str_, tipFont_) + 4,
                         currentDispDriver->heightOf(tipFont_));
    return e;
}

void ToolTip::displayView(DispDriver& d, Region* region) {
    if (!str_) return;
    const PackedPoint o = origin(), e = extent();
    const int w = d.widthOfStringInFont(str_, tipFont_), h = d.heightOf(tipFont_);
    // Centres the text: in an extent of 64 by 16, a text 60 wide in a font 13 high starts 2 across
    // and (16 - 13 - 1) / 2 = 1 down, before textVOffset_ is added.
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(
        str_, int(std::strlen(str_)), {o.x() + (e.x() - w) / 2, o.y() + (e.y() - h - 1) / 2 + textVOffset_}, tipFont_,
        tipColor_, background_, ruleCopy, region);
    d.flush();
}

void ToolTip::repaintBorderWithin(DispDriver& d, Region* region) {
    if (erased()) return;
    d.setClipRegion(region);
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(origin_, extent_, highlight_, background_,
                                                                          background_, defBorderIndex(), region);
}

}  // namespace qel
