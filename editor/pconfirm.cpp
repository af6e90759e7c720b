/*
 * Lets the user release a waiting Confirm object with a button. The model's change notices drive
 * the view: `updateBecauseChangedAt()` turns the start and end of a wait into `waiting()`, which
 * enables or disables the button, and `trigger()` passes a press on to the model. Role changes
 * made in `setPrivateMain()` come back the same way and are reported to the superview. The
 * properties page keeps its fields in `page_` until it is cancelled.
 */
#include "editor/pconfirm.h"

#include <cstring>
#include <string>

#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "kinds/confirm.h"
#include "model/runcontrol.h"
#include "runtime/block.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/titledvg.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(PConfirm, nullptr, QEL_METHOD("enableFKeySelect", &PConfirm::enableFKeySelect),
                 QEL_METHOD("disableFKeySelect", &PConfirm::disableFKeySelect));

Object* PConfirm::initialize() {
    super::initialize();
    // The button starts disabled; `waiting(true)` enables it.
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
    // Gives up the focus only if this button holds it, so a focus that has moved elsewhere is not
    // disturbed.
    if (!flag && d && d->getFocus() == b) superViewNotifyCode(this, notifyFocusDisabled);
}

void PConfirm::updateBecauseChangedAt(Object* sender, Change change, int index) {
    const Confirm* m = confirmModel();
    // The first test keeps a null sender from matching a null model.
    if (sender && sender == model() && m && button()) {
        if (change == Change::waitBegins) waiting(true);
        if (change == Change::waitEnds) waiting(false);
        // A view given its model in the middle of a wait has missed `waitBegins`, so it catches up
        // here.
        if (change == Change::newModel && (isRunning() || isPaused()) && m->isExecuting()) waiting(true);
        if (change == Confirm::enterRoleChanged) superViewNotifyCode(this, notifyEnterRole);
        if (change == Confirm::escapeRoleChanged) superViewNotifyCode(this, notifyEscapeRole);
    }
    super::updateBecauseChangedAt(sender, change, index);
}

ViewGroup* PConfirm::privateMainVG() {
    Confirm* m = confirmModel();
    if (!m) return nullptr;
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
    TitledVG* keys = addTitledGroup("Function Keys", page);
    page_.fKey = addBox<CheckBox>("Assign to Function Key", m->isAssigned2FKey(), keys);
    // The check box calls these methods by name, so the selectors have to match the class record.
    page_.fKey->onAction(Block::new_()->receiverSelector(this, "enableFKeySelect"));
    page_.fKey->offAction(Block::new_()->receiverSelector(this, "disableFKeySelect"));
    // The choice is the page's until it is accepted.
    page_.key = EnumField::new_();
    // Editing a copy leaves the model's key untouched until `setPrivateMain()` takes the value
    // over.
    page_.key->privateModel(m->fKeys()->copy());
    page_.key->setDefaultExtent();
    page_.key->attachTo(keys);
    // Sets the key list's initial state by hand, as the box's actions answer later clicks.
    m->isAssigned2FKey() ? enableFKeySelect() : disableFKeySelect();
    TitledVG* panel = addTitledGroup("Panel View Operation", page);
    page_.enter = addBox<CheckBox>("Assign to [Enter] Key", m->isEnterButton(), panel);
    page_.escape = addBox<CheckBox>("Assign to [Esc] Key", m->isEscapeButton(), panel);
    return page;
}

PConfirm* PConfirm::enableFKeySelect() {
    if (page_.key) page_.key->enableEditing();
    return this;
}

PConfirm* PConfirm::disableFKeySelect() {
    if (page_.key) page_.key->disableEditing();
    return this;
}

void PConfirm::setPrivateMain(ViewGroup*) {
    Confirm* m = confirmModel();
    if (!m || !page_.fKey) return;
    bool modified = false;
    if (page_.enter->isActive() != m->isEnterButton()) {
        m->isEnterButton(page_.enter->isActive());
        // Announced after the model is set, so a superview that asks for the role on being
        // notified finds the new value.
        m->changed(Confirm::enterRoleChanged);
        modified = true;
    }
    if (page_.escape->isActive() != m->isEscapeButton()) {
        m->isEscapeButton(page_.escape->isActive());
        m->changed(Confirm::escapeRoleChanged);
        modified = true;
    }
    const bool assigned = page_.fKey->isActive();
    const std::int32_t key = static_cast<Enum*>(page_.key->model())->enumValue();
    if (assigned != m->isAssigned2FKey()) {
        // The old prefix goes first, whether the key is being assigned or withdrawn; otherwise a
        // new one would be put in front of it.
        removeFKeyFromName();
        if (assigned) {
            // Comes before the renaming, which takes the key's text from the model.
            m->assignToFKey(key);
            addNewFKeyToName();
        } else {
            m->isAssigned2FKey(false);
        }
        m->changed(Change::title);
        modified = true;
    } else if (assigned && key != m->assignedToFKey()) {
        m->assignToFKey(key);
        // When only the key changes, the name is rewritten just if it has a prefix, so a name
        // without one stays as it is.
        if (isFKeyInLabel()) {
            removeFKeyFromName();
            addNewFKeyToName();
            m->changed(Change::title);
        }
        modified = true;
    }
    if (modified) setModified();
}

PTabVG* PConfirm::cancelledPropertiesFrom(PropDlg* dialog) {
    page_ = {};
    return super::cancelledPropertiesFrom(dialog);
}

// The prefix is recognised by a colon alone, wherever it stands in the name.
bool PConfirm::isFKeyInLabel() const {
    const Confirm* m = confirmModel();
    return m && std::strchr(m->name(), ':');
}

PConfirm* PConfirm::removeFKeyFromName() {
    Confirm* m = confirmModel();
    if (!m || !isFKeyInLabel()) return this;
    // Cuts through the first colon: "F5:a:b" becomes "a:b". The rest is copied to a string first,
    // because it points into the very name that is about to be replaced.
    const std::string rest = std::strchr(m->name(), ':') + 1;
    m->name(rest.c_str());
    return this;
}

PConfirm* PConfirm::addNewFKeyToName() {
    Confirm* m = confirmModel();
    if (!m) return this;
    // Puts the key's text and a colon in front: key text "F5" and name "Go" give "F5:Go". It does
    // not look for an existing prefix, so callers remove that first.
    const std::string named = std::string(m->fKeys()->str()) + ":" + m->name();
    m->name(named.c_str());
    return this;
}

}  // namespace qel
