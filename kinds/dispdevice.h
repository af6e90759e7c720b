#pragma once

// The base of the display kinds: when a display clears itself (at the start of a run,
// each time its context is entered; each a property) and its "Print" control input.
// What a clear does is each kind's.

#include "model/nportdev.h"

namespace qel {

class DispDevice : public NPortDevice {
    QEL_CLASS(DispDevice, NPortDevice)
public:
    // Codes the models announce to their views.
    static constexpr int changeValueObject = 12;
    static constexpr int changeCleared = 22;
    static constexpr int changeFirstAfterClear = 25;
    static constexpr int changeSettings = 40;

    PropertyList* createPropertyList() override;
    bool clearAtPrerun() const { return clearAtPrerun_; }
    DispDevice* clearAtPrerun(bool flag);
    bool clearAtActivate() const { return clearAtActivate_; }
    DispDevice* clearAtActivate(bool flag);

    NPortDevice* preRun() override;
    bool contextEntry() override;
    bool wantContextEntryMessage() const override { return true; }
    virtual DispDevice* clear() { return this; }

    // "Print", then "Clear" for a kind that offers it.
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    virtual bool offersClearInput() const { return false; }
    // No view that prints is drawn yet: 405, as for a display whose views cannot print.
    DispDevice* printObject();

protected:
    // Binds a control input the kind offers to the message it performs; false for a
    // name the kind does not offer.
    bool bindControlInput(const char* offered, const char* name, std::int16_t n, const char* message);

private:
    bool clearAtPrerun_ = true;
    bool clearAtActivate_ = true;
};

}  // namespace qel
