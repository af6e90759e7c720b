/*
 * Shows an Interface Event in three fields whose lists belong to the object, so a pick changes the
 * object itself. The actions therefore compare with the values last seen and react only to a real
 * difference; refresh() loads the lists and resets those values. The time-out is handled apart,
 * through a field on the Properties page that is read only when the page is applied.
 */
#include "editor/pintfevent.h"

#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "instio/iodriver.h"
#include "kinds/intfevent.h"
#include "runtime/classrecord.h"
#include "runtime/sctext.h"
#include "values/enum.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/real.h"

namespace qel {

// These names are the ones install() hands to the fields, so both places must change together. The
// form with a colon receives the field as its argument.
QEL_DEFINE_CLASS(PIntfEvent, nullptr, QEL_METHOD("intfChanged:", &PIntfEvent::intfChanged),
                 QEL_METHOD("senseChanged", &PIntfEvent::senseChanged),
                 QEL_METHOD("eventChanged", &PIntfEvent::eventChanged));

IntfEvent* PIntfEvent::event() const { return dynamic_cast<IntfEvent*>(model()); }

void PIntfEvent::install() {
    super::install();
    interface_ = newChoiceField("Interface", "intfChanged:");
    sense_ = newCycleField("Action", "senseChanged");
    event_ = newChoiceField("Event", "eventChanged");
    addRow("Interface:", interface_);
    addRow("Action:", sense_);
    addRow("Event:", event_);
}

bool PIntfEvent::needsFirstChoice() const { return event() && !event()->configured(); }

void PIntfEvent::chooseFirst() {
    const int row = pickFirst({IODriver::driverCount(), IntfEvent::interfaceChoices(), "Select Interface",
                               "Unknown Interface",
                               {"An instrument must be configured to enable an interface", "Press 'Abort' to quit",
                                "Press 'OK' to add an instrument"}});
    // The row picked serves directly as an index into the drivers, so the choices must be in
    // driver order. A negative row passes no interface.
    event()->interfaceChangedChoose(row < 0 ? nullptr : IODriver::getDriverAt(row), false);
}

DepObject* PIntfEvent::watchedPart() {
    IntfEvent* m = event();
    return m ? m->interfaces() : nullptr;
}

void PIntfEvent::refresh() {
    IntfEvent* m = event();
    if (!m) return;
    const std::string name = m->interfaceName();
    // A field gets its list again only when the object has a different one.
    if (interface_->model() != m->interfaces()) interface_->model(m->interfaces());
    interface_->enableEditing();
    interface_->repaint();
    showList(event_, m->events());
    if (sense_->model() != m->senses()) sense_->model(m->senses());
    // Remembering what is now shown lets an action that brings no new value return early, without
    // marking the program modified.
    lastTarget_ = name;
    lastEvent_ = m->event();
    lastSense_ = m->sense();
    resize(defaultExtent());
}

PIntfEvent* PIntfEvent::intfChanged(Object*) {
    IntfEvent* m = event();
    const std::string name = interface_->str() ? interface_->str() : "";
    // A field without text counts as an empty name. Picking the interface already held stops here,
    // so the object is neither reconfigured nor marked modified.
    if (!m || sc_strieq(name.c_str(), lastTarget_.c_str())) return this;
    lastTarget_ = name;
    IODriver* d = IODriver::atName(name.c_str());
    if (!d) m->errorNumberWithStr(800, name.c_str());
    m->interfaceChangedChoose(d, false);
    m->setModified();
    m->changed(Change::value);
    return this;
}

PIntfEvent* PIntfEvent::senseChanged() {
    IntfEvent* m = event();
    // The field has no separate value to compare: it works on the object's own list, so only
    // lastSense_ still tells the earlier action.
    if (!m || m->sense() == lastSense_) return this;
    lastSense_ = m->sense();
    m->setModified();
    return this;
}

PIntfEvent* PIntfEvent::eventChanged() {
    IntfEvent* m = event();
    if (!m || m->event() == lastEvent_) return this;
    lastEvent_ = m->event();
    // Unlike the action, a new event is also reported to the object.
    m->eventChanged();
    m->setModified();
    return this;
}

ViewGroup* PIntfEvent::privateMainVG() {
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    TitledVG* card = addTitledGroup("Interface Config", page);
    timeoutEditor_ = CXField::new_();
    // The field edits a Real of its own, so typing leaves the object's time-out alone until
    // setPrivateMain copies it over. Without an object it starts at 0.
    timeoutEditor_->privateModel(static_cast<Real*>(Real::new_())->realValue(event() ? event()->timeout() : 0));
    timeoutEditor_->setDefaultExtent();
    addLabelledRow("Timeout: ", timeoutEditor_, card);
    return page;
}

void PIntfEvent::setPrivateMain(ViewGroup*) {
    IntfEvent* m = event();
    if (!m || !timeoutEditor_) return;
    m->timeout(static_cast<Real*>(timeoutEditor_->model())->realValue());
    // Dropped once read, since the dialog owns the field; a further call finds null and changes
    // nothing.
    timeoutEditor_ = nullptr;
    m->setModified();
}

PTabVG* PIntfEvent::cancelledPropertiesFrom(PropDlg* dialog) {
    timeoutEditor_ = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
