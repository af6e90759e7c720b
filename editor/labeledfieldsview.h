#pragma once

// The open view of the kinds with a few named settings side by side: a column of
// labels beside a column of fields, one row per setting the object holds as a named
// value (For Range's From, Thru and Step; Raise Error's Code and Message). Each field
// edits its value in place and marks the object modified; a field whose value an input
// of the same name feeds stays read-only, as does every field while a compiled run
// holds the settings.

#include <string>
#include <vector>

#include "editor/pvalueview.h"

namespace qel {

class Container;
class HomoField;
class ViewGroup;

class LabeledFieldsView : public PValueView {
    QEL_CLASS(LabeledFieldsView, PValueView)
public:
    struct Row {
        const char* component;  // the model's value of that name
        bool evaluated;         // typed text is an expression (else taken as text)
    };
    // The rows the model offers: each kind's own.
    virtual std::vector<Row> rows() { return {}; }
    HomoField* fieldAt(int row) const;
    std::string labelAt(int row) const;

protected:
    void install() override;
    void refresh() override;
    // The fields are editable only between compiled runs.
    virtual bool lockedByRun() { return heldByRun(); }

private:
    ViewGroup* column(int k) const;
};

// For Range and For Log Range.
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
