#pragma once

// The open view of Set Mappings: the number of dimensions chosen from a list, above a
// table with a row per dimension: its number, its mapping (a button stepping Linear and
// Log) and its From and To values. The rows follow the number; only the number is held
// while a compiled run holds the settings.

#include <cstdint>

#include "editor/pvalueview.h"

namespace qel {

class EnumCycField;
class EnumField;
class HomoField;
class ViewGroup;

class PToFunc : public PValueView {
    QEL_CLASS(PToFunc, PValueView)
public:
    EnumField* numDimsField() const;
    int rowCount() const;
    // Row d from 0.
    EnumCycField* mappingFieldAt(int d) const;
    HomoField* fromFieldAt(int d) const;
    HomoField* toFieldAt(int d) const;
    // The list's choice, given to the object.
    void numDimsChosen();

protected:
    void install() override;
    void refresh() override;

private:
    ViewGroup* column(int k) const;
    View* cellAt(int k, int d) const;
    // Rows added or removed to match n; answers whether any was.
    bool numDims(int n);
};

}  // namespace qel
