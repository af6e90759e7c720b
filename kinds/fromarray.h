#pragma once

// Get Values: puts out the part of the array on its input "Ary" that a one-line
// expression selects ("Ary[3,4:6,*]"), and four facts about the whole array: its type
// name, number of dimensions, dimension sizes and number of elements. The outputs are
// found by their tags, so a renamed output keeps its role. It runs through its execute
// in every mode.

#include "kinds/formula.h"

namespace qel {

class FromArray : public Formula {
    QEL_CLASS(FromArray, Formula)
public:
    Object* initialize() override;
    const char* label() const override { return "eg Ary[3,4:6,*]"; }
    const char* helpLinkName() const override { return "Get_Values"; }
    bool canGenOwnPCode() const override { return false; }
    void execute() override;
    NPortDevice* inferTypes() override;
};

}  // namespace qel
