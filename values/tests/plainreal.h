#pragma once

// A Real for tests of the generic layers: its alternates are plain copies (a refresh
// can be made to fail) and its elements compare exactly, whatever the Real layers
// answer themselves.

#include <initializer_list>

#include "values/real.h"

namespace qel {

class PlainReal : public Real {
    QEL_CLASS(PlainReal, Real)
public:
    static inline bool failing = false;
    static inline int refreshes = 0;
    // A new vector of the values.
    static PlainReal* of(std::initializer_list<double> values);
    Container* updateAlternate(Container* alternate) override;
    int compareNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const override;
};

}  // namespace qel
