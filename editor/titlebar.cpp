/*
 * Draws the strip across the top of a window and turns clicks on it into commands for the view
 * that holds it. The title sits between optional square boxes at either end, each as wide as the
 * bar is high, with views called fixtures lined up inside them. The bar knows nothing of the
 * window's own type: every command goes by name through send to the superview. Flags say which
 * boxes exist, and sizing, layout, drawing and hit tests each work out the positions from them
 * again, so a change to the geometry has to be made in all of those.
 */
#include "editor/titlebar.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/sensor.h"
#include "toolkit/stringview.h"

namespace qel {

// foregroundColorIndex is both a getter and a setter, so its bare address would be ambiguous; the
// casts pick the overload that each selector calls.
QEL_DEFINE_CLASS(TitleBar, nullptr,
                 QEL_METHOD("str:", static_cast<TitleBar* (TitleBar::*)(const char*)>(&TitleBar::str)),
                 QEL_METHOD("foregroundColorIndex",
                            static_cast<ColorIndex (TitleBar::*)() const>(&TitleBar::foregroundColorIndex)),
                 QEL_METHOD("foregroundColorIndex:",
                            static_cast<View* (TitleBar::*)(ColorIndex)>(&TitleBar::foregroundColorIndex)),
                 QEL_METHOD("backgroundColorIndex:",
                            static_cast<View3d* (TitleBar::*)(ColorIndex)>(&TitleBar::backgroundColorIndex)),
                 QEL_METHOD("hasMaximizeRestoreBox", &TitleBar::hasMaximizeRestoreBox),
                 QEL_METHOD("hasMinimizeBox", &TitleBar::hasMinimizeBox));

namespace {

// Shared by all title bars and allocated once. It stays -1 while there is no driver or font table,
// so a later initialize tries again; bars made until then use font 0.
FontIndex titleFont = -1;

// Takes a snapshot, so a loop may detach views or change the collection without upsetting its own
// iteration. A null collection gives an empty vector, which spares callers the test for a side
// without fixtures.
std::vector<View*> viewsOf(const Collection* c) {
    std::vector<View*> out;
    for (int i = 0; c && i < c->size(); ++i) out.push_back(static_cast<View*>(c->at(i)));
    return out;
}

}  // namespace

Object* TitleBar::initialize() {
    super::initialize();
    DispDriver* d = currentDispDriver;
    if (titleFont == -1 && d && d->fontTable()) titleFont = d->allocFontByPropertyName("Object Title Text");
    font_ = std::max<FontIndex>(titleFont, 0);
    // A heap copy even for the placeholder, because free hands title_ to sc_free.
    title_ = sc_strdup("<nil>");
    borderWidth(0);
    return this;
}

Object* TitleBar::copy() const {
    auto* twin = static_cast<TitleBar*>(super::copy());
    // Title and fixture lists are duplicated because each bar frees its own; sharing them would
    // free them twice.
    twin->title_ = sc_strdup(title_);
    twin->leftFixtures_ = leftFixtures_ ? leftFixtures_->copyWithContents() : nullptr;
    twin->rightFixtures_ = rightFixtures_ ? rightFixtures_->copyWithContents() : nullptr;
    // The copied fixtures are detached from whatever parent the copying left them with before they
    // join the twin.
    for (View* v : viewsOf(twin->leftFixtures_)) v->removeFromSuperView(), v->attachTo(twin);
    for (View* v : viewsOf(twin->rightFixtures_)) v->removeFromSuperView(), v->attachTo(twin);
    return twin;
}

Object* TitleBar::free() {
    title_ = static_cast<char*>(sc_free(title_));
    for (Collection** list : {&leftFixtures_, &rightFixtures_}) {
        if (!*list) continue;
        // Views leave the view tree before freeContents destroys them, so the superclass's free
        // does not meet dead subviews. Fixtures added to the bar are thus owned by it.
        for (View* v : viewsOf(*list)) v->removeFromSuperView();
        (*list)->freeContents();
        *list = static_cast<Collection*>((*list)->free());
    }
    return super::free();
}

TitleBar* TitleBar::enableSystemMenu() { return sysMenu_ = true, this; }
TitleBar* TitleBar::disableSystemMenu() { return sysMenu_ = false, this; }
// The close switch governs minimizeBox_, the box whose click leftButtonDown turns into the close
// command. These switches only set flags: extent reads the box flags when it places the fixtures,
// so a later change needs another extent call.
TitleBar* TitleBar::enableClose() { return minimizeBox_ = true, this; }
TitleBar* TitleBar::disableClose() { return minimizeBox_ = false, this; }
TitleBar* TitleBar::enableZoom() { return maximizeBox_ = true, this; }
TitleBar* TitleBar::disableZoom() { return maximizeBox_ = false, this; }
TitleBar* TitleBar::enablePropertiesShortcut() { return propertiesShortcut_ = true, this; }
TitleBar* TitleBar::disablePropertiesShortcut() { return propertiesShortcut_ = false, this; }

TitleBar* TitleBar::str(const char* text) {
    title_ = sc_strassign(title_, text);
    return this;
}

// The name is taken once, here; a null model leaves the earlier title standing.
View* TitleBar::model(Object* m) {
    View3d::model(m);
    if (m) str(m->name());
    return this;
}

View3d* TitleBar::backgroundColorIndex(ColorIndex c) {
    for (Collection* list : {leftFixtures_, rightFixtures_})
        for (View* v : viewsOf(list)) v->backgroundColorIndex(c, c, c);
    return View3d::backgroundColorIndex(c);
}

View* TitleBar::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    for (Collection* list : {leftFixtures_, rightFixtures_})
        for (View* v : viewsOf(list)) v->foregroundColorIndex(c);
    return this;
}

