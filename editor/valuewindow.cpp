/*
 * Gives a locked dialog the value and its set state before the fields are made, drops the Cancel
 * button as there is no edit to give up, and runs it.
 */
#include "editor/valuewindow.h"

#include "editor/termattred.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"

namespace qel {

void showVariableValue(const char* name, Container* value, bool setYet) {
    Owned<TermAttrEd> dialog(TermAttrEd::new_());
    dialog->isLocked(true)->container(value)->dataSetYet(setYet);
    dialog->createFields();
    dialog->title(name ? name : "");
    dialog->removeButton("Cancel");
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    dialog->edit();
}

}  // namespace qel
