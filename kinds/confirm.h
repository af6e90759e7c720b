#pragma once

// OK: holds its thread until the operator confirms, with its button (the editor's),
// the panel's Enter or Escape key, or an assigned function key, all of which only
// count while the object waits. Its one output "Go" carries no value.

#include <cstdint>

#include "model/nportdev.h"
#include "runtime/change.h"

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

    // Whether a press of that function key (1 for F1) confirms now: it is the one
    // assigned and the object waits.
    bool takesFunctionKey(std::int32_t key) const;
    // A function key of that number was pressed: confirms when the object takes it.
    // Answers false so other receivers see it too.
    bool functionKey(std::int32_t key);
    // What offers an object the display's function keys while one is assigned to it,
    // and withdraws them: the editor's, nil where there is no display.
    struct FunctionKeyHooks {
        void (*offer)(Confirm*) = nullptr;
        void (*withdraw)(Confirm*) = nullptr;
    };
    static FunctionKeyHooks& functionKeyHooks();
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
    // Told to the views when a key role changes, so that the panel the object is on
    // makes it its Enter or Escape button, or no longer.
    static constexpr Change enterRoleChanged = static_cast<Change>(62);
    static constexpr Change escapeRoleChanged = static_cast<Change>(63);

private:
    // Offered the function keys by the display driver while one is assigned.
    void receiveFunctionKeys(bool flag);
    Confirm* waitBegins();
    Confirm* waitEnds();

    bool executing_ = false;
    bool enterButton_ = true;
    bool escapeButton_ = true;
    bool fKeyAssigned_ = false;
    Enum* fKeys_ = nullptr;
    bool offeredKeys_ = false;
};

}  // namespace qel
