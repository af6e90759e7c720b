/*
 * Links a menu to the frame that shows it and makes it the driver's main menu, or undoes both;
 * without a driver only the link changes.
 */
#include "toolkit/menubar.h"

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(MenuBar, nullptr, QEL_METHOD("attachTo:", &MenuBar::attachTo),
                 QEL_METHOD("removeFromSuperView", &MenuBar::removeFromSuperView),
                 QEL_METHOD("superView", &MenuBar::superView), QEL_METHOD("activateMenu", &MenuBar::activateMenu));

Object* MenuBar::at(int i) const { return subMenuViewAt(i); }

MenuView* MenuBar::subMenuViewAt(int i) const { return MenuView::subMenuViewAt(i); }

MenuBar* MenuBar::attachTo(View* frame) {
    superView_ = frame;
    if (currentDispDriver) currentDispDriver->setMainMenu(menuNumber_);
    return this;
}

MenuBar* MenuBar::removeFromSuperView() {
    superView_ = nullptr;
    // MenuMap numbers menus from 1, so 0 names no menu here.
    if (currentDispDriver) currentDispDriver->setMainMenu(0);
    return this;
}

}  // namespace qel
