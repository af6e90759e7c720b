#pragma once

// The open view of Declare Variable: the variable's name, scope, type and number of
// dimensions, each edited in place, and for a record the names of its fields. Every
// change declares the variable again; while a program runs nothing can be changed.

#include "editor/pvalueview.h"

namespace qel {

class CXField;
class DeclVar;
class EnumField;
class GenField;
class RecView;
class StringView;
class ViewGroup;

class PDeclVar : public PValueView {
    QEL_CLASS(PDeclVar, PValueView)
public:
    Object* free() override;

    DeclVar* declVar() const;
    GenField* nameField() const { return nameField_; }
    EnumField* scopeField() const { return scopeField_; }
    EnumField* typeField() const { return typeField_; }
    EnumField* numDimsField() const { return numDimsField_; }
    // The number of Coord dimensions; nil unless the variable is a Coord.
    CXField* numCoordDimsField() const;
    // The record's field names; nil unless the variable is a record.
    RecView* recordView() const;

    PDeclVar* nameEntered(Object* value, int element);
    PDeclVar* scopeChosen(Object* value);
    PDeclVar* typeChosen(Object* value);
    PDeclVar* numDimsChosen(Object* value);
    PDeclVar* numCoordDimsEntered(Object* value, int element);
    PDeclVar* updateFromRecord(int code);
    PackedPoint defaultExtent() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

protected:
    void install() override;
    void refresh() override;

private:
    // Shows the Coord row for a Coord and takes it away otherwise; whether it moved.
    bool showCoordRow(bool coord);

    ViewGroup* labels_ = nullptr;
    ViewGroup* fields_ = nullptr;
    GenField* nameField_ = nullptr;
    EnumField* scopeField_ = nullptr;
    EnumField* typeField_ = nullptr;
    EnumField* numDimsField_ = nullptr;
    // Owned here: attached only while the variable is a Coord.
    StringView* numCoordDimsLabel_ = nullptr;
    CXField* numCoordDimsField_ = nullptr;
    RecView* recordView_ = nullptr;
};

}  // namespace qel
