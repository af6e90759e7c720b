#pragma once

// The open views of Build Spectrum, UnBuild Spectrum, Build Record and Sub Record, laid
// out down the middle: the choices the objects hold (a spectrum's range mode and
// sampling, a record's shape, whether the named fields are kept or left out) as
// buttons that step through them, and a spectrum's two range values side by side,
// which the mode above them names.

#include "editor/pvalueview.h"

namespace qel {

class CXField;
class Enum;
class EnumCycField;
class StringView;

class PToSpec : public PValueView {
    QEL_CLASS(PToSpec, PValueView)
public:
    EnumCycField* freqModeField() const;
    CXField* startField() const;
    CXField* stopField() const;
    EnumCycField* mappingField() const;
    StringView* mappingLabel() const;
    // A range value's field by either of its names, whatever the mode.
    View* fieldNamed(const char* text) override;

protected:
    void install() override;
    void refresh() override;
};

// One choice of the object's, a button under its label when it has one.
class OneChoiceView : public PValueView {
    QEL_CLASS(OneChoiceView, PValueView)
public:
    EnumCycField* choiceField() const;
    // Nil for a view without a label.
    StringView* choiceLabel() const;

protected:
    void install() override;
    void refresh() override;
    // The choice the object holds now, or nil.
    virtual Enum* choice() { return nullptr; }
    virtual const char* labelText() { return nullptr; }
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
    const char* labelText() override { return "Output Shape:"; }
};

class PSubRecord : public OneChoiceView {
    QEL_CLASS(PSubRecord, OneChoiceView)
protected:
    Enum* choice() override;
};

}  // namespace qel
