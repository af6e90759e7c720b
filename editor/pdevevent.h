#pragma once

// The open view of the Device Event: the instrument, the event, the action (ALL CLEAR,
// ANY SET, NO WAIT) and the mask, shown in hexadecimal.

#include "editor/peventview.h"

namespace qel {

class DevEvent;
class GenField;

class PDevEvent : public PEventView {
    QEL_CLASS(PDevEvent, PEventView)
public:
    DevEvent* event() const;
    EnumField* deviceField() const { return device_; }
    EnumField* eventField() const { return event_; }
    EnumCycField* senseField() const { return sense_; }
    GenField* maskField() const { return mask_; }

    // The fields' actions: the instrument picked, the event, the action, the mask.
    PDevEvent* devChanged(Object* field);
    PDevEvent* eventChanged();
    PDevEvent* senseChanged();
    PDevEvent* maskChanged();

protected:
    void install() override;
    // The instrument field shows the object's own list.
    DepObject* watchedPart() override;
    void refresh() override;
    bool needsFirstChoice() const override;
    void chooseFirst() override;

private:
    EnumField* device_ = nullptr;
    EnumField* event_ = nullptr;
    EnumCycField* sense_ = nullptr;
    GenField* mask_ = nullptr;
};

}  // namespace qel
