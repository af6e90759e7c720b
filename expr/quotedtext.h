#pragma once

// Texts in double quotes with C escapes, as formulas write string literals.

#include <string>

namespace qel {

// The text in double quotes; quotes, backslashes and control bytes escaped.
std::string quoteText(const char* text);

// Drops a pair of double quotes that encloses the whole text and decodes \" \' \\ \b
// \f \n \r \t \v and up to three octal digits; any other escape raises 625.
std::string unquoteText(const std::string& text);

}  // namespace qel
