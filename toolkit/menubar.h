#pragma once

// The menu shown as a frame window's menu bar: its items are the pull-down menus.

#include "toolkit/menuview.h"

namespace qel {

class MenuBar : public MenuView {
    QEL_CLASS(MenuBar, MenuView)
public:
    bool isPopUp() const override { return false; }
    // Index i answers the pull-down menu, not its item.
    Object* at(int i) const override;
    MenuView* subMenuViewAt(int i) const override;
    MenuBar* attachTo(View* frame);
    MenuBar* removeFromSuperView();
    View* superView() const { return superView_; }
    MenuBar* activateMenu() { return this; }

private:
    View* superView_ = nullptr;
};

}  // namespace qel
