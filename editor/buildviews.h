#pragma once

// The open views of Build Spectrum, UnBuild Spectrum, Build Record and Sub Record: the
// choices the objects hold (a spectrum's range mode and sampling, a record's shape,
// whether the named fields are kept or left out) as buttons that step through them,
// and a spectrum's two range values, named as the mode names them.

#include "editor/labeledfieldsview.h"

namespace qel {

class Enum;

class PToSpec : public LabeledFieldsView {
    QEL_CLASS(PToSpec, LabeledFieldsView)
public:
    std::vector<Row> rows() override;

protected:
    // The mode renames the range's rows.
    DepObject* watchedPart() override;
    Container* valueOf(const Row& row) override;
};

// One choice of the object's, stepped by a button beside its label.
class OneChoiceView : public LabeledFieldsView {
    QEL_CLASS(OneChoiceView, LabeledFieldsView)
public:
    std::vector<Row> rows() override;

protected:
    // The choice the object holds now, or nil.
    virtual Enum* choice() { return nullptr; }
    // The label; nil: the choice's own name.
    virtual const char* choiceLabel() { return nullptr; }
    Container* valueOf(const Row& row) override;
};

class PFromSpec : public OneChoiceView {
    QEL_CLASS(PFromSpec, OneChoiceView)
protected:
    Enum* choice() override;
};

class PToRecord : public OneChoiceView {
    QEL_CLASS(PToRecord, OneChoiceView)
protected:
    Enum* choice() override;
    const char* choiceLabel() override { return "Output Shape:"; }
};

class PSubRecord : public OneChoiceView {
    QEL_CLASS(PSubRecord, OneChoiceView)
protected:
    Enum* choice() override;
};

}  // namespace qel
