#pragma once

// Input dialog: asks the operator for one text, integer or real in a pop-up with a
// prompt and an entry field. A value that does not convert to the type, or that the
// constraint (an expression of "value") answers zero for, is refused and the pop-up
// stays open; an accepted value leaves on "Value", Cancel fires "Cancel".

#include <cstdint>
#include <string>

#include "kinds/dialog.h"

namespace qel {

class SymbolicExpr;

class InputDlg : public Dialog {
    QEL_CLASS(InputDlg, Dialog)
public:
    enum InputType : std::int16_t { TextInput = 0, RealInput = 1, IntegerInput = 2 };

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;

    const char* defaultName() const override;
    const char* helpLinkName() const override;

    InputType inputType() const { return inputType_; }
    // Fixed by the template: a new holder of the type's values.
    InputDlg* inputType(InputType type);

    const char* promptStr() const { return prompt_.c_str(); }
    InputDlg* promptStr(const char* text);
    const char* initialValueStr() const { return initialValue_.c_str(); }
    InputDlg* initialValueStr(const char* text);
    // The expression an entered value must satisfy, the object's own.
    SymbolicExpr* valueConstraint() const { return valueConstraint_; }
    const char* valueConstraintStr() const;
    InputDlg* valueConstraintStr(const char* text);
    const char* vErrorMessageStr() const { return errorMessage_.c_str(); }
    InputDlg* vErrorMessageStr(const char* text);
    bool secureInput() const { return secureInput_; }
    InputDlg* secureInput(bool flag);
    const char* okText() const { return okText_.c_str(); }
    InputDlg* okText(const char* text);
    const char* defOkText() const { return "OK"; }
    const char* cancelText() const { return cancelText_.c_str(); }
    InputDlg* cancelText(const char* text);
    const char* defCancelText() const { return "Cancel"; }
    std::int32_t fieldWidth32() const { return fieldWidth_; }
    InputDlg* fieldWidth32(std::int32_t width);
    void getErrorMsgPos(std::int32_t* x, std::int32_t* y) const;
    InputDlg* setErrorMsgPos(std::int32_t x, std::int32_t y);
    void defErrorMsgPos(std::int32_t* x, std::int32_t* y) const { *x = *y = 200; }

    // Converts the text to the type and checks it against the constraint; the value
    // taken is kept for the run's "Value". A text that does not convert is refused; a
    // constraint that raises ends the pop-up (answers true) and the run raises after it.
    bool accept(const std::string& text);

    StrArray* dataInputNames() const override;
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;
    bool hasImplementation() const override { return true; }
    // Asks the operator; 914 when no pop-up can be shown.
    void execute() override;
    NPortDevice* inferTypes() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    // The constraint of this run: the "Value Constraint" input's text, else the property's.
    SymbolicExpr* constraint();

    InputType inputType_ = TextInput;
    std::string prompt_;
    std::string initialValue_;
    SymbolicExpr* valueConstraint_ = nullptr;
    // The expression of a "Value Constraint" input, parsed at each run.
    SymbolicExpr* inputConstraint_ = nullptr;
    std::string errorMessage_;
    std::int32_t errorX_ = 200, errorY_ = 200;
    bool secureInput_ = false;
    std::int32_t fieldWidth_ = 20;
    std::string okText_ = "OK";
    std::string cancelText_ = "Cancel";
    // The value accepted in this run's pop-up, nil until one is.
    Container* accepted_ = nullptr;
    // The error the constraint raised in this run's pop-up, 0 for none.
    int constraintError_ = 0;
};

}  // namespace qel
