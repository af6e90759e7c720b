#pragma once

// The open view of Delete Library: the name of the library it deletes, typed in place;
// a text that is no valid name is refused (660) and the object keeps its own.

#include "editor/pvalueview.h"

namespace qel {

class CXField;

class PDelete : public PValueView {
    QEL_CLASS(PDelete, PValueView)
public:
    CXField* nameField() const { return name_; }
    // The field's model holds the text typed.
    PDelete* setLibName(Object* text, int element);

protected:
    void install() override;
    void refresh() override;

private:
    CXField* name_ = nullptr;
};

}  // namespace qel
