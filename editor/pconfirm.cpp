#include "editor/pconfirm.h"

#include "kinds/confirm.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(PConfirm, nullptr);

Object* PConfirm::initialize() {
    super::initialize();
    button()->disableEditing();
    return this;
}

Confirm* PConfirm::confirmModel() const { return dynamic_cast<Confirm*>(device()); }

// No busy cursor: the program runs on.
PStart* PConfirm::trigger() {
    if (Confirm* m = confirmModel()) m->confirm();
    return this;
}

bool PConfirm::isEnterButton() {
    const Confirm* m = confirmModel();
    return m && m->isEnterButton();
}

bool PConfirm::isEscapeButton() {
    const Confirm* m = confirmModel();
    return m && m->isEscapeButton();
}

PTabVG* PConfirm::isEnterButton(bool flag) {
    if (Confirm* m = confirmModel()) m->isEnterButton(flag);
    return this;
}

PTabVG* PConfirm::isEscapeButton(bool flag) {
    if (Confirm* m = confirmModel()) m->isEscapeButton(flag);
    return this;
}

// A copy on an operator panel shows itself as the panel's Enter button while it waits,
// and asks for the focus when no window holds it.
void PConfirm::waiting(bool flag) {
    Button* b = button();
    flag ? b->enableEditing() : b->disableEditing();
    if (!onDetailView() && isEnterButton()) b->setDefaultStyle(flag);
    DispDriver* d = currentDispDriver;
    if (flag && d && !d->getFocus()) superViewNotifyCode(this, notifyWantsFocus);
}

void PConfirm::updateBecauseChangedAt(Object* sender, Change change, int index) {
    const Confirm* m = confirmModel();
    if (sender && sender == model() && m && button()) {
        if (change == Change::waitBegins) waiting(true);
        if (change == Change::waitEnds) waiting(false);
        if (change == Change::newModel && (isRunning() || isPaused()) && m->isExecuting()) waiting(true);
    }
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
