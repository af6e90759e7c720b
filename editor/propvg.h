#pragma once

// One condition row of the Find dialog's advanced search: a button naming the chosen
// property, which offers every searchable property (and "Object Type") in a list, and
// beside it the value the property must match, edited as the property's type wants: text,
// a colour, on or off, one of its labels. For "Object Type" the value is a button that
// opens a checklist of the object kinds; positions and value ranges take no value.
// The row tells its dependent when a property or a set of kinds is chosen. Rows line
// up under the dialog's headings: the value starts at the same place in every row,
// whatever the property's name.

#include <string>
#include <vector>

#include "runtime/selector.h"
#include "toolkit/tabvg.h"

namespace qel {

class Button;
class GenField;
struct PropDesc;

class PropVG : public FixedView {
    QEL_CLASS(PropVG, FixedView)
public:
    static constexpr const char* objectTypeName = "Object Type";
    static constexpr const char* allTypesLabel = "  All Types  ";

    Object* initialize() override;
    // Each field at its own size, in its place in the row.
    using FixedView::extent;
    Rectangle* extent(PackedPoint e) override;
    PropVG* dependentMessage(Object* receiver, Selector message);

    // The list dialog; then setPropertyField with the chosen name.
    PropVG* selectProperty();
    // "Object Type", or a searchable property's external name; any other name chooses
    // none.
    PropVG* setPropertyField(const char* name);
    // The chosen property; the object-type pseudo-property answers true for
    // isObjectType. Nil when none.
    const PropDesc* getPropertyType() const { return property_; }
    bool isObjectType() const { return objectType_; }
    const std::string& propertyName() const { return name_; }
    // The value text; empty without a value field.
    std::string stringForConstraint() const;
    // The value's editor; nil when the property takes none.
    View* valueEditor() const { return value_; }
    // The editor when the value is typed as text.
    GenField* valueField() const;
    // The editor's size changed (a colour's name).
    PropVG* layoutVG();
    // The object types chosen (menu names); all of them at first.
    std::vector<std::string> getClassList() const;
    // Some kinds chosen, not all of them.
    bool restrictsKinds() const { return !chosenTypes_.empty(); }
    // The checklist of object types; OK only while one is ticked.
    PropVG* selectClassDlg();
    PropVG* setClassList(std::vector<std::string> chosen);
    const char* typesLabel() const;
    PropVG* clear();

private:
    void placeFields();
    void makeValueEditor();
    View* newValueEditor();
    void tellDependent();

    Button* propertyButton_ = nullptr;
    View* value_ = nullptr;
    Button* types_ = nullptr;
    const PropDesc* property_ = nullptr;
    bool objectType_ = false;
    std::string name_;
    // Empty: every type.
    std::vector<std::string> chosenTypes_;
    Object* receiver_ = nullptr;
    Selector message_{nullptr};
};

}  // namespace qel
