#pragma once

// Tabbed cards: a row of labelled tabs over one card area in which exactly one page (a
// layout group) is shown. A click on a tab, or Left and Right while the tab row has
// the focus, switches pages. The card lays its page out itself; pages not shown are
// detached and wait in the page list, keeping their state.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/dispdriver.h"
#include "toolkit/viewgroup.h"

namespace qel {

class Collection;

class RoloDex : public ViewGroup {
    QEL_CLASS(RoloDex, ViewGroup)
public:
    Object* initialize() override;
    // Every page is copied as views are (without its sub-views); the copy shows the same
    // tab.
    Object* copy() const override;
    Object* free() override;

    RoloDex* addTabVg(const char* label, ViewGroup* page);
    ViewGroup* vgAtLabel(const char* label) const;
    Collection* vgList() const { return pages_; }
    int activeTabOffset() const { return activeIndex_; }
    RoloDex* activeOffset(int i);
    RoloDex* activeOffsetOrgExt(int i, PackedPoint o, PackedPoint e);
    int widthOfTab(int i) const { return widthOfTab(*currentDispDriver, i); }
    int leftOfTab(int n) const { return leftOfTab(*currentDispDriver, n); }
    int tabCount() const;

    PackedPoint defaultExtent() override;
    using ViewGroup::extent;
    Rectangle* extent(PackedPoint e) override;
    void displayView(DispDriver& d, Region* region) override;

    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return tabCount() > 0; }
    void setFocus() override { paintActiveTabLabel(); }
    void killFocus() override { paintActiveTabLabel(); }
    ViewGroup* addFieldsToList(Collection* list) override;
    using ViewGroup::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    View* foregroundColorIndex(ColorIndex c) override;
    View* font(FontIndex f) override;

    bool leftButtonDown() override;
    bool doubleClick() override { return leftButtonDown(); }
    bool keyboardEvent() override;

private:
    ViewGroup* page(int i) const;
    int widthOfTab(DispDriver& d, int i) const;
    int leftOfTab(DispDriver& d, int n) const;
    int tabHeight(DispDriver& d) const;
    void paintTab(DispDriver& d, int i, PackedPoint at, int w, int h, Region* clip);
    void paintTabLabel(DispDriver& d, int i, PackedPoint at, int w, int h, Region* clip);
    void paintActiveTabLabel();

    std::vector<std::string> labels_;
    Collection* pages_ = nullptr;
    std::int16_t activeIndex_ = -1;
    ColorIndex labelColor_ = 0;
    FontIndex labelFont_ = 0;
};

}  // namespace qel
