#pragma once

// A modal dialog that asks for one line of text beside a label, with OK and Cancel.

#include <string>

#include "toolkit/editview.h"

namespace qel {

// The text starts as given; false after Cancel, text unchanged.
bool askLine(const char* title, const char* label, std::string& text);
// The same, standing its own height and 30 pixels above the middle of the screen: the
// name dialogs of new user objects and functions.
bool askName(const char* title, const char* label, std::string& text);

// A text field of one line: Return, Tab and Escape are left to the dialog around it.
class LineEditField : public EditView {
    QEL_CLASS(LineEditField, EditView)
public:
    bool keyboardEvent() override;
};

}  // namespace qel
