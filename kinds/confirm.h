#pragma once

// OK: holds its thread until the operator confirms, with its button (the editor's),
// the panel's Enter or Escape key, or an assigned function key, all of which only
// count while the object waits. Its one output "Go" carries no value.

#include <cstdint>

#include "model/nportdev.h"

namespace qel {

class Enum;

class Confirm : public NPortDevice {
    QEL_CLASS(Confirm, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;

    bool isEnterButton() const { return enterButton_; }
    Confirm* isEnterButton(bool flag);
    bool isEscapeButton() const { return escapeButton_; }
    Confirm* isEscapeButton(bool flag);
    bool isAssigned2FKey() const { return fKeyAssigned_; }
    Confirm* isAssigned2FKey(bool flag);
    // The key's number, 1 for F1 to 12 for F12; setting one assigns it.
    std::int32_t assignedToFKey() const;
    Confirm* assignToFKey(std::int32_t key);
    Enum* fKeys() const { return fKeys_; }
    bool isExecuting() const { return executing_; }

    // A function key of that number was pressed (1 for F1): confirms when it is the
    // assigned one and the object waits. Answers false so other receivers see it too.
    bool functionKey(std::int32_t key);
    // The operator confirmed: the waiting thread goes on.
    Confirm* confirm();
    // Marks the confirmation only, for a control node of the compiled code.
    Confirm* controlPinConfirm();

    bool isAsync() const override { return true; }
    int executeAsyncStart() override;
    void executeAsyncStop() override;
    // The 3.x mode sleeps at the object until it is confirmed.
    ControlCode executeWith(InterpThread* thread) override;
    bool isReady() override;
    NPortDevice* deactivate() override;
    NPortDevice* postRun(bool endedInError) override;
    NPortDevice* inferTypes() override;

    static constexpr int asyncBlocked = 3;

private:
    Confirm* waitBegins();
    Confirm* waitEnds();

    bool executing_ = false;
    bool enterButton_ = true;
    bool escapeButton_ = true;
    bool fKeyAssigned_ = false;
    Enum* fKeys_ = nullptr;
};

}  // namespace qel
