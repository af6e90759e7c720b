#pragma once

// A modal dialog that asks for one line of text beside a label, with OK and Cancel.

#include <string>

namespace qel {

// The text starts as given; false after Cancel, text unchanged.
bool askLine(const char* title, const char* label, std::string& text);

}  // namespace qel
