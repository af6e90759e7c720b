#pragma once

// The base of the display kinds: they clear as the kinds that hold values do, and take
// a "Print" control input. What a clear does is each kind's.

#include "kinds/clearable.h"

namespace qel {

class DispDevice : public Clearable {
    QEL_CLASS(DispDevice, Clearable)
public:
    void clear() override {}

    // "Print", then "Clear" for a kind that offers it.
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    // The object's frame prints it; without a frame that prints, 405.
    DispDevice* printObject();

protected:
    bool offersClearInput() const override { return false; }
    bool clearNameIgnoresCase() const override { return false; }
    // Binds a control input the kind offers to the message it performs; false for a
    // name the kind does not offer.
    bool bindControlInput(const char* offered, const char* name, std::int16_t n, const char* message);
};

}  // namespace qel
