/*
 * Draws a menu bar's titles in a strip and opens the pull-down under a pressed one. A press goes
 * through titleAt, which finds the title from titleEdges, to pullDown, which lets the driver track
 * the menu and loops while the pointer moves on to other titles. Drawing, hit testing and opening
 * all number titles without separators. titleEdges and displayView add up the same widths
 * separately, so a change to the spacing must be made in both.
 */
#include "toolkit/menubarview.h"

#include <algorithm>
#include <string>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/menureader.h"
#include "toolkit/popupmenu.h"
#include "toolkit/sensor.h"

namespace qel {

QEL_DEFINE_CLASS(MenuBarView, nullptr);

namespace {

// The titles of a bar's pull-downs, as shown; separators have none.
std::vector<std::string> titlesOf(const MenuBar* bar) {
    std::vector<std::string> titles;
    for (int i = 0; bar && i < bar->size(); ++i)
        if (const char* label = bar->itemAt(i)->str()) titles.push_back(menuShownLabel(menuLabelText(label)).text);
    return titles;
}

}  // namespace

Object* MenuBarView::initialize() {
    super::initialize();
    if (DispDriver* d = currentDispDriver; d && d->colorTable()) {
        backgroundColorIndex(d->allocColorByName("Dialog Box"));
        text_ = d->allocColorByName("Dialog Box Text");
    }
    PopUpMenu::menuFont();
    makePlain();
    borderWidth(0);
    return this;
}

MenuBarView* MenuBarView::menuBar(MenuBar* bar) {
    bar_ = bar;
    return this;
}

// Leaves three pixels above and below the text: a font 16 high gives a strip 22 high.
PackedPoint MenuBarView::defaultExtent() { return {extent_.x(), currentDispDriver->heightOf(PopUpMenu::menuFont()) + 6}; }

std::vector<int> MenuBarView::titleEdges() {
    std::vector<int> edges{left() + 2};
    // Each title takes its text width plus a margin on both sides: with left() 0 and widths 30 and
    // 40 the edges are 2, 48 and 104.
    for (const std::string& title : titlesOf(bar_))
        edges.push_back(edges.back() + currentDispDriver->widthOfStringInFont(title.c_str(), PopUpMenu::menuFont()) + 2 * titleMargin);
    return edges;
}

int MenuBarView::titleAt(PackedPoint p) {
    if (!containsPt(p)) return -1;
    const std::vector<int> edges = titleEdges();
    // Ranges are half-open, so an x on a shared edge belongs to the title on its right.
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        if (p.x() >= edges[i] && p.x() < edges[i + 1]) return static_cast<int>(i);
    return -1;
}

// Titles are counted without separators, as they are drawn. While a pull-down is up,
// pointing at another title pulls that one down instead.
MenuBarView* MenuBarView::pullDown(int i) {
    DispDriver* d = currentDispDriver;
    while (bar_ && i >= 0) {
        // Found by counting only labelled items: with File, a separator and Edit, title 1 is item
        // 2.
        MenuView* sub = nullptr;
        for (int k = 0, title = -1; k < bar_->size(); ++k)
            if (bar_->itemAt(k)->str() && ++title == i) sub = bar_->itemAt(k)->subMenu();
        if (!sub) break;
        const std::vector<int> edges = titleEdges();
        highlighted_ = i;
        repaint();
        d->flush();
        int next = -1;
        // Answers true only over a different title, which is kept for the next round. It captures
        // locals of this loop, so it must be cleared before they go.
        PopUpMenu::closesAt = [&](PackedPoint p) {
            const int t = titleAt(p);
            if (t < 0 || t == i) return false;
            next = t;
            return true;
        };
        auto unmark = [&] {
            PopUpMenu::closesAt = nullptr;
            highlighted_ = -1;
            repaint();
        };
        // A raise must also clear the hook and the highlight before it goes on.
        try {
            d->popupMenuAtSysMenuOwnerWithTitle(sub->menuNumber(), {edges[i], top() + height()}, nullptr, nullptr);
        } catch (...) {
            unmark();
            throw;
        }
        unmark();
        if (next >= 0) Sensor::readEvent();  // the move onto the next title, put back
        // Still -1 when no other title was pointed at, which ends the loop.
        i = next;
    }
    return this;
}

bool MenuBarView::leftButtonDown() {
    pullDown(titleAt(currentEvent.position));
    return true;
}

void MenuBarView::displayView(DispDriver& d, Region* region) {
    d.fillColorIndexAtSizeRuleClipBy(background_, origin(), extent(), ruleCopy, region);
    const std::vector<std::string> titles = titlesOf(bar_);
    int x = left() + 2;
    const int y = top() + (height() - d.heightOf(PopUpMenu::menuFont())) / 2;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const int w = d.widthOfStringInFont(titles[i].c_str(), PopUpMenu::menuFont()) + 2 * titleMargin;
        if (static_cast<int>(i) == highlighted_)
            d.draw3dBoxAtSizeWidthTopIndexBottomIndex({x, top() + 1}, {w, height() - 2}, 1, shadow_, highlight_, region);
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(titles[i].c_str(), static_cast<int>(titles[i].size()),
                                                              {x + titleMargin, y}, PopUpMenu::menuFont(), text_, background_, ruleCopy,
                                                              region);
        x += w;
    }
}

}  // namespace qel
