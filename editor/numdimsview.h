#pragma once

// The open view of Set Values and Get Mappings: their number of dimensions, 1 to 10,
// chosen in a list under its label. A choice rebuilds the object's index inputs or
// its mapping outputs at once.

#include <cstdint>

#include "editor/pvalueview.h"

namespace qel {

class EnumField;

class PToArray : public PValueView {
    QEL_CLASS(PToArray, PValueView)
public:
    EnumField* numDimsField() const;
    // The field's choice, given to the object.
    void numDimsChosen();

protected:
    void install() override;
    void refresh() override;

private:
    std::int32_t modelNumDims() const;
};

}  // namespace qel
