#pragma once

// The open views of the kinds whose settings are a few named values: random numbers,
// the signal generators, Build Arb Waveform, the Sliding Collector, Build Waveform and
// Regression. Each names its rows of the shared labelled settings view.

#include "editor/labeledfieldsview.h"

namespace qel {

class CheckBox;
class DepObject;

class PRandValue : public LabeledFieldsView {
    QEL_CLASS(PRandValue, LabeledFieldsView)
public:
    std::vector<Row> rows() override;
};

// The generators that can refuse an aliased waveform offer the check in their
// properties: "Error Checking", "Error On Aliasing".
class AliasCheckView : public LabeledFieldsView {
    QEL_CLASS(AliasCheckView, LabeledFieldsView)
public:
    bool errorOnAlias();
    void toggleErrorOnAlias();
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    CheckBox* aliasBox() const { return aliasBox_; }

private:
    CheckBox* aliasBox_ = nullptr;  // while the properties dialog is up
};

class PVFuncGen : public AliasCheckView {
    QEL_CLASS(PVFuncGen, AliasCheckView)
public:
    std::vector<Row> rows() override;
};

// The burst's count and rate are edited only while Burst Mode is on.
class PVPulseGen : public AliasCheckView {
    QEL_CLASS(PVPulseGen, AliasCheckView)
public:
    std::vector<Row> rows() override;

protected:
    bool showsRelayFrom(Object* sender) override;
    bool rowEnabled(const Row& row) override;
};

class PVNoiseGen : public LabeledFieldsView {
    QEL_CLASS(PVNoiseGen, LabeledFieldsView)
public:
    std::vector<Row> rows() override;
};

// One row, labelled with the object's own name.
class PArbWave : public LabeledFieldsView {
    QEL_CLASS(PArbWave, LabeledFieldsView)
public:
    std::vector<Row> rows() override;

protected:
    std::string labelOf(const Row& row, Container* value) override;
};

class PRVecColl : public LabeledFieldsView {
    QEL_CLASS(PRVecColl, LabeledFieldsView)
public:
    std::vector<Row> rows() override;
    MenuView* defaultMenu() override;
    PRVecColl* clear();
};

class PToWf : public LabeledFieldsView {
    QEL_CLASS(PToWf, LabeledFieldsView)
public:
    std::vector<Row> rows() override;
};

// The fit; the order only for a polynomial; the fitted equation below.
class PBiVarRegr : public LabeledFieldsView {
    QEL_CLASS(PBiVarRegr, LabeledFieldsView)
public:
    std::vector<Row> rows() override;
    const char* footnote() override;

protected:
    DepObject* watchedPart() override;
    Container* valueOf(const Row& row) override;
};

}  // namespace qel
