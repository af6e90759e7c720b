#pragma once

// A set of radio buttons over the values of a choice: one is chosen at a time, and a
// choice by the user is told to a dependent.

#include <cstdint>
#include <vector>

#include "runtime/selector.h"
#include "toolkit/viewgroup.h"

namespace qel {

class DiamondBox;

class RadioVG : public ViewGroup {
    QEL_CLASS(RadioVG, ViewGroup)
public:
    static RadioVG* vertical();

    RadioVG* addChoice(const char* label, std::int32_t value);
    // The value of the chosen button; the first when none is.
    std::int32_t value() const;
    // A value no button has leaves the choice as it is.
    RadioVG* value(std::int32_t v);
    DiamondBox* boxFor(std::int32_t v) const;
    // The label of value v keeps colour c whatever colour the group is given.
    RadioVG* labelColor(std::int32_t v, ColorIndex c);
    View* foregroundColorIndex(ColorIndex c) override;
    RadioVG* dependentMessage(Object* dependent, Selector message);
    // The user pressed button i.
    RadioVG* chosen(int i);
    View* enableEditing() override;
    View* disableEditing() override;

private:
    std::vector<DiamondBox*> boxes_;
    std::vector<std::int32_t> values_;
    std::vector<ColorIndex> colors_;  // -1: the group's
    int chosen_ = -1;
    Object* dependent_ = nullptr;
    Selector message_ = Selector(0);
};

}  // namespace qel
