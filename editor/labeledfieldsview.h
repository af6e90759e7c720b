#pragma once

// The open view of the kinds with a few named settings side by side: a column of
// labels beside a column of fields, one row per setting the object holds as a named
// value (For Range's From, Thru and Step; a function generator's function, frequency,
// phase ...). A setting is edited as a typed value, a text, a drop-down choice or a
// button that steps through its choices; a row may put a unit's choice before its
// value. Each field edits its value in place and marks the object modified; a field
// whose value an input of the same name feeds stays read-only, as does every field
// while a compiled run holds the settings. The rows may change with the settings
// (a regression's order only for a polynomial); a line of text may close the view.

#include <string>
#include <vector>

#include "editor/pvalueview.h"

namespace qel {

class Container;
class CXField;
class HomoField;
class StringView;
class ViewGroup;

class LabeledFieldsView : public PValueView {
    QEL_CLASS(LabeledFieldsView, PValueView)
public:
    enum class Field : unsigned char {
        value,   // typed text is an expression
        text,    // typed text is taken as it is
        choice,  // a drop-down list of the enumeration's strings
        cycle,   // a button that steps to the next string
        lines,   // a button "Edit..." that edits the texts of an array one per line
        expression,  // typed text is stored into the object's expression, which parses it
    };
    struct Row {
        const char* component;          // the model's value of that name
        Field field = Field::value;
        const char* label = nullptr;    // nil: the value's own name
        const char* unit = nullptr;     // an enumeration chosen before the value, or nil
    };
    // The rows the model offers now: each kind's own.
    virtual std::vector<Row> rows() { return {}; }
    // The text below the rows, nil for none.
    virtual const char* footnote() { return nullptr; }

    // The row's field: a value or text field, a choice field or a stepping button.
    View* rowField(int row) const;
    HomoField* fieldAt(int row) const;
    View* unitFieldAt(int row) const;
    std::string labelAt(int row) const;
    std::string footnoteText() const;
    // Shows the value in the field, editable only when asked and there is a value.
    static void bind(View* field, Object* value, bool editable);
    // A bordered value field with its text centred; an edit marks the owner modified.
    static CXField* centredValueField(PTabVG* owner);
    // The action of a lines row's button: its texts edited in a box.
    LabeledFieldsView* editLinesOf(Object* button);

protected:
    void install() override;
    void refresh() override;
    // The fields are editable only between compiled runs.
    virtual bool lockedByRun() { return heldByRun(); }
    // Whether the row may be edited apart from runs and inputs.
    virtual bool rowEnabled(const Row&) { return true; }
    virtual std::string labelOf(const Row& row, Container* value);
    // The value a row edits: by default the model's value of the row's name.
    virtual Container* valueOf(const Row& row);

private:
    static std::string keyOf(const Row& row);
    ViewGroup* column(int k) const;
    View* cell(int row) const;
    StringView* note() const;
    // The first row to build again, past the end when every row stands.
    std::size_t firstChangedRow(const std::vector<Row>& wanted) const;
    void build(const std::vector<Row>& wanted, std::size_t from);
    View* newField(const Row& row);

    std::vector<std::string> rowKeys_;  // the rows built, to tell when they change
};

// For Range, For Log Range and Beep.
class PFromThru : public LabeledFieldsView {
    QEL_CLASS(PFromThru, LabeledFieldsView)
public:
    std::vector<Row> rows() override;
    bool moreOutputsAllowed() { return false; }
};

class PRaiseError : public LabeledFieldsView {
    QEL_CLASS(PRaiseError, LabeledFieldsView)
public:
    std::vector<Row> rows() override;

protected:
    bool lockedByRun() override { return false; }
};

}  // namespace qel
