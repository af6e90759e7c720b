#pragma once

// The Comparator's open view reads as the test it makes: the test input's name, the
// relation (chosen from a list) and the reference input's name, side by side.

#include "editor/pvalueview.h"

namespace qel {

class EnumField;
class StringView;

class PComparator : public PValueView {
    QEL_CLASS(PComparator, PValueView)
public:
    // 999 when either input is missing.
    View* model(Object* m) override;
    using PValueView::model;

    StringView* testLabel() const;
    EnumField* relationField() const;
    StringView* refLabel() const;

protected:
    void install() override;
    // The labels follow the inputs' names.
    void refresh() override;
};

}  // namespace qel
