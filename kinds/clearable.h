#pragma once

// Base of the kinds that hold values across their runs (Counter, Accumulator,
// Collector, Shift Register, the displays): a "Clear" control input and two settings say
// when what they hold is dropped: at the start of every run, and each time their context
// is entered.

#include "model/nportdev.h"

namespace qel {

class Clearable : public NPortDevice {
    QEL_CLASS(Clearable, NPortDevice)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }
    bool wantContextEntryMessage() const override { return true; }

    // Drops what the object holds.
    virtual void clear() { subclassResponsibility("clear"); }

    bool clearAtPrerun() const { return clearAtPrerun_; }
    Clearable* clearAtPrerun(bool flag);
    bool clearAtActivate() const { return clearAtActivate_; }
    Clearable* clearAtActivate(bool flag);

    NPortDevice* preRun() override;
    bool contextEntry() override;

    StrArray* controlInputNames() const override;
    // "Clear" performs clear.
    void configControlInputNamedAt(const char* name, std::int16_t n) override;

protected:
    // Whether the kind takes a "Clear" control input.
    virtual bool offersClearInput() const { return true; }
    // The Counter, the Accumulator and the displays take the name as written, the others
    // in any case.
    virtual bool clearNameIgnoresCase() const { return true; }

private:
    bool clearAtPrerun_ = true;
    bool clearAtActivate_ = true;
};

}  // namespace qel
