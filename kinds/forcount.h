#pragma once

// For Count: runs its body Count times, handing out 0, 1, ... Count - 1 as Reals.

#include <cstdint>

#include "kinds/loopobject.h"

namespace qel {

class LongInt;

class ForCount : public LoopObject {
    QEL_CLASS(ForCount, LoopObject)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;

    std::int32_t countValue() const;
    ForCount* countValue(std::int32_t count);

    double startValue() override { return 0; }
    double thruValue() override { return static_cast<double>(countValue()) - 1; }
    double stepValue() override { return 1; }

private:
    LongInt* count_ = nullptr;
};

}  // namespace qel