View* TitleBar::font(FontIndex f) {
    font_ = f;
    return this;
}

TitleBar* TitleBar::addFixtureLeft(View* v) {
    if (!leftFixtures_) leftFixtures_ = Collection::new_();
    leftFixtures_->add(v);
    v->attachTo(this);
    return this;
}

TitleBar* TitleBar::addFixtureRight(View* v) {
    if (!rightFixtures_) rightFixtures_ = Collection::new_();
    // Added at the front so that the list reads from left to right on screen: the first fixture
    // added stays last and sits furthest right.
    rightFixtures_->addFirst(v);
    v->attachTo(this);
    return this;
}

View* TitleBar::leftFixtureAt(int i) const {
    return leftFixtures_ && i >= 0 && i < leftFixtures_->size() ? static_cast<View*>(leftFixtures_->at(i)) : nullptr;
}

// Counts from the right edge inward, against the list's order: with three fixtures, index 0 is
// list position 2, the first one added. Outside the range the answer is null.
View* TitleBar::rightFixtureAt(int i) const {
    const int n = rightFixtures_ ? rightFixtures_->size() : 0;
    return i >= 0 && i < n ? static_cast<View*>(rightFixtures_->at(n - i - 1)) : nullptr;
}

// Both lists are asked because the caller does not say which side v is on. The view is detached
// but not freed, so it is the caller's again.
TitleBar* TitleBar::removeFixture(View* v) {
    if (leftFixtures_) leftFixtures_->remove(v);
    if (rightFixtures_) rightFixtures_->remove(v);
    v->removeFromSuperView();
    return this;
}

TitleBar* TitleBar::addSpaceLeft() {
    View3d* space = View3d::new_();
    // A blank view 20 pixels wide serves as the gap; being a fixture, it is laid out and freed
    // like the others.
    space->outsideExtent({20, space->outsideHeight()});
    return addFixtureLeft(space);
}

TitleBar* TitleBar::addSpaceRight() {
    View3d* space = View3d::new_();
    space->outsideExtent({20, space->outsideHeight()});
    return addFixtureRight(space);
}

int TitleBar::fixtureWidths() const {
    int w = 0;
    for (Collection* list : {leftFixtures_, rightFixtures_})
        for (View* v : viewsOf(list)) w += v->outsideWidth();
    return w;
}

// Owners answer only the commands they have.
Word TitleBar::send(const char* selector) {
    // With no superview, or one that lacks the command, the answer is 0: isMaximized then reads as
    // false and defaultMenu as no menu.
    View* owner = superView();
    return owner && owner->respondsTo(selector) ? msgSend(owner, selector) : 0;
}

// The menu is the caller's to free, also when a command raises.
bool TitleBar::popUpSystemMenu() {
    Owned<MenuView> menu(reinterpret_cast<MenuView*>(send("defaultMenu")));
    if (!menu) return false;
    menu->disableTitleBar();
    // The position is the bar's outside origin moved down by its outside height, so the menu opens
    // just below the bar.
    menu->performMenuAtSysMenuOwner(outsideOrigin() + PackedPoint(0, outsideExtent().y()), this);
    return true;
}

