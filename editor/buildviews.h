#pragma once

// The open views of Build Spectrum, UnBuild Spectrum, Build Record and Sub Record: the
// choices the objects hold (a spectrum's range mode and sampling, a record's shape,
// whether the named fields are kept or left out) as buttons that step through them,
// and a spectrum's two range values, named as the mode names them.

#include "editor/labeledfieldsview.h"

namespace qel {

class PToSpec : public LabeledFieldsView {
    QEL_CLASS(PToSpec, LabeledFieldsView)
public:
    std::vector<Row> rows() override;

protected:
    // The mode renames the range's rows.
    DepObject* watchedPart() override;
    Container* valueOf(const Row& row) override;
};

class PFromSpec : public LabeledFieldsView {
    QEL_CLASS(PFromSpec, LabeledFieldsView)
public:
    std::vector<Row> rows() override;

protected:
    Container* valueOf(const Row& row) override;
};

class PToRecord : public LabeledFieldsView {
    QEL_CLASS(PToRecord, LabeledFieldsView)
public:
    std::vector<Row> rows() override;

protected:
    Container* valueOf(const Row& row) override;
};

class PSubRecord : public LabeledFieldsView {
    QEL_CLASS(PSubRecord, LabeledFieldsView)
public:
    std::vector<Row> rows() override;

protected:
    Container* valueOf(const Row& row) override;
};

}  // namespace qel
