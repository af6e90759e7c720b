#include "editor/ptfsock.h"

#include "editor/enumcycfield.h"
#include "editor/genfield.h"
#include "editor/piopath.h"
#include "editor/subviewcopies.h"
#include "kinds/tfsock.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(PTFSock, nullptr, QEL_METHOD("connectModeChanged", &PTFSock::connectModeChanged),
                 QEL_METHOD("portChanged", &PTFSock::portChanged), QEL_METHOD("hostChanged", &PTFSock::hostChanged),
                 QEL_METHOD("timeoutChanged", &PTFSock::timeoutChanged));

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
    bindFields();
}

void PTFSock::bindFields() {
    mode_->dependentMessage(this, Selector("connectModeChanged"));
    port_->dependentMessage(this, Selector("portChanged"));
    host_->dependentMessage(this, Selector("hostChanged"));
    timeout_->dependentMessage(this, Selector("timeoutChanged"));
}

TFSock* PTFSock::socket() const { return dynamic_cast<TFSock*>(model()); }

void PTFSock::showSettings() {
    TFSock* s = socket();
    if (!s) return;
    if (mode_->enumValue() != s->connectMode()) mode_->enumValue(s->connectMode());
    showNumber(port_, s->portNumber());
    showText(host_, s->hostName());
    showNumber(timeout_, s->getTimeout());
    editable(host_, s->connectMode() == TFSock::ConnectPort && !s->hostNameInput());
    editable(port_, !s->portNumberInput());
}

PTFSock* PTFSock::connectModeChanged() {
    TFSock* s = socket();
    if (!s || mode_->enumValue() == s->connectMode()) return this;
    s->connectMode(mode_->enumValue());
    setModified();
    return this;
}

PTFSock* PTFSock::portChanged() {
    TFSock* s = socket();
    const auto port = port_->container()->longValue();
    if (!s || port == s->portNumber()) return this;
    setOrShowAgain([&] { s->portNumber(port); });
    setModified();
    return this;
}

PTFSock* PTFSock::hostChanged() {
    TFSock* s = socket();
    if (!s) return this;
    s->hostName(textOf(host_).c_str());
    setModified();
    return this;
}

PTFSock* PTFSock::timeoutChanged() {
    TFSock* s = socket();
    if (!s) return this;
    s->timeout(timeout_->container()->realValue());
    setModified();
    return this;
}

// The card wrote to the shared path; the object keeps its own copy, which it gives the
// path before each run and save.
void PTFSock::formatApplied() {
    if (TFSock* s = socket()) s->copyAttrsFromIOPath();
}

void PTFSock::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        switch (change) {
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
