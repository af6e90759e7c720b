#pragma once

// The open view of Set Variable and Get Variable: the variable's name under its label,
// typed in place; not editable while a "Name" input gives it or a compiled run holds
// the object.

#include "editor/pvalueview.h"

namespace qel {

class GenField;
class StringView;

class PToGlob : public PValueView {
    QEL_CLASS(PToGlob, PValueView)
public:
    GenField* nameField() const;
    StringView* label() const;

protected:
    void install() override;
    DepObject* watchedPart() override;
    void refresh() override;
};

}  // namespace qel
