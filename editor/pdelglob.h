#pragma once

// The open view of Delete Variable: two buttons, "All Variables" and "By Name:", and
// below them, indented, the variable's name, edited only while one variable is named
// and no "Name" input gives it.

#include "editor/pvalueview.h"

namespace qel {

class ButtonSet;
class GenField;

class PDelGlob : public PValueView {
    QEL_CLASS(PDelGlob, PValueView)
public:
    ButtonSet* buttons() const;
    GenField* nameField() const;
    // A button pushed: the object tells its views.
    void buttonsChanged();

protected:
    void install() override;
    DepObject* watchedPart() override;
    void refresh() override;
};

}  // namespace qel
