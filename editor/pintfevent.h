#pragma once

// The open view of the Interface Event: the interface, the action (WAIT or NO WAIT) and
// the event, and the "Interface Config" card of the Properties dialog with the time-out.

#include "editor/peventview.h"

namespace qel {

class CXField;
class IntfEvent;

class PIntfEvent : public PEventView {
    QEL_CLASS(PIntfEvent, PEventView)
public:
    IntfEvent* event() const;
    EnumField* interfaceField() const { return interface_; }
    EnumCycField* senseField() const { return sense_; }
    EnumField* eventField() const { return event_; }

    // The fields' actions: the interface picked, the action, the event.
    PIntfEvent* intfChanged(Object* field);
    PIntfEvent* senseChanged();
    PIntfEvent* eventChanged();

    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;

protected:
    void install() override;
    // The interface field shows the object's own list.
    DepObject* watchedPart() override;
    void refresh() override;
    bool needsFirstChoice() const override;
    void chooseFirst() override;

private:
    EnumField* interface_ = nullptr;
    EnumCycField* sense_ = nullptr;
    EnumField* event_ = nullptr;
    // The card's field while the dialog is open; the dialog owns it.
    CXField* timeoutEditor_ = nullptr;
};

}  // namespace qel
