#pragma once

// Label: a line of text on a panel whose text and object name are always equal:
// renaming the object changes the text, and a new text (a property, the "Label" data
// input) renames the object, without marking the program modified when a run does it.

#include "kinds/componentset.h"

namespace qel {

class CString;

class Label : public WithComponents<NPortDevice> {
    QEL_CLASS(Label, NPortDevice)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    const char* labelStr() const;
    // An empty text becomes a single space.
    Label* labelStr(const char* text);
    CString* labelValue() const { return labelValue_; }

    NPortDevice* name(const char* text) override;
    using NPortDevice::name;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // A text from the "Label" input renames the object.
    void execute() override;

private:
    // Renames the object after its text, leaving the modified flag as it was.
    void followText();

    CString* labelValue_ = nullptr;
};

}  // namespace qel
