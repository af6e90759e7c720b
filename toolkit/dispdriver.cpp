/*
 * Supplies the device-independent half of an abstract drawing device that is also the root of the
 * view tree. Drawing calls break down into a few primitives that a concrete driver must override;
 * the base versions of these call subclassResponsibility. The clipped variants first set the clip
 * region and then call the matching plain primitive. Around the drawing sits the state of one
 * driver: its client view, the running_ flag of the event loop, the mouse and keyboard focus, a
 * cached clip list and a damage region. Damage is gathered by recordDamagedOriginSize and
 * repainted later by repairDamagedArea. Tool tips and the message box function are settings shared
 * by all drivers.
 */
#include "toolkit/dispdriver.h"

#include <cstdio>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/sctext.h"
#include "toolkit/desktop.h"
#include "toolkit/region.h"

namespace qel {

DispDriver* currentDispDriver = nullptr;
View* mainFrame = nullptr;

// The table binds selector names to member functions. Overloaded names (clientView, setFocus,
// killTimer) need the static_cast to pick one signature: "killTimer:" takes the timer's number and
// "killTimer" takes nothing. For virtual methods the member pointer still dispatches virtually, so
// an override in a concrete driver needs no change to its entry here.
QEL_DEFINE_CLASS(DispDriver, "C@@i@@@d@@@isi@sCC",
                 QEL_METHOD("updateHwColorTable", &DispDriver::updateHwColorTable),
                 QEL_METHOD("updateHwFontTable", &DispDriver::updateHwFontTable),
                 QEL_METHOD("updateHwFontTableAndRepaint", &DispDriver::updateHwFontTableAndRepaint),
                 QEL_METHOD("clear", &DispDriver::clear),
                 QEL_METHOD("repairDamagedArea", &DispDriver::repairDamagedArea),
                 QEL_METHOD("clipList", &DispDriver::clipList),
                 QEL_METHOD("caretDestroy", &DispDriver::caretDestroy),
                 QEL_METHOD("caretShow", &DispDriver::caretShow), QEL_METHOD("caretHide", &DispDriver::caretHide),
                 QEL_METHOD("clearCursorStack", &DispDriver::clearCursorStack),
                 QEL_METHOD("popCursor", &DispDriver::popCursor),
                 QEL_METHOD("clientView:", static_cast<DispDriver* (DispDriver::*)(View*)>(&DispDriver::clientView)),
                 QEL_METHOD("setFocus:", static_cast<DispDriver* (DispDriver::*)(View*)>(&DispDriver::setFocus)),
                 QEL_METHOD("getFocus", &DispDriver::getFocus),
                 QEL_METHOD("setMouseFocus:", &DispDriver::setMouseFocus),
                 QEL_METHOD("getMouseFocus", &DispDriver::getMouseFocus), QEL_METHOD("beep", &DispDriver::beep),
                 QEL_METHOD("addFuncKeyFocus:", &DispDriver::addFuncKeyFocus),
                 QEL_METHOD("removeFuncKeyFocus:", &DispDriver::removeFuncKeyFocus),
                 QEL_METHOD("serviceControlStart", &DispDriver::serviceControlStart),
                 QEL_METHOD("serviceUser", &DispDriver::serviceUser),
                 QEL_METHOD("serviceUserNoTimeCheck", &DispDriver::serviceUserNoTimeCheck),
                 QEL_METHOD("serviceUserWait", &DispDriver::serviceUserWait),
                 QEL_METHOD("readEvent", &DispDriver::readEvent), QEL_METHOD("eventReady", &DispDriver::eventReady),
                 QEL_METHOD("yield", &DispDriver::yield),
                 QEL_METHOD("findCmdTargetReceiverForSelector:", &DispDriver::findCmdTargetReceiverForSelector),
                 QEL_METHOD("setModalBehavior", &DispDriver::setModalBehavior),
                 QEL_METHOD("clearModalBehavior", &DispDriver::clearModalBehavior),
                 QEL_METHOD("getModalBehavior", &DispDriver::getModalBehavior),
                 QEL_METHOD("addingModalView:", &DispDriver::addingModalView),
                 QEL_METHOD("removingModalView:", &DispDriver::removingModalView),
                 QEL_METHOD("addingModelessView:", &DispDriver::addingModelessView),
                 QEL_METHOD("removingModelessView:", &DispDriver::removingModelessView),
                 QEL_METHOD("windowActivated", &DispDriver::windowActivated),
                 QEL_METHOD("windowDeactivated", &DispDriver::windowDeactivated),
                 QEL_METHOD("deactivateModelessViews", &DispDriver::deactivateModelessViews),
                 QEL_METHOD("activateModelessViews", &DispDriver::activateModelessViews),
                 QEL_METHOD("setITimer:message:receiver:", &DispDriver::setITimerMessageReceiver),
                 QEL_METHOD("killTimer:", static_cast<DispDriver* (DispDriver::*)(int)>(&DispDriver::killTimer)),
                 QEL_METHOD("setTimer:message:receiver:", &DispDriver::setTimerMessageReceiver),
                 QEL_METHOD("killTimer", static_cast<DispDriver* (DispDriver::*)()>(&DispDriver::killTimer)),
                 QEL_METHOD("notifyOnSysCommand:selector:", &DispDriver::notifyOnSysCommandSelector),
                 QEL_METHOD("cancelNotifyOnSysCommand:", &DispDriver::cancelNotifyOnSysCommand),
                 QEL_METHOD("sysCommandNotify", &DispDriver::sysCommandNotify),
                 QEL_METHOD("setHeartBeatEvery:", &DispDriver::setHeartBeatEvery),
                 QEL_METHOD("getHeartBeatCount", &DispDriver::getHeartBeatCount),
                 QEL_METHOD("stopHeartBeat", &DispDriver::stopHeartBeat));

namespace {
// One flag for the whole process, since the accessors are static: switching tool tips off through
// one driver switches them off for all of them.
bool toolTipsOn = true;
}  // namespace

// The largest result is 3 * 255 * 255 = 195075. No square root is taken, so the values suit
// comparing distances, not measuring them. Bits 24 and up of either argument are ignored.
long colorDistSquared(std::uint32_t c1, std::uint32_t c2) {
    long sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Both bytes become signed before the subtraction; in unsigned arithmetic a smaller first
        // byte would wrap to a huge value. For 0x102030 against 0x112233 the differences are -3,
        // -2 and -1, which gives 9 + 4 + 1 = 14.
        const long d = long((c1 >> shift) & 0xFF) - long((c2 >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Two of these values differ from the in-class initializers: numColors_ starts at 2 and
// magnification_ at 1.0, where the class declaration gives 0 for both. The regions stay nil until
// first needed: clipList() and recordDamagedOriginSize() create them.
Object* DispDriver::initialize() {
    super::initialize();
    running_ = false;
    damageRegion_ = nullptr;
    cachedClipList_ = nullptr;
    numColors_ = 2;
    clientView_ = nullptr;
    magnification_ = 1.0;
    mouseFocus_ = nullptr;
    keyboardFocus_ = nullptr;
    funcKeyFocus_ = nullptr;
    modalCount_ = 0;
    caretOwner_ = nullptr;
    caretShowCount_ = 0;
    isPrinter_ = false;
    isBitmap_ = false;
    return this;
}

// Gives up what the driver itself holds before the inherited free runs, because the regions,
// tables and menus are reached through members of this object. Both regions are created lazily, so
// either may still be nil here.
Object* DispDriver::free() {
    if (damageRegion_) damageRegion_ = static_cast<Region*>(damageRegion_->free());
    if (cachedClipList_) cachedClipList_ = static_cast<Region*>(cachedClipList_->free());
    colorTable(nullptr);
    fontTable(nullptr);
    freeMenus();
    // Views freed later must not draw on a freed driver.
    if (currentDispDriver == this) currentDispDriver = nullptr;
    return super::free();
}

bool DispDriver::lineTypeDraws(int lineType) {
    // The check relies on the line types being consecutive from lineNone to lineAlternate. A type
    // added after lineAlternate would raise the error until this bound moves with it. lineNone
    // itself passes the check and gives false below.
    if (lineType < lineNone || lineType > lineAlternate) classRecord()->errorNumberWithInt(630, lineType);
    return lineType != lineNone;
}

// Drawing primitives.

void DispDriver::drawLineFromToColorIndexLineTypeRule(PackedPoint, PackedPoint, ColorIndex, int, std::uint8_t) {
    // The base versions of the trace, the separate lines and the filled trace all end in this
    // primitive, so a driver that overrides it gets those too, one call per segment.
    subclassResponsibility("drawLineFrom:to:colorIndex:lineType:rule:");
}

void DispDriver::fillColorIndexAtSizeRule(ColorIndex, PackedPoint, PackedPoint, std::uint8_t) {
    subclassResponsibility("fillColorIndex:at:size:rule:");
}

void DispDriver::textWriteLengthAtFontForegroundBackgroundRule(const char*, int, PackedPoint, FontIndex, ColorIndex,
                                                               ColorIndex, std::uint8_t) {
    subclassResponsibility("textWrite:length:at:font:foreground:background:rule:");
}

void DispDriver::drawTraceCountColorIndexLineTypeRule(const PackedPoint* points, int count, ColorIndex c,
                                                      int lineType, std::uint8_t rule) {
    // Joins neighbouring points, so count points give count - 1 segments: 4 points draw 0-1, 1-2
    // and 2-3. With a count of 0 or 1 nothing is drawn. Writing the test as i + 1 < count keeps
    // points[i + 1] inside the array.
    for (int i = 0; i + 1 < count; ++i)
        drawLineFromToColorIndexLineTypeRule(points[i], points[i + 1], c, lineType, rule);
}

void DispDriver::drawLinesCountColorIndexLineTypeRule(const PackedPoint* ends, int count, ColorIndex c, int lineType,
                                                      std::uint8_t rule) {
    // Steps by two, so no line joins one pair to the next. An odd last point has no partner and is
    // left out: a count of 5 draws 0-1 and 2-3.
    for (int i = 0; i + 1 < count; i += 2) drawLineFromToColorIndexLineTypeRule(ends[i], ends[i + 1], c, lineType, rule);
}

// Only the outline, left open: the last point is not joined to the first.
void DispDriver::fillTraceCountColorIndexRule(const PackedPoint* points, int count, ColorIndex c,
                                              std::uint8_t rule) {
    drawTraceCountColorIndexLineTypeRule(points, count, c, lineSolid, rule);
}

void DispDriver::fillArcRadiusStartSweepColorIndexLineTypeRuleWidth(PackedPoint, int, double, double, ColorIndex, int,
                                                                    std::uint8_t, int) {
    subclassResponsibility("fillArc:radius:start:sweep:colorIndex:lineType:rule:width:");
}

// Each of the ClipBy methods below calls this first, so a driver must override it before any of
// them can be used. The region stays in force after such a call; none of them puts the earlier one
// back.
void DispDriver::setClipRegion(Region*) { subclassResponsibility("setClipRegion:"); }

void DispDriver::clear() {
    // Fills one rectangle at a time with colour index 0. The rectangles are in the driver's own
    // clip list, not in the region last given to setClipRegion.
    const Region* clip = clipList();
    for (int i = 0; i < clip->size(); ++i) {
        const RegionRect& r = clip->rectList()[i];
        fillColorIndexAtSizeRule(0, r.origin(), r.extent(), ruleCopy);
    }
}

void DispDriver::drawLineFromToColorIndexLineTypeRuleClipBy(PackedPoint p1, PackedPoint p2, ColorIndex c, int lineType,
                                                            std::uint8_t rule, Region* clip) {
    setClipRegion(clip);
    drawLineFromToColorIndexLineTypeRule(p1, p2, c, lineType, rule);
}

void DispDriver::fillColorIndexAtSizeRuleClipBy(ColorIndex c, PackedPoint o, PackedPoint s, std::uint8_t rule,
                                                Region* clip) {
    setClipRegion(clip);
    fillColorIndexAtSizeRule(c, o, s, rule);
}

void DispDriver::textWriteLengthAtFontForegroundBackgroundRuleClipBy(const char* text, int length, PackedPoint p,
                                                                     FontIndex font, ColorIndex fg, ColorIndex bg,
                                                                     std::uint8_t rule, Region* clip) {
    setClipRegion(clip);
    textWriteLengthAtFontForegroundBackgroundRule(text, length, p, font, fg, bg, rule);
}

void DispDriver::drawTraceCountColorIndexLineTypeRuleClipBy(const PackedPoint* points, int count, ColorIndex c,
                                                            int lineType, std::uint8_t rule, Region* clip) {
    // The clip is set once for the whole trace, and the segments that follow are drawn under it.
    setClipRegion(clip);
    drawTraceCountColorIndexLineTypeRule(points, count, c, lineType, rule);
}

void DispDriver::fillTraceCountColorIndexRuleClipBy(const PackedPoint* points, int count, ColorIndex c,
                                                    std::uint8_t rule, Region* clip) {
    setClipRegion(clip);
    fillTraceCountColorIndexRule(points, count, c, rule);
}

void DispDriver::drawArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(PackedPoint centre, int radius, double start,
                                                                          double sweep, ColorIndex c, int lineType,
                                                                          std::uint8_t rule, int width, Region* clip) {
    setClipRegion(clip);
    drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(centre, radius, start, sweep, c, lineType, rule, width);
}

void DispDriver::fillArcRadiusStartSweepColorIndexLineTypeRuleWidthClipBy(PackedPoint centre, int radius, double start,
                                                                          double sweep, ColorIndex c, int lineType,
                                                                          std::uint8_t rule, int width, Region* clip) {
    setClipRegion(clip);
    fillArcRadiusStartSweepColorIndexLineTypeRuleWidth(centre, radius, start, sweep, c, lineType, rule, width);
}

void DispDriver::drawImageAtSizeFromAtRuleClipByMask(PackedPoint dest, PackedPoint size, ImageHandle image,
                                                     PackedPoint src, std::uint8_t rule, Region* clip,
                                                     ImageHandle mask) {
    setClipRegion(clip);
    drawImageAtSizeFromAtRuleMask(dest, size, image, src, rule, mask);
}

// Images.

ImageHandle DispDriver::createImageDepthSizeRevBitsUnitColors(const std::uint8_t*, int, PackedPoint, bool, int,
                                                              ColorIndex, ColorIndex) {
    // There is no return statement after this call, here or in the other stubs with a result. They
    // depend on subclassResponsibility not coming back, since running off the end of such a
    // function is undefined.
    subclassResponsibility("createImage:depth:size:revBits:unit:colors::");
}

ImageHandle DispDriver::createImageDepthSizeRowlenCmapNumColors(const std::uint8_t*, int, PackedPoint, int,
                                                                const std::uint8_t*, int) {
    subclassResponsibility("createImage:depth:size:rowlen:cmap:numColors:");
}

void DispDriver::drawImageAtSizeFromAtRuleMask(PackedPoint, PackedPoint, ImageHandle, PackedPoint, std::uint8_t,
                                               ImageHandle) {
    subclassResponsibility("drawImageAt:size:from:at:rule:mask:");
}

ImageHandle DispDriver::readImageAtSizeIntoAt(PackedPoint, PackedPoint, ImageHandle, PackedPoint) {
    subclassResponsibility("readImageAt:size:into:at:");
}

void DispDriver::freeImage(ImageHandle) { subclassResponsibility("freeImage:"); }

ImageHandle DispDriver::getImage(View*) { subclassResponsibility("getImage:"); }

void DispDriver::copyImageAtSizeToRule(PackedPoint, PackedPoint, PackedPoint, std::uint8_t) {
    subclassResponsibility("copyImageAt:size:to:rule:");
}

void DispDriver::freeInternalImage(ImageHandle) { subclassResponsibility("freeInternalImage:"); }

// The base saveBackgroundAtSize keeps no picture and answers nil, so the handle is ignored and the
// area is simply displayed again. A driver that does save pixels has to override saving, restoring
// and freeing together.
void DispDriver::restoreBackgroundAtSize(ImageHandle, PackedPoint o, PackedPoint s) { displayAtSize(o, s); }

// Device colours and fonts.

void DispDriver::updateHwColorTable() { subclassResponsibility("updateHwColorTable"); }
void DispDriver::updateHwFontTable() { subclassResponsibility("updateHwFontTable"); }
void DispDriver::updateHwFontTableAndRepaint() { subclassResponsibility("updateHwFontTableAndRepaint"); }

DispDriver* DispDriver::magnification(double m) {
    magnification_ = m;
    return this;
}

// View and geometry: the client view follows the driver's rectangle.

Rectangle* DispDriver::origin(PackedPoint p) {
    // The qualified call stores the point first. The client view is then given the stored origin_
    // rather than p, so it follows whatever View made of the argument.
    View::origin(p);
    if (clientView_) clientView_->outsideOrigin(origin_);
    return this;
}

Rectangle* DispDriver::extent(PackedPoint e) {
    View::extent(e);
    if (clientView_) {
        // The origin is passed on again along with the size, so the client view gets its full
        // rectangle even if it was attached after the driver was last moved.
        clientView_->outsideOrigin(origin_);
        clientView_->outsideExtent(extent_);
    }
    return this;
}

ViewGraphics* DispDriver::outsideOrigin(PackedPoint p) {
    // Goes through the virtual origin, so the client view follows here as well. The driver makes
    // no difference between its outside rectangle and its plain one.
    origin(p);
    return this;
}

ViewGraphics* DispDriver::outsideExtent(PackedPoint e) {
    extent(e);
    return this;
}

View* DispDriver::moveToSize(PackedPoint p, PackedPoint e) {
    // Origin and extent are both in place before the single display, so the driver is not shown at
    // the new position with the old size.
    origin(p);
    extent(e);
    display();
    return this;
}

View* DispDriver::addSubView(View* v) {
    View::addSubView(v);
    // Any sub-view sets the flag, a dialog box as much as the client view, whereas removeSubView
    // clears it for the client view alone.
    running_ = true;
    return this;
}

// Removing the client view ends the event loop after the current event.
View* DispDriver::removeSubView(View* v) {
    // The comparison uses the current clientView_. Methods that swap or release the client view
    // change that field first, so a removal that follows from them no longer matches and the loop
    // keeps running.
    if (v == clientView_) running_ = false;
    return View::removeSubView(v);
}

DispDriver* DispDriver::releaseClientView(View* v) {
    // Does nothing for nil or for a view that is not the client view. Clearing the field before
    // detaching also means that a later clientView() call does not free the released view.
    if (v && v == clientView_) {
        clientView_ = nullptr;
        v->removeFromSuperView();
    }
    return this;
}

DispDriver* DispDriver::clientView(View* v) {
    // The driver takes over v: the next call with a different view, or with nil, frees it. The
    // field already holds the new view when the old one is freed, so nothing called from that free
    // finds the dying view as the client view. Passing the current client view again frees nothing
    // and just attaches it once more.
    View* previous = clientView_;
    clientView_ = v;
    if (previous && previous != v) previous->free();
    if (v) v->attachTo(this);
    return this;
}

DispDriver* DispDriver::clientViewOrigin(PackedPoint p) {
    origin(p);
    return this;
}

DispDriver* DispDriver::clientViewExtent(PackedPoint e) {
    extent(e);
    return this;
}

// Focus.

DispDriver* DispDriver::setMouseFocus(View* v) {
    // The field is cleared before the old view is told, so if killMouseFocus calls back into this
    // method, the nested call finds no old view and cannot recurse. Passing the view that already
    // has the focus still sends it killMouseFocus before it gets the focus back.
    if (View* old = mouseFocus_) {
        mouseFocus_ = nullptr;
        old->killMouseFocus();
    }
    // A choice made during killMouseFocus wins. If A holds the focus, setMouseFocus(B) is called
    // and A responds by setting C, then C stays and B is dropped. With v nil the focus just ends.
    if (!mouseFocus_) mouseFocus_ = v;
    return this;
}

DispDriver* DispDriver::setFocus(View* v) {
    if (View* old = keyboardFocus_) {
        keyboardFocus_ = nullptr;
        old->killFocus();
        // The old view's killFocus may already have moved the focus elsewhere. That newer choice
        // stands, and v is neither stored nor told.
        if (keyboardFocus_) return this;
    }
    // Stored before v is notified, so the base getFocus() already answers v while its setFocus()
    // runs. A nil v leaves the driver without a keyboard focus.
    keyboardFocus_ = v;
    if (v) v->setFocus();
    return this;
}

// Clip list and damage.

Region* DispDriver::clipList() {
    // The list is one rectangle, from the zero point to the driver's corner. It is rebuilt on each
    // call while clipListsDirty is set, a flag that is read but not reset here. The same Region
    // object is emptied and refilled, so a pointer kept by a caller sees the change; the driver
    // owns it and frees it in free().
    if (clipListsDirty || !cachedClipList_) {
        if (!cachedClipList_) cachedClipList_ = Region::new_();
        cachedClipList_->clear();
        cachedClipList_->add(PackedPoint(), corner());
    }
    return cachedClipList_;
}

// Starts the inherited overload from the driver's own clip list, which is first brought up to date
// by the call in the argument.
void DispDriver::computeClipList() { computeClipList(clipList()); }

DispDriver* DispDriver::recordDamagedOriginSize(PackedPoint o, PackedPoint s) {
    if (!damageRegion_) damageRegion_ = Region::new_();
    // The region takes a last point that still belongs to the area, hence the subtraction: origin
    // (10,20) with size (5,5) is added as (10,20) to (14,24). Without it each damaged area would
    // be one pixel too wide and too high.
    damageRegion_->add(o, o + s - onePoint);
    return this;
}

// Damage recorded while repairing (drawing disabled meanwhile) stays for the next repair.
// Before the event loop shows the driver nothing can be drawn: what was damaged then (a
// program loaded at the start) waits for the first repair after it is shown.
DispDriver* DispDriver::repairDamagedArea() {
    if (!damageRegion_ || damageRegion_->size() == 0 || erased()) return this;
    Region* damage = damageRegion_;
    // Detaching the region first makes recordDamagedOriginSize start a new one for damage that
    // arrives during the repaint, so the region being repainted does not change underneath
    // repaintRegion.
    damageRegion_ = nullptr;
    repaintRegion(damage);
    // Comes after the repaint and before the region is emptied. The base version does nothing; it
    // is there for drivers that keep a clip list for the caret.
    updateCaretClipList();
    damage->clear();
    // A region here means new damage came in during the repaint, so that one is kept and the old
    // one freed. Otherwise the emptied region goes back into the field and the next damage needs
    // no allocation.
    if (damageRegion_)
        damage->free();
    else
        damageRegion_ = damage;
    return this;
}

// Clipboard.

bool DispDriver::isClipboardTextAvailable() { subclassResponsibility("isClipboardTextAvailable"); }
char* DispDriver::getClipboardText() { subclassResponsibility("getClipboardText"); }
void DispDriver::setClipboardTextLength(const char*, int) { subclassResponsibility("setClipboardText:length:"); }
bool DispDriver::areClipboardObjectsAvailable() { subclassResponsibility("areClipboardObjectsAvailable"); }
char* DispDriver::getClipboardObjects() { subclassResponsibility("getClipboardObjects"); }
void DispDriver::setClipboardObjectsLength(const char*, int) { subclassResponsibility("setClipboardObjects:length:"); }
void DispDriver::setClipboardObjectsLengthImage(const char*, int, ImageHandle) {
    subclassResponsibility("setClipboardObjects:length:image:");
}

// Platform queries and services.

void DispDriver::hideWindow() { subclassResponsibility("hideWindow"); }
void DispDriver::restoreWindow() { subclassResponsibility("restoreWindow"); }
bool DispDriver::isWindowMaximized() { subclassResponsibility("isWindowMaximized"); }
// True means that an opener process was started, not that the document could be shown. The child
// is handed to reapInBackground so that the caller need not wait for it to end. A nil url starts
// nothing.
bool DispDriver::openURL(const char* url) {
    if (!url) return false;
    const pid_t pid = startDocumentOpener(url);
    reapInBackground(pid);
    return pid > 0;
}
StrFifo* DispDriver::getMRUFileList(int max) { return recentFileList(max); }
void DispDriver::setMRUFileList(StrArray* list) { storeRecentFileList(list); }
void DispDriver::beep() { beepFrequencyDuration(50, 400, 100); }
void DispDriver::beepFrequencyDuration(int, int, int) { subclassResponsibility("beep:frequency:duration:"); }
// Answers a copy, not a pointer into path. "/docs/plan.txt" gives "plan.txt", a name without a
// slash comes back whole, and a path ending in a slash gives an empty string. Nil gives nil.
char* DispDriver::getFileTitle(const char* path) {
    if (!path) return nullptr;
    const char* slash = std::strrchr(path, '/');
    return sc_strdup(slash ? slash + 1 : path);
}
// Asks for the key without a class name. The base defaultValueForClass answers nil for every key,
// so values come only from drivers that override it.
const char* DispDriver::defaultValueFor(const char* key) { return defaultValueForClass(key, nullptr); }
bool DispDriver::toolTipsEnabled() { return toolTipsOn; }
void DispDriver::toolTipsEnabled(bool flag) { toolTipsOn = flag; }

namespace {
// Nil until a function is registered, and shared by all drivers because the message box methods
// are static. Registering nil brings the console form back.
DispDriver::MessageBoxShower shower = nullptr;
}

void DispDriver::messageBoxShower(MessageBoxShower s) { shower = s; }

int DispDriver::messageBoxLevel(const char* text, int level) {
    // The text goes to the registered function unchanged, so that function has to cope with nil
    // itself; the console form below does so on its own.
    return shower ? shower(text, level) : consoleMessageBox(text, level);
}

int DispDriver::consoleMessageBox(const char* text, int level) {
    std::fputs(level == 1 ? "Caution: " : "Error: ", stderr);
    // The text is an argument and not the format, so a percent sign in a message prints as it
    // stands. Nil prints as an empty message.
    std::fprintf(stderr, "%s\n\n", text ? text : "");
    // Nothing is read from the console, so the caller gets the OK button whatever was asked. Code
    // that looks for boxCancel or boxNo will not see them from this form.
    return boxOk;
}

}  // namespace qel
