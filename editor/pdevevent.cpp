/*
 * Binds four fields to the parts of a device event and passes the user's changes on to it. refresh
 * loads the fields and records the instrument name, event and action then in force. The actions
 * compare against those records, so a message that brings no real change does not mark the object
 * modified. The mask has no such record.
 */
#include "editor/pdevevent.h"

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "instio/iodevice.h"
#include "kinds/devevent.h"
#include "runtime/classrecord.h"
#include "runtime/nvlist.h"
#include "runtime/sctext.h"
#include "textio/iopath.h"
#include "values/enum.h"
#include "values/formatter.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(PDevEvent, nullptr, QEL_METHOD("devChanged:", &PDevEvent::devChanged),
                 QEL_METHOD("eventChanged", &PDevEvent::eventChanged),
                 QEL_METHOD("senseChanged", &PDevEvent::senseChanged),
                 QEL_METHOD("maskChanged", &PDevEvent::maskChanged));

namespace {

constexpr int hexadecimal = 3;

}  // namespace

DevEvent* PDevEvent::event() const { return dynamic_cast<DevEvent*>(model()); }

void PDevEvent::install() {
    super::install();
    device_ = newChoiceField("Device", "devChanged:");
    event_ = newChoiceField("Event", "eventChanged");
    sense_ = newCycleField("Action", "senseChanged");
    mask_ = GenField::new_();
    mask_->centerJustify();
    mask_->formatter(Formatter::new_()->intBase(hexadecimal));
    mask_->dependentMessage(this, Selector("maskChanged"));
    addRow("Device:", device_);
    addRow("Event:", event_);
    addRow("Action:", sense_);
    addRow("Mask:", mask_);
}

bool PDevEvent::needsFirstChoice() const { return event() && !event()->configured(); }

void PDevEvent::chooseFirst() {
    NVList* list = IOPath::configList();
    const int row = pickFirst({list ? list->size() : 0, DevEvent::deviceChoices(), "Select Device", "Unknown Device",
                               {"Press 'Abort' to quit", "Press 'OK' to add an instrument now"}});
    // A negative row means nothing was picked; the event is then given a null instrument and the
    // list is not read.
    event()->deviceChanged(row < 0 ? nullptr : dynamic_cast<IODevice*>(list->at(row)));
}

DepObject* PDevEvent::watchedPart() {
    DevEvent* m = event();
    return m ? m->devices() : nullptr;
}

void PDevEvent::refresh() {
    DevEvent* m = event();
    if (!m) return;
    IODevice* d = m->ioDevice();
    const std::string name = d ? d->fullName() : "";
    if (device_->model() != m->devices()) device_->model(m->devices());
    device_->enableEditing();
    device_->repaint();
    showList(event_, m->events());
    if (sense_->model() != m->senses()) sense_->model(m->senses());
    if (mask_->model() != m->maskObject()) mask_->model(m->maskObject());
    mask_->repaint();
    // Recorded once the fields are loaded, so the actions below measure a change against what the
    // view now shows.
    lastTarget_ = name;
    lastEvent_ = m->eventType();
    lastSense_ = m->senseType();
    resize(defaultExtent());
}

PDevEvent* PDevEvent::devChanged(Object*) {
    DevEvent* m = event();
    const std::string name = device_->str() ? device_->str() : "";
    if (!m || sc_strieq(name.c_str(), lastTarget_.c_str())) return this;
    // Recorded before the object changes, so a repeated message for the same name during the
    // update returns at the test above.
    lastTarget_ = name;
    IODevice* d = DevEvent::deviceOfFullName(name);
    // An unknown name is reported, and the null instrument is still passed to the event.
    if (!d) m->errorNumberWithStr(800, name.c_str());
    m->deviceChanged(d);
    m->setModified();
    m->changed(Change::value);
    return this;
}

// The new type is read from the object, not from the field, so lastEvent_ is what tells a new
// choice from a repeated one.
PDevEvent* PDevEvent::eventChanged() {
    DevEvent* m = event();
    if (!m || m->eventType() == lastEvent_) return this;
    lastEvent_ = m->eventType();
    m->eventChanged();
    m->setModified();
    return this;
}

// Unlike a new event, a new action only marks the object modified; no other part of it is told.
PDevEvent* PDevEvent::senseChanged() {
    DevEvent* m = event();
    if (!m || m->senseType() == lastSense_) return this;
    lastSense_ = m->senseType();
    m->setModified();
    return this;
}

PDevEvent* PDevEvent::maskChanged() {
    if (DevEvent* m = event()) m->setModified();
    return this;
}

}  // namespace qel
