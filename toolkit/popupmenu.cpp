/*
 * Shows a menu record as a view and reads events in a loop of its own until the user has chosen or
 * cancelled. showOn measures the entries and puts the view on the driver, track runs the loop, and
 * the caller frees the view afterwards. entryAt turns a pointer position into an index shared by
 * tops_ and the record's entries. A sub-menu runs the same loop one call deeper: a nonzero command
 * number travels up through openSubMenu, while 0 returns control to the menu below. An event that
 * a menu leaves to others is put back before it returns.
 */
#include "toolkit/popupmenu.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/eventpump.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuitem.h"
#include "toolkit/menumap.h"
#include "toolkit/menuview.h"
#include "toolkit/menureader.h"
#include "toolkit/nativemenu.h"
#include "toolkit/sensor.h"
#include "toolkit/toolkithost.h"

namespace qel {

QEL_DEFINE_CLASS(PopUpMenu, nullptr);

std::function<bool(PackedPoint)> PopUpMenu::closesAt;

namespace {

bool isPress(int kind) { return kind == EventKind::leftButtonDown || kind == EventKind::middleButtonDown || kind == EventKind::rightButtonDown; }
bool isRelease(int kind) { return kind == EventKind::leftButtonUp || kind == EventKind::middleButtonUp || kind == EventKind::rightButtonUp; }

}  // namespace

// Text is drawn two pixels below the row's top, so the extra 4 leaves two pixels above and two
// below it.
int PopUpMenu::rowHeight(DispDriver& d) const { return d.heightOf(menuFont()) + 4; }

// Allocated once, when the first driver with tables asks.
FontIndex PopUpMenu::menuFont() {
    // -1 means not yet allocated. Until a driver with a font table is current, the clamp below
    // turns it into font 0 and the next call tries again.
    static FontIndex font = -1;
    if (font == -1 && currentDispDriver && currentDispDriver->fontTable())
        font = currentDispDriver->allocFontByPropertyName("Dialog Box Text");
    return std::max<FontIndex>(font, 0);
}

// The record is kept by pointer and not copied: it must outlive the view, and its list of entries
// must not change while the menu is up, because tops_ is measured only here.
PopUpMenu* PopUpMenu::showOn(DispDriver* driver, const NativeMenu* menu, PackedPoint p) {
    auto* v = PopUpMenu::new_();
    v->menu_ = menu;
    // Without a colour table the four indices stay 0 and ownColors_ stays false, so free gives
    // nothing back. Gray is allocated twice on purpose of the count: free returns each of the four
    // once.
    if (driver->colorTable()) {
        v->background_ = driver->allocColorByName("White");
        v->text_ = driver->allocColorByName("Black");
        v->grey_ = driver->allocColorByName("Gray");
        v->marked_ = driver->allocColorByName("Gray");
        v->ownColors_ = true;
    }
    // Two pixels are kept above the first entry and, by the y + 2 below, under the last. With rows
    // of 20, a command, a separator and a command get the tops 2, 22 and 28, and the menu is 50
    // high.
    int width = 0, y = 2;
    for (const NativeMenuEntry& e : menu->entries) {
        v->tops_.push_back(y);
        y += e.type == NativeMenuEntry::separator ? separatorHeight : v->rowHeight(*driver);
        const MenuShownLabel shown = menuShownLabel(e.label);
        // An accelerator needs its own width plus a gap of one margin, since it is drawn flush
        // right on the same row as the label.
        const int accelerator =
            shown.accelerator.empty() ? 0 : margin + driver->widthOfStringInFont(shown.accelerator.c_str(), menuFont());
        const int arrow = e.type == NativeMenuEntry::subMenu ? arrowWidth + margin / 2 : 0;
        width = std::max(width, driver->widthOfStringInFont(shown.text.c_str(), menuFont()) + accelerator + arrow);
    }
    const PackedPoint size(width + 2 * margin, y + 2);
    const PackedPoint area = driver->extent();
    // The inner max keeps the upper bound from going below 0, which std::clamp requires; a menu
    // larger than the area starts at 0. In an area 640 wide, a menu of 200 asked for at 600 moves
    // back to 440.
    const int x = std::clamp<int>(p.x(), 0, std::max(0, area.x() - size.x()));
    const int top = std::clamp<int>(p.y(), 0, std::max(0, area.y() - size.y()));
    v->outsideOrigin(PackedPoint(x, top));
    v->outsideExtent(size);
    v->driver_ = driver;
    v->attachTo(driver);
    v->repaint();
    driver->flush();
    return v;
}

Object* PopUpMenu::free() {
    if (driver_) {
        // The rectangle is read while the view is still attached. Detaching comes before the
        // repair, so that the repair brings back what lay under the menu and not the menu itself.
        const PackedPoint o = outsideOrigin(), s = outsideExtent();
        attachTo(nullptr);
        driver_->recordDamagedOriginSize(o, s);
        driver_->repairDamagedArea();
        if (ownColors_)
            for (ColorIndex c : {background_, text_, grey_, marked_}) driver_->freeColor(c);
    }
    return View::free();
}

// The left and top edges belong to the menu, the right and bottom limits do not.
bool PopUpMenu::inside(PackedPoint p) const {
    const PackedPoint o = outsideOrigin(), s = outsideExtent();
    return p.x() >= o.x() && p.y() >= o.y() && p.x() < o.x() + s.x() && p.y() < o.y() + s.y();
}

// A separator and the strips above and below the entries also give -1, so a caller that must know
// whether the pointer has left the menu asks inside as well.
int PopUpMenu::entryAt(PackedPoint p) const {
    if (!inside(p)) return -1;
    const int y = p.y() - outsideOrigin().y();
    for (std::size_t i = 0; i < tops_.size(); ++i) {
        const bool separator = menu_->entries[i].type == NativeMenuEntry::separator;
        const int bottom = tops_[i] + (separator ? separatorHeight : rowHeight(*driver_));
        if (y >= tops_[i] && y < bottom) return separator ? -1 : static_cast<int>(i);
    }
    return -1;
}

// The whole menu is drawn each time, whatever the region. The background goes first, since it
// would cover the border and the text.
void PopUpMenu::paintViewport(DispDriver& d, Region*) {
    const PackedPoint o = outsideOrigin(), s = outsideExtent();
    d.fillColorIndexAtSizeRule(background_, o, s, ruleCopy);
    d.drawBoxAtSizeWidthColorIndexRule(o, s, 1, text_, ruleCopy);
    for (std::size_t i = 0; i < tops_.size(); ++i) {
        const NativeMenuEntry& e = menu_->entries[i];
        const int y = o.y() + tops_[i];
        if (e.type == NativeMenuEntry::separator) {
            d.drawLineFromToColorIndexLineTypeRule(PackedPoint(o.x() + 2, y + separatorHeight / 2),
                                                   PackedPoint(o.x() + s.x() - 3, y + separatorHeight / 2), grey_,
                                                   lineSolid, ruleCopy);
            continue;
        }
        // A greyed entry can be the highlighted one while the pointer rests on it, but it gets no
        // bar. The bar leaves the border's pixel free on both sides.
        if (static_cast<int>(i) == highlighted_ && e.enabled)
            d.fillColorIndexAtSizeRule(marked_, PackedPoint(o.x() + 1, y), PackedPoint(s.x() - 2, rowHeight(d)),
                                       ruleCopy);
        // The mark sits within the left margin, so checked and unchecked labels start at the same
        // x.
        if (e.checked) d.textWriteLengthAtFontForegroundBackgroundRule("*", 1, PackedPoint(o.x() + 3, y + 2),
                                                                       menuFont(), text_, background_, ruleCopy);
        const MenuShownLabel shown = menuShownLabel(e.label);
        const ColorIndex ink = e.enabled ? text_ : grey_;
        d.textWriteLengthAtFontForegroundBackgroundRule(shown.text.c_str(), static_cast<int>(shown.text.size()),
                                                        PackedPoint(o.x() + margin, y + 2), menuFont(), ink, background_,
                                                        ruleCopy);
        if (e.type == NativeMenuEntry::subMenu) {
            // A triangle pointing right says the entry opens a menu beside it.
            const int tip = o.x() + s.x() - margin / 2, middle = y + rowHeight(d) / 2;
            for (int column = 0; column < arrowWidth; ++column) {
                // The columns shrink toward the right: half runs 3, 2, 1, 0, which gives heights
                // of 7, 5, 3 and 1, the last at the tip.
                const int half = arrowWidth - 1 - column;
                d.drawLineFromToColorIndexLineTypeRule(PackedPoint(tip - arrowWidth + 1 + column, middle - half),
                                                       PackedPoint(tip - arrowWidth + 1 + column, middle + half), ink,
                                                       lineSolid, ruleCopy);
            }
        }
        if (!shown.accelerator.empty()) {
            const int right = o.x() + s.x() - margin - d.widthOfStringInFont(shown.accelerator.c_str(), menuFont());
            d.textWriteLengthAtFontForegroundBackgroundRule(shown.accelerator.c_str(),
                                                            static_cast<int>(shown.accelerator.size()),
                                                            PackedPoint(right, y + 2), menuFont(), ink, background_,
                                                            ruleCopy);
        }
    }
}

// The status bar shows the description of the highlighted item, nothing for a greyed
// one; the title entries come before the items.
void PopUpMenu::highlight(int entry) {
    // An unchanged entry returns at once, so moves within one row cause no repaint.
    if (entry == highlighted_) return;
    highlighted_ = entry;
    repaint();
    currentDispDriver->flush();
    const MenuView* owner = driver_->menuMap()->idFromHandle(menu_);
    // Items are counted from the end of the record. With 7 entries and 5 items the offset is 2:
    // entry 3 is item 1, while entries 0 and 1 come out negative and leave the status bar as it
    // was.
    const int item = entry - (static_cast<int>(menu_->entries.size()) - (owner ? owner->size() : 0));
    if (entry < 0 || !owner || item < 0) return;
    const char* text = menu_->entries[entry].enabled ? owner->itemAt(item)->descriptionStr() : nullptr;
    toolkitHost().displayStatus(text ? text : "");
}

// The index must be valid; the callers test for -1 first.
bool PopUpMenu::choosable(int entry) const {
    const NativeMenuEntry& e = menu_->entries[entry];
    return (e.type == NativeMenuEntry::command || e.type == NativeMenuEntry::subMenu) && e.enabled;
}

// From the highlighted entry, or from outside the list when none is, round the list.
int PopUpMenu::nextChoosable(int step) const {
    const int n = static_cast<int>(menu_->entries.size());
    // With no highlight the start lies one step outside the list, so that the first step lands on
    // entry 0 going down or on the last one going up.
    int i = highlighted_ >= 0 ? highlighted_ : (step > 0 ? -1 : n);
    for (int tries = 0; tries < n; ++tries) {
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again: from 0 upward, -1 becomes n - 1. An empty menu does not enter the loop, so
        // n is not 0 here.
        i = ((i + step) % n + n) % n;
        if (choosable(i)) return i;
    }
    return highlighted_;
}

int PopUpMenu::track() {
    // Without a window system or a script no input can come: the menu is cancelled.
    if (!DispDriver::eventPump() && !Sensor::isPlayingBack()) return 0;
    // Sub-menus call trackPointer directly, so the status bar is reset once, when the outermost
    // menu is done.
    const int chosen = trackPointer(false);
    toolkitHost().displayStatusReady();
    return chosen;
}

// The sub-menu opens beside its entry; a choice there is the choice here, and cancelling
// it comes back here.
int PopUpMenu::openSubMenu(int entry) {
    const MenuView* owner = menu_->entries[entry].menu;
    const int number = owner ? owner->menuNumber() : 0;
    NativeMenu* m = number ? driver_->nativeMenu(number) : nullptr;
    if (!m) return 0;
    // This has to come before showOn, which paints the entries at once.
    driver_->updateMenuStates(number);
    // The sub-menu overlaps this menu by four pixels and starts level with the opening entry,
    // unless showOn has to push it back inside the driver's area.
    PopUpMenu* sub = showOn(driver_, m, outsideOrigin() + PackedPoint(outsideExtent().x() - 4, tops_[entry]));
    // Both links must be set before tracking starts, because pointerLeavesFor reads them.
    sub->parent_ = this;
    sub->opener_ = entry;
    int chosen = 0;
    try {
        chosen = sub->trackPointer(true);
    } catch (...) {
        sub->free();
        throw;
    }
    sub->free();
    repaint();
    driver_->flush();
    return chosen;
}

bool PopUpMenu::pointerLeavesFor(PackedPoint p) const {
    // The search goes from the nearest menu outward and the first one that holds p decides. Over
    // the opening entry of the parent the answer is no, so the sub-menu stays up while the pointer
    // rests there.
    for (const PopUpMenu* m = parent_; m; m = m->parent_)
        if (m->inside(p)) return m != parent_ || m->entryAt(p) != opener_;
    return false;
}

// Since 0 means cancelled at every level, a command can only be reported with a nonzero number.
int PopUpMenu::trackPointer(bool nested) {
    bool pressed = false;
    // A menu pushed back from the screen's edge can come up under the pointer: the release
    // of the click that opened it must not choose the entry that happens to lie there.
    const PackedPoint opened = currentEvent.position;
    bool moved = false;
    for (;;) {
        Sensor::readEvent();
        // This refers to the global event, which a sub-menu overwrites with its own reading. Each
        // openSubMenu below is therefore followed by a return or a continue, and e is not looked
        // at again in that pass.
        const InputEvent& e = currentEvent;
        const int entry = entryAt(e.position);
        // Pointing at another entry of a menu below closes this one; that menu takes the move.
        if (e.kind == EventKind::cursorMove && !inside(e.position) &&
            ((nested && pointerLeavesFor(e.position)) || (closesAt && closesAt(e.position)))) {
            // The menu below reads the same move and tests it in turn. When closesAt accepts the
            // point, the whole chain closes this way, one level after another, and the move is
            // left for the caller of track.
            Sensor::putEventBack();
            return 0;
        }
        if (e.kind == EventKind::cursorMove && e.position != opened) moved = true;
        // Taken before highlight changes it. A sub-menu opens by pointing only when the pointer
        // enters its entry, so after a cancel further moves on that row do not open it again.
        const int before = highlighted_;
        if (e.kind == EventKind::cursorMove || isPress(e.kind) || isRelease(e.kind)) highlight(entry);
        // Resting the pointer on an entry that opens a menu opens it, as a click does.
        if (e.kind == EventKind::cursorMove && entry >= 0 && entry != before && choosable(entry) &&
            menu_->entries[entry].type == NativeMenuEntry::subMenu) {
            if (const int id = openSubMenu(entry)) return id;
            continue;
        }
        if (isPress(e.kind)) {
            // A press on a separator is inside the menu and does not close it. The outermost menu
            // consumes the press that cancels it.
            if (entry < 0 && !inside(e.position)) {
                // A press beside a sub-menu is for the menus below it.
                if (nested) Sensor::putEventBack();
                return 0;
            }
            pressed = true;
        }
        // After a click that opened the menu, its release at the same spot finds both flags false
        // and is ignored. Dragging to an entry and releasing chooses it, as does a new press and
        // release.
        if (isRelease(e.kind) && entry >= 0 && (pressed || moved)) {
            const NativeMenuEntry& chosen = menu_->entries[entry];
            if (chosen.type == NativeMenuEntry::command && chosen.enabled) return chosen.id;
            if (chosen.type == NativeMenuEntry::subMenu && chosen.enabled) {
                if (const int id = openSubMenu(entry)) return id;
                continue;  // currentEvent may now be what the sub-menu put back
            }
        }
        if (e.kind == EventKind::keyboardEvent && e.keyCode == keyRight && highlighted_ >= 0 &&
            menu_->entries[highlighted_].type == NativeMenuEntry::subMenu) {
            if (const int id = openSubMenu(highlighted_)) return id;
            continue;
        }
        if (nested && e.kind == EventKind::keyboardEvent && e.keyCode == keyLeft) return 0;
        // This ends a drag from the menu to the outside. The release of the opening button has no
        // press recorded here and passes.
        if (isRelease(e.kind) && entry < 0 && pressed && !inside(e.position)) return 0;
        if (e.kind == EventKind::keyboardEvent && e.keyTextLength == 1 && e.keyText[0] == 27) return 0;
        // The arrows move the highlight over the entries that can be chosen; Return
        // chooses the highlighted one.
        if (e.kind == EventKind::keyboardEvent && (e.keyCode == keyUp || e.keyCode == keyDown)) {
            highlight(nextChoosable(e.keyCode == keyDown ? 1 : -1));
            continue;
        }
        if (e.kind == EventKind::keyboardEvent && e.keyTextLength == 1 && (e.keyText[0] == '\r' || e.keyText[0] == '\n') &&
            highlighted_ >= 0 && choosable(highlighted_)) {
            if (menu_->entries[highlighted_].type == NativeMenuEntry::command) return menu_->entries[highlighted_].id;
            if (const int id = openSubMenu(highlighted_)) return id;
            continue;
        }
        if (e.kind == EventKind::keyboardEvent && e.keyCode == keyQuit) {
            // Put back at each level, the event closes the open menus one by one and then remains
            // for whoever called track.
            Sensor::putEventBack();
            return 0;
        }
    }
}

}  // namespace qel
