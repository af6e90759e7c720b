/*
 * Wraps a modal list box as a plain function and enters it, with the device configuration dialog,
 * in the hook table through which the I/O objects ask.
 */
#include "editor/ioconfigpopups.h"

#include "editor/deviceconfigdlg.h"
#include "editor/listbox.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"

namespace qel {

// A cancelled list answers the default ListChoice. Row and text are filled in only after a
// confirmed choice, while the box still exists.
ListChoice chooseFromListBox(const char* title, const std::vector<std::string>& names) {
    Owned<ListBox> list(static_cast<ListBox*>(ListBox::new_()));
    list->title(title);
    for (const std::string& name : names) list->addStr(name.c_str());
    list->setDefaultExtent();
    list->centerWithin(currentDispDriver);
    ListChoice choice;
    if (!list->edit()) return choice;
    choice.cancelled = false;
    choice.row = list->selectedStrOffset();
    choice.typed = list->str();
    return choice;
}

void installIOConfigPopups() {
    IOConfigDialogs& hooks = ioConfigDialogs();
    hooks.listBox = &chooseFromListBox;
    hooks.deviceDialog = &DeviceConfigDlg::run;
}

}  // namespace qel
