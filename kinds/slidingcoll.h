#pragma once

// Sliding Collector: keeps the latest values of its "Data" input in a window of
// "Array Size" places, oldest first, and outputs the window after every "Trigger Every"
// new values. Places not filled yet hold zero (empty texts for Text).

#include <cstdint>

#include "kinds/clearable.h"

namespace qel {

class Container;
class LongInt;

class RVecColl : public Clearable {
    QEL_CLASS(RVecColl, Clearable)
public:
    static constexpr std::int32_t defaultSize = 10;

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    Object* awake() override;

    std::int32_t vecSizeVal() const;
    RVecColl* vecSizeVal(std::int32_t n);
    std::int32_t triggerSizeVal() const;
    RVecColl* triggerSizeVal(std::int32_t n);
    // The current names and the older "Vec size" and "Trig aft".
    Container* componentNamed(const char* name) override;
    StrArray* dataInputNames() const override;
    // A size of 0 or less is set back to 10 and refused with 402; a new size clears.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void clear() override;
    // Collects, and outputs when a window is due (the output fires only then).
    void execute() override;
    bool hasConditionalOutputs() const override { return true; }
    void queryOutputPinsState(std::uint8_t* fired) const override;
    // The interpretive engine: without a window due the activation ends without output.
    ControlCode executeWith(InterpThread* thread) override;
    NPortDevice* inferTypes() override;

private:
    void collect();
    void output();

    LongInt* windowSize_ = nullptr;    // owned
    LongInt* triggerCount_ = nullptr;  // owned
    std::int32_t lastTriggerCount_ = 0;
    Container* window_ = nullptr;  // owned
    std::int32_t filled_ = 0;
    std::int32_t sinceOutput_ = 0;
};

}  // namespace qel