// Runs the last item without showing the menu. An empty menu or a hidden last item does nothing.
void TitleBar::performLastSystemMenuItem() {
    Owned<MenuView> menu(reinterpret_cast<MenuView*>(send("defaultMenu")));
    MenuItem* last = menu && menu->size() > 0 ? menu->itemAt(menu->size() - 1) : nullptr;
    if (last && last->isVisible()) last->execute();
}

bool TitleBar::isMaximized() { return send("isZoomed") != 0; }
void TitleBar::toggleMaximizeRestore() { send("toggleZoom"); }
void TitleBar::close() { send("close"); }
void TitleBar::open() { send("open"); }
void TitleBar::exit() { send("exit"); }

// The square is half open: with origin (10,5) and height 20 it covers x 10 to 29 and y 5 to 24.
bool TitleBar::menuIconContainsPt(PackedPoint p) const {
    const PackedPoint o = origin();
    const int h = height();
    return sysMenu_ && p.x() >= o.x() && p.x() < o.x() + h && p.y() >= o.y() && p.y() < o.y() + h;
}

// Fixtures are moved, not resized: each is centred vertically, the left ones running on from the
// menu box.
Rectangle* TitleBar::extent(PackedPoint e) {
    View3d::extent(e);
    const int y = top(), h = height();
    int x = left() + (sysMenu_ ? h : 0);
    for (View* v : viewsOf(leftFixtures_)) {
        v->outsideOrigin({x, y + (h - v->outsideHeight()) / 2});
        x += v->outsideWidth();
    }
    // edge is the last free pixel, not the first taken one. With left 0, width 200, height 20 and
    // both boxes it starts at 159; a fixture 30 wide lowers it to 129 and is placed at 130, ending
    // right beside the boxes.
    int edge = left() + width() - 1 - (maximizeBox_ ? h : 0) - (minimizeBox_ ? h : 0);
    const std::vector<View*> right = viewsOf(rightFixtures_);
    // Walks backwards because the outermost fixture is last in the list.
    for (auto v = right.rbegin(); v != right.rend(); ++v) {
        edge -= (*v)->outsideWidth();
        (*v)->outsideOrigin({edge + 1, y + (h - (*v)->outsideHeight()) / 2});
    }
    return this;
}

// Needs a current driver to measure the title. A title 100 wide in a font 14 high gives 112; the
// menu box raises the height to 16 and the width to 128, and two boxes make it 160. Without
// fixtures, 162 by 18 is then added to the base extent.
PackedPoint TitleBar::defaultExtent() {
    const PackedPoint base = View3d::defaultExtent();
    DispDriver* d = currentDispDriver;
    const int tw = d->widthOfStringInFont(title_, font_);
    int w = tw + std::max(tw / 10, 4) + 2, f = d->heightOf(font_);
    if (sysMenu_) f = std::max(f, 16), w += f;
    if (minimizeBox_ || maximizeBox_) {
        f = std::max(f, 16);
        w += f;
        if (maximizeBox_) w += f;
    }
    for (Collection* list : {leftFixtures_, rightFixtures_})
        for (View* v : viewsOf(list)) w += v->outsideWidth(), f = std::max<int>(f, v->outsideHeight());
    return {base.x() + w + 2, base.y() + f + 2};
}

void TitleBar::drawBoxes(DispDriver& d, Region* clip, bool maximizePushed, bool minimizePushed) {
    const int x = left(), y = top(), h = height();
    // Swapping the highlight and shadow colours is all that makes a box look pressed in.
    const auto raised = [&](PackedPoint o, PackedPoint s, int n, bool sunk) {
        d.draw3dBoxAtSizeWidthTopIndexBottomIndex(o, s, n, sunk ? shadow_ : highlight_, sunk ? highlight_ : shadow_,
                                                   clip);
    };
    int right = x + width();
    if (maximizeBox_) {
        right -= h;
        raised({right, y}, {h, h}, 1, maximizePushed);
        const int inset = h / 5;
        // The inner frame shows the window's state, not the mouse's: it is sunk while the owner
        // says it is zoomed.
        raised({right + inset, y + inset}, {h - 2 * inset, h - 2 * inset}, 2, isMaximized());
    }
    if (minimizeBox_ || maximizeBox_) {
        right -= h;
        raised({right, y}, {h, h}, 1, minimizePushed);
        raised({right + h / 2 - 3, y + h / 2 - 3}, {6, 6}, 2, false);
    }
}

