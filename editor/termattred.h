#pragma once

// The pin information dialog: one pin's name, mode and (for an input) the type and shape
// it requires, with the value the pin last held. The name and an input's requirements may
// be edited unless the pin, its object or a run forbids it. Without a pin it only shows a
// value (a line or a variable).

#include <cstdint>

#include "toolkit/dlgbox.h"

namespace qel {

class Container;
class ContView;
class Enum;
class EnumField;
class LineEditField;
class StringView;
class NPortDevice;
class Terminal;
class TermView;

class TermAttrEd : public DlgBox {
    QEL_CLASS(TermAttrEd, DlgBox)
public:
    Object* initialize() override;
    Object* free() override;

    // Sets the dialog up for the pin of owner, builds its views and fills them. An output
    // whose requirements are not locked is refused (999) before anything is built.
    TermAttrEd* modelIsInputNport(Terminal* pin, bool input, NPortDevice* owner);
    TermAttrEd* isLocked(bool flag) { return nameLocked_ = constraintsLocked_ = flag, this; }
    TermAttrEd* dataSetYet(bool flag) { return dataSetYet_ = flag, this; }
    // The caller keeps c.
    TermAttrEd* container(Container* c);
    TermAttrEd* createFields();
    TermAttrEd* setFieldValues();
    TermAttrEd* typeChanged();

    // Writes a changed name and changed requirements back to the pin: null when nothing
    // changed. A name the object refuses raises 622 and leaves the pin as it was.
    TermAttrEd* putChanges();
    // Runs the dialog: non-null when it was accepted and something was written back.
    TermAttrEd* edit();

    LineEditField* nameField() const { return nameField_; }
    EnumField* modeField() const { return modeField_; }
    EnumField* typeField() const { return typeField_; }
    EnumField* shapeField() const { return shapeField_; }
    ContView* dataView() const { return dataView_; }
    // The Debug Info group's texts: shown with a debug level above 0 when programs are
    // compiled; null otherwise.
    StringView* inferredTypesText() const { return typesText_; }
    StringView* registerField() const { return registerField_; }
    StringView* refCountField() const { return refCountField_; }
    // The text shown instead of a value; null when a value is shown.
    const char* note() const { return note_; }
    bool nameLocked() const { return nameLocked_; }
    bool constraintsLocked() const { return constraintsLocked_; }
    const char* nameText() const;

private:
    TermAttrEd* pinGroup();
    TermAttrEd* valueGroup();
    TermAttrEd* debugGroup();
    TermAttrEd* setDebugValues(Terminal* p);
    Terminal* pin() const;
    bool shapeEditable() const;
    TermAttrEd* shapeEditable(bool flag);

    ContView* dataView_ = nullptr;
    StringView* typesText_ = nullptr;
    StringView* shapesText_ = nullptr;
    StringView* refCountText_ = nullptr;
    StringView* registerField_ = nullptr;
    StringView* refCountField_ = nullptr;
    LineEditField* nameField_ = nullptr;
    EnumField* modeField_ = nullptr;
    EnumField* typeField_ = nullptr;
    EnumField* shapeField_ = nullptr;
    Enum* shapeEnum_ = nullptr;
    Enum* coordShapeEnum_ = nullptr;
    NPortDevice* device_ = nullptr;
    Container* container_ = nullptr;
    const char* note_ = nullptr;
    bool isInput_ = false;
    bool nameLocked_ = false;
    bool constraintsLocked_ = false;
    bool dataSetYet_ = true;
    bool ownsContainer_ = false;
    bool shapeEditable_ = true;
};

// Opens the dialog on a pin view's pin: true when it was accepted and changed the pin,
// which is then told its attributes changed.
bool editAttributes(TermView* view, NPortDevice* owner);

}  // namespace qel
