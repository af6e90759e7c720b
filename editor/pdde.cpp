#include "editor/pdde.h"

#include <string>

#include "editor/genfield.h"
#include "editor/subviewcopies.h"
#include "kinds/dde.h"
#include "runtime/classrecord.h"
#include "values/container.h"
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
    showText(app_, d->appName());
    showText(topic_, d->topicName());
    showNumber(timeout_, d->timeout());
    editable(app_, !d->appNameInput());
    editable(topic_, !d->topicNameInput());
}

PDDE* PDDE::appTopicChanged() {
    DDE* d = conversation();
    if (!d) return this;
    // Copies: each setter announces the change, which shows the fields again.
    const std::string app = textOf(app_), topic = textOf(topic_);
    const double seconds = timeout_->container()->realValue();
    d->timeout(seconds);
    d->appName(app.c_str());
    d->topicName(topic.c_str());
    setModified();
    return this;
}

}  // namespace qel
