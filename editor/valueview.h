#pragma once

// The open view that shows one value of its object in one field: a count, a sum, a
// time, a setting. The field edits the value in place unless an input pin feeds it, and
// every edit marks the object (and with it the program) modified; a running program
// reads the value it holds at its next read.

#include "editor/pvalueview.h"

namespace qel {

class Container;
class CXField;

class ValueView : public PValueView {
    QEL_CLASS(ValueView, PValueView)
public:
    CXField* valueField() const;
    // The value of the model the field shows; nil in the base.
    virtual Container* valueFieldComponent() { return nullptr; }
    // No input pin is tagged with the shown value's name.
    virtual bool editAllowed();
    PackedPoint defaultExtent() override { return {80, 24}; }
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

protected:
    void install() override;
    DepObject* watchedPart() override;
    void refresh() override;

private:
    bool cleared_ = false;
};

}  // namespace qel
