#pragma once

// The open view of Allocate Array: the number of dimensions (and a Coord's number of
// coordinate fields), the way the array is filled beside the initial value or the
// ramp's two ends, and a table of the dimensions' sizes, a row per dimension. The rows
// follow the number; a ramp fills one dimension only, so more turn the fill back to
// the initial value.

#include <cstdint>

#include "editor/pvalueview.h"

namespace qel {

class CXField;
class EnumField;
class ViewGroup;

class PAllocAry : public PValueView {
    QEL_CLASS(PAllocAry, PValueView)
public:
    EnumField* numDimsField() const;
    EnumField* fillField() const;
    // Nil unless the type is Coord.
    CXField* numCoordDimsField() const;
    // The initial value's field, or nil while a ramp is chosen; the ramp's, or nil.
    View* initValueField() const;
    CXField* fromField() const;
    CXField* thruField() const;
    int rowCount() const;
    CXField* sizeFieldAt(int d) const;

    // The lists' choices, given to the object.
    void numDimsChosen();
    void fillChosen();

protected:
    void install() override;
    void refresh() override;

private:
    ViewGroup* part(int k) const;
    // Rows added or removed to match n; answers whether any was.
    bool numDims(int n);
    // The value fields of the fill shown; answers whether they changed.
    bool showFill();
    void bindAll();
};

}  // namespace qel