void TitleBar::displayView(DispDriver& d, Region* region) {
    const int x = left(), y = top(), h = height();
    int areaLeft = x, remaining = width();
    if (sysMenu_) {
        d.draw3dBoxAtSizeWidthTopIndexBottomIndex({x, y}, {h, h}, 1, highlight_, shadow_, region);
        d.draw3dBoxAtSizeWidthTopIndexBottomIndex({x + 4, y + (h - 4) / 2}, {h - 8, 4}, 2, highlight_, shadow_,
                                                   region);
        areaLeft += h;
        remaining -= h;
    }
    drawBoxes(d, region, maximizePushed_, minimizePushed_);
    if (maximizeBox_) remaining -= h;
    if (minimizeBox_ || maximizeBox_) remaining -= h;
    const int tw = d.widthOfStringInFont(title_, font_);
    // The title counts as a tenth wider than its text, by at least 4 pixels, so one that would
    // barely fit is shortened instead.
    const int padded = tw + std::max(tw / 10, 4);
    const int ty = y + (h - d.heightOf(font_)) / 2;
    if (remaining < padded) {
        // The shortened string is this method's to free; a null result leaves the title undrawn.
        if (char* cut = StringView::ellipsizeStringFontWidth(d, title_, font_, remaining - 4)) {
            d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(cut, int(std::strlen(cut)), {areaLeft + 2, ty},
                                                                  font_, foreground_, foreground_, 3, region);
            sc_free(cut);
        }
    } else {
        // Centred in the space between the boxes: with 140 pixels left from x 20 and text 100
        // wide, padded is 110 and the text starts at 20 + 15 + 3 = 38.
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(title_, int(std::strlen(title_)),
                                                              {areaLeft + (remaining - padded) / 2 + 3, ty}, font_,
                                                              foreground_, foreground_, 3, region);
    }
    d.draw3dBoxAtSizeWidthTopIndexBottomIndex({areaLeft, y}, {remaining, h}, 1, highlight_, shadow_, region);
}

// Holds control until the buttons are released and answers whether the pointer was then inside, so
// dragging off the box cancels the click. Edges count as inside on all four sides.
bool TitleBar::trackBox(PackedPoint o, PackedPoint s, const std::function<void(bool)>& draw) {
    const auto inside = [&] {
        const PackedPoint p = currentEvent.position;
        return p.x() >= o.x() && p.x() <= o.x() + s.x() && p.y() >= o.y() && p.y() <= o.y() + s.y();
    };
    bool pushed = true;
    draw(true);
    // draw is called only when the pointer crosses the edge, which avoids a repaint on each turn
    // of the loop.
    while (Sensor::anyButtonDown())
        if (inside() != pushed) draw(pushed = !pushed);
    draw(false);
    return inside();
}

bool TitleBar::leftButtonDown() {
    const int x = currentEvent.position.x(), h = height(), right = left() + width();
    // If the owner supplies no menu, the click goes on to the tests below instead of being
    // swallowed.
    if (sysMenu_ && x < left() + h && popUpSystemMenu()) return true;
    // The pushed states are kept in members because displayView reads them when the bar is
    // painted.
    const auto redraw = [this](bool maximize, bool minimize) {
        maximizePushed_ = maximize;
        minimizePushed_ = minimize;
        repaint();
    };
    if (maximizeBox_ && x > right - h) {
        // The area tracked is a little smaller than the box: with height 20 and a right edge at
        // 200, a press beyond x 180 starts it, but the release must fall within 180 to 197.
        if (trackBox({right - h, top() + 2}, {h - 3, h - 5}, [&](bool p) { redraw(p, false); }))
            toggleMaximizeRestore();
        return true;
    }
    if ((minimizeBox_ || maximizeBox_) && x > right - (maximizeBox_ ? 2 * h : h)) {
        const int l = right - (maximizeBox_ ? 2 * h : h);
        if (trackBox({l, top()}, {right - 1 - l, h}, [&](bool p) { redraw(false, p); }))
            minimizeBox_ ? close() : toggleMaximizeRestore();
        return true;
    }
    return View3d::leftButtonDown();
}

bool TitleBar::doubleClick() {
    const int x = currentEvent.position.x(), h = height();
    // Clicks from here rightward belong to the boxes and must not open the properties.
    const int limit = left() + width() - (maximizeBox_ ? h : 0) - (minimizeBox_ ? h : 0);
    if (sysMenu_ && x < left() + h) {
        performLastSystemMenuItem();
        return true;
    }
    if (propertiesShortcut_ && x > left() + h && x < limit) send("setProperties");
    return true;
}

}  // namespace qel
