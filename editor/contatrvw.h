#pragma once

// The editor of one value's attributes: name, type, number of dimensions, the size and
// mapping of each dimension, an enumeration's entries and a Coord's number of fields.
// It shows a model value and never changes it: anyChanges tells what the user changed
// and newContainer builds a value with the edited attributes. A locked editor only
// shows them, its name aside unless the name is locked too.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/selector.h"
#include "toolkit/viewgroup.h"

namespace qel {

class Button;
class CXField;
class Container;
class Enum;
class EnumCycField;
class EnumField;
class GenField;
class StrArray;
class StringView;

class ContAtrVw : public ViewGroup {
    QEL_CLASS(ContAtrVw, ViewGroup)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // The model, as View's model: and privateModel: (the editor then owns it); both
    // lock or unlock the editor and build its views.
    ContAtrVw* modelIsLocked(Object* m, bool locked);
    ContAtrVw* privateModelIsLocked(Object* m, bool locked);
    ContAtrVw* newModelOnly(Object* m);
    // Options, given before the model.
    ContAtrVw* showName(const char* name);
    ContAtrVw* showMappings(bool flag);
    ContAtrVw* showEditEnumValues(bool flag);
    // The one dependent, told of every edit with a message of no argument.
    ContAtrVw* dependentMessage(Object* dependent, Selector message);
    void sendDependentMessage();

    View* foregroundColorIndex(ColorIndex c) override;
    View* font(FontIndex f) override;

    // What the fields hold now.
    const char* name() const override;
    std::int16_t type() const;
    std::int16_t numDims() const;
    std::int16_t numCoordDims() const;
    std::int16_t dimCount() const { return dimCount_; }
    EnumField* typeField() const { return typeField_; }
    View* numDimsField() const { return dimsField_; }
    GenField* nameField() const { return nameField_; }
    CXField* dimSizeField(int d) const;
    EnumCycField* mappingField(int d) const;
    CXField* lowerLimitField(int d) const;
    CXField* upperLimitField(int d) const;
    CXField* coordField() const { return coordField_; }
    Button* enumButton() const { return enumButton_; }
    Enum* editedEnum() const { return editedEnum_; }
    // The views of the label and field columns, top to bottom.
    ViewGroup* labelColumn() const;
    ViewGroup* fieldColumn() const;

    // The fields' messages.
    ContAtrVw* nameChanged(Object* value, int element);
    ContAtrVw* typeChanged(Object* value);
    ContAtrVw* numDimsChanged(Object* value);
    ContAtrVw* dimSizeChanged(Object* value, int element);
    ContAtrVw* numCoordDimsChanged(Object* value, int element);
    ContAtrVw* enumValuesChanged();

    // Asks for the enumeration's entries, one a line, in a modal dialog.
    ContAtrVw* editEnumValues();
    // The entries the dialog accepted: ordinals 0, 1, 2, ... in the order given.
    ContAtrVw* takeEnumTexts(const StrArray* texts);

    bool anyChanges();
    bool nameValueChanged() const { return nameChanged_; }
    bool typeValueChanged() const { return typeChanged_; }
    bool numDimsValueChanged() const { return dimsChanged_; }
    bool dimSizesValueChanged() const { return sizesChanged_; }
    bool mapValueChanged() const { return mappingChanged_; }
    bool otherValueChanged() const { return otherChanged_; }
    // A new value of the edited attributes; the caller owns it.
    Container* newContainer();

private:
    struct MappingRow {
        ViewGroup* row;
        EnumCycField* mapping;
        CXField* lower;
        CXField* upper;
    };

    Container* value() const;
    void createFields();
    void clearFields();
    void addRow(View* label, View* field);
    StringView* newLabel(const char* text);
    void addSizeRow(int d, std::int32_t size);
    void addLockedArrayRows(Container* v);
    void addEditableMappingAtDimUseModel(int d, bool useModel);
    // Answers whether the size rows changed.
    bool rebuildNumDims();
    void addEditEnumButton();
    void removeEditEnumButton();
    void addNumCoordDims();
    void removeNumCoordDims();
    void setDimsEditable(bool editable);
    void tint(View* v);

    GenField* nameField_ = nullptr;
    EnumField* typeField_ = nullptr;
    View* dimsField_ = nullptr;
    std::int16_t dimCount_ = 0;
    ViewGroup* columns_ = nullptr;
    std::vector<MappingRow> mappingRows_;
    std::vector<CXField*> sizeFields_;
    Object* dependent_ = nullptr;
    Selector dependentMessage_ = Selector(0);
    Button* enumButton_ = nullptr;
    StringView* enumLabel_ = nullptr;
    Enum* editedEnum_ = nullptr;
    CXField* coordField_ = nullptr;
    StringView* coordLabel_ = nullptr;
    bool nameLocked_ = false;
    bool locked_ = false;
    bool nameChanged_ = false, typeChanged_ = false, dimsChanged_ = false, sizesChanged_ = false,
         mappingChanged_ = false, otherChanged_ = false;
    bool showName_ = false;
    std::string initialName_;
    std::string fallbackName_;
    ColorIndex foreground_ = -1;
    FontIndex font_ = -1;
    bool showMappings_ = true;
    bool showEnumValues_ = true;
};

}  // namespace qel
