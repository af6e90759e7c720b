/*
 * Edits the application, topic and time-out of a DDE conversation above its transaction list.
 * showSettings puts the object's own containers into the fields, so an edit changes the object
 * directly and appTopicChanged only has to mark it modified.
 */
#include "editor/pdde.h"

#include "editor/genfield.h"
#include "editor/subviewcopies.h"
#include "kinds/dde.h"
#include "runtime/classrecord.h"
#include "values/cstring.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(PDDE, nullptr, QEL_METHOD("appTopicChanged", &PDDE::appTopicChanged));

Object* PDDE::initialize() {
    super::initialize();
    app_ = newSettingField(CString::new_());
    topic_ = newSettingField(CString::new_());
    timeout_ = newSettingField(Real::new_());
    bindFields();
    addSetting("Application:", app_);
    addSetting("Topic:", topic_);
    addSetting("Timeout:", timeout_);
    addTransactionList();
    createFieldList();
    return this;
}

// Exchanges the original's field pointers for their copies, then binds them again so that their
// edits report to this view.
void PDDE::adoptCopies(const SubViewCopies& copies) {
    super::adoptCopies(copies);
    app_ = copies.of(app_);
    topic_ = copies.of(topic_);
    timeout_ = copies.of(timeout_);
    bindFields();
}

void PDDE::bindFields() {
    for (GenField* f : {app_, topic_, timeout_}) f->dependentMessage(this, Selector("appTopicChanged"));
}

DDE* PDDE::conversation() const { return dynamic_cast<DDE*>(model()); }

void PDDE::showSettings() {
    DDE* d = conversation();
    if (!d) return;
    showValue(app_, d->appNameContainer());
    showValue(topic_, d->topicNameContainer());
    showValue(timeout_, d->timeoutContainer());
    // A connected input supplies the name, so typing is blocked; the time-out has no such test.
    editable(app_, !d->appNameInput());
    editable(topic_, !d->topicNameInput());
}

// The edit went into the object's own value, which the object announced already.
PDDE* PDDE::appTopicChanged() {
    setModified();
    return this;
}

}  // namespace qel
