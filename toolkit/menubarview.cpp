#include "toolkit/menubarview.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menureader.h"
#include "toolkit/menuview.h"
#include "toolkit/nativemenu.h"

namespace qel {

QEL_DEFINE_CLASS(MenuBarView, nullptr);

namespace {

const NativeMenu* mainMenuOf(DispDriver* d) { return d && d->mainMenu() ? d->nativeMenu(d->mainMenu()) : nullptr; }

}  // namespace

Object* MenuBarView::initialize() {
    super::initialize();
    if (DispDriver* d = currentDispDriver; d && d->colorTable()) {
        backgroundColorIndex(d->allocColorByName("Dialog Box"));
        text_ = d->allocColorByName("Dialog Box Text");
    }
    makePlain();
    borderWidth(0);
    return this;
}

PackedPoint MenuBarView::defaultExtent() { return {extent_.x(), currentDispDriver->heightOf(0) + 6}; }

std::vector<int> MenuBarView::titleEdges() {
    std::vector<int> edges{left() + 2};
    DispDriver* d = currentDispDriver;
    if (const NativeMenu* m = mainMenuOf(d))
        for (const NativeMenuEntry& e : m->entries) {
            if (e.type == NativeMenuEntry::separator) continue;
            edges.push_back(edges.back() + d->widthOfStringInFont(menuShownLabel(e.label).text.c_str(), 0) +
                            2 * titleMargin);
        }
    return edges;
}

int MenuBarView::titleAt(PackedPoint p) {
    if (!containsPt(p)) return -1;
    const std::vector<int> edges = titleEdges();
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        if (p.x() >= edges[i] && p.x() < edges[i + 1]) return static_cast<int>(i);
    return -1;
}

// Titles are counted without separators, as they are drawn.
MenuBarView* MenuBarView::pullDown(int i) {
    DispDriver* d = currentDispDriver;
    const NativeMenu* m = mainMenuOf(d);
    if (!m || i < 0) return this;
    int title = -1;
    const NativeMenuEntry* entry = nullptr;
    for (const NativeMenuEntry& e : m->entries)
        if (e.type != NativeMenuEntry::separator && ++title == i) entry = &e;
    if (!entry || entry->type != NativeMenuEntry::subMenu || !entry->menu) return this;
    const std::vector<int> edges = titleEdges();
    highlighted_ = i;
    repaint();
    d->flush();
    auto unmark = [&] {
        highlighted_ = -1;
        repaint();
    };
    try {
        d->popupMenuAtSysMenuOwnerWithTitle(entry->menu->menuNumber(), {edges[i], top() + height()}, nullptr,
                                            nullptr);
    } catch (...) {
        unmark();
        throw;
    }
    unmark();
    return this;
}

bool MenuBarView::leftButtonDown() {
    pullDown(titleAt(currentEvent.position));
    return true;
}

void MenuBarView::displayView(DispDriver& d, Region* region) {
    d.fillColorIndexAtSizeRuleClipBy(background_, origin(), extent(), ruleCopy, region);
    const NativeMenu* m = mainMenuOf(&d);
    if (!m) return;
    const std::vector<int> edges = titleEdges();
    const int y = top() + (height() - d.heightOf(0)) / 2;
    int title = 0;
    for (const NativeMenuEntry& e : m->entries) {
        if (e.type == NativeMenuEntry::separator) continue;
        const std::string text = menuShownLabel(e.label).text;
        if (title == highlighted_)
            d.draw3dBoxAtSizeWidthTopIndexBottomIndex({edges[title], top() + 1},
                                                      {edges[title + 1] - edges[title], height() - 2}, 1, shadow_,
                                                      highlight_, region);
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text.c_str(), static_cast<int>(text.size()),
                                                              {edges[title] + titleMargin, y}, 0, text_, background_,
                                                              ruleCopy, region);
        ++title;
    }
}

}  // namespace qel
