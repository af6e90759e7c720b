/*
 * Presents a socket's connection settings as fields that work on the object's own value
 * containers. showSettings() attaches the containers and decides which fields may be typed in,
 * while every edit simply reports setModified to the view. Whether the mode can be changed is
 * handled apart from that, by following the announcements of a run's start and end.
 */
#include "editor/ptfsock.h"

#include "editor/enumcycfield.h"
#include "editor/genfield.h"
#include "editor/piopath.h"
#include "editor/subviewcopies.h"
#include "kinds/tfsock.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "values/compatmode.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(PTFSock, nullptr);

Object* PTFSock::initialize() {
    super::initialize();
    mode_ = EnumCycField::new_();
    mode_->name("Connect Mode:");
    mode_->addEnumStrValue("Connect Port", TFSock::ConnectPort);
    mode_->addEnumStrValue("Bind Port", TFSock::BindPort);
    mode_->enumValue(TFSock::ConnectPort);
    port_ = newSettingField(LongInt::new_());
    host_ = newSettingField(CString::new_());
    timeout_ = newSettingField(Real::new_());
    bindFields();
    addSetting(mode_, port_);
    addSetting("Host Name:", host_);
    addSetting("Timeout:", timeout_);
    addTransactionList();
    createFieldList();
    return this;
}

void PTFSock::adoptCopies(const SubViewCopies& copies) {
    super::adoptCopies(copies);
    mode_ = copies.of(mode_);
    port_ = copies.of(port_);
    host_ = copies.of(host_);
    timeout_ = copies.of(timeout_);
    // The dependents are registered with the view as receiver, so the copy has to register itself
    // on its own fields.
    bindFields();
}

// Each edit goes into the object's own value, which the object takes up (a port out of
// range is refused there).
void PTFSock::bindFields() {
    mode_->dependentMessage(this, Selector("setModified"));
    for (GenField* f : {port_, host_, timeout_}) f->dependentMessage(this, Selector("setModified"));
}

TFSock* PTFSock::socket() const { return dynamic_cast<TFSock*>(model()); }

void PTFSock::showSettings() {
    TFSock* s = socket();
    if (!s) return;
    showValue(mode_, s->connectModeContainer());
    showValue(port_, s->portNumberContainer());
    showValue(host_, s->hostNameContainer());
    showValue(timeout_, s->timeoutContainer());
    // The host is open in one case only: Connect Port with no host input. Bind Port locks it even
    // when no input feeds it, and an input locks it in either mode.
    editable(host_, s->connectMode() == TFSock::ConnectPort && !s->hostNameInput());
    editable(port_, !s->portNumberInput());
}

// The card wrote to the shared path; the object keeps its own copy, which it gives the
// path before each run and save.
void PTFSock::formatApplied() {
    if (TFSock* s = socket()) s->copyAttrsFromIOPath();
}

void PTFSock::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        switch (change) {
        // A view given its object in the middle of a run has missed preRun, so the state of the
        // run is asked for directly. The later postRun opens the field again.
        case Change::newModel:
            if (isCompilerEnabled() && (isRunning() || isPaused())) mode_->disableEditing();
            break;
        case Change::postRun: mode_->enableEditing(); break;
        case Change::preRun: mode_->disableEditing(); break;
        default: break;
        }
    }
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
