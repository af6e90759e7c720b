#pragma once

// A modal dialog that asks for one line of text beside a label, with OK and Cancel.

#include <string>

#include "runtime/selector.h"
#include "toolkit/editview.h"

namespace qel {

// The text starts as given; false after Cancel, text unchanged.
bool askLine(const char* title, const char* label, std::string& text);
// The same, standing its own height and 30 pixels above the middle of the screen: the
// name dialogs of new user objects and functions.
bool askName(const char* title, const char* label, std::string& text);

// A text field of one line: Return, Tab and Escape are left to the dialog around it. Each
// key that changes the text sends the dependent its message with the field, so that the
// owner may check the text as it is typed.
class LineEditField : public EditView {
    QEL_CLASS(LineEditField, EditView)
public:
    bool keyboardEvent() override;
    LineEditField* dependentMessage(Object* dependent, Selector message);
    Object* dependent() const { return dependent_; }
    // The line as it stands.
    const char* line();
    // Sends the dependent its message; an error it raises is reported at once and the
    // answer is false.
    bool sendDependentMessage();

private:
    Object* dependent_ = nullptr;
    Selector dependentMessage_ = Selector(0);
};

}  // namespace qel
