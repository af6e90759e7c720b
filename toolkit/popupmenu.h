#pragma once

// A menu shown by the toolkit itself: a view on the driver that draws the entries of one
// of the driver's menu records, greyed and checked as the record says, and tracks the
// pointer until the user chooses an entry or cancels.

#include <functional>
#include <vector>

#include "toolkit/view.h"

namespace qel {

struct NativeMenu;

class PopUpMenu : public View {
    QEL_CLASS(PopUpMenu, View)
public:
    // Placed at p, moved inside the driver's area; attached to the driver.
    static PopUpMenu* showOn(DispDriver* driver, const NativeMenu* menu, PackedPoint p);
    Object* free() override;

    // The entry under a point of the driver, -1 outside or between entries.
    int entryAt(PackedPoint p) const;
    // Reads events until a choice: the command number of the chosen entry, 0 when the
    // user cancelled. A release of the button that opened the menu does not cancel; the
    // arrow keys and Return choose too.
    int track();

    void paintViewport(DispDriver& d, Region* region) override;

    static constexpr int margin = 12;
    // The width of the mark of an entry that opens a sub-menu.
    static constexpr int arrowWidth = 4;
    // The font of menus and the menu bar.
    static FontIndex menuFont();
    static constexpr int separatorHeight = 6;
    // While set, a move of the pointer off the menus to a point it accepts closes every
    // menu that is up, and the move is put back for whoever showed them: the menu bar
    // passes from one pull-down to the next this way.
    static std::function<bool(PackedPoint)> closesAt;

private:
    // nested: the menu is a sub-menu, which a press beside it or the left arrow closes.
    int trackPointer(bool nested);
    int openSubMenu(int entry);
    // Whether a pointer moved to p leaves this sub-menu for a menu it was opened from:
    // anywhere in those menus but on the entry that opened it.
    bool pointerLeavesFor(PackedPoint p) const;
    bool choosable(int entry) const;
    // The next entry that can be chosen, step 1 down or -1 up.
    int nextChoosable(int step) const;
    int rowHeight(DispDriver& d) const;
    bool inside(PackedPoint p) const;
    void highlight(int entry);

    DispDriver* driver_ = nullptr;
    const NativeMenu* menu_ = nullptr;
    std::vector<int> tops_;  // each entry's top, relative to the view
    int highlighted_ = -1;
    PopUpMenu* parent_ = nullptr;  // the menu this sub-menu was opened from
    int opener_ = -1;              // the parent's entry that opened it
    ColorIndex background_ = 0, text_ = 0, grey_ = 0, marked_ = 0;
    bool ownColors_ = false;
};

}  // namespace qel
