#pragma once

// How the File menu names a recent file: a path shortened around its middle folders so
// that a long one still fits a menu line, and "&" doubled so that the label shows it.

#include <string>
#include <string_view>

namespace qel {

// The path shortened to about maxChars: the first and last parts kept, the folders in
// between replaced by "/..." from the middle out. The result may run a few characters
// over maxChars: each replacement is counted after it is made.
std::string abridgedFileName(std::string_view path, int maxChars);

// The text a menu label shows as it is: every "&" doubled.
std::string menuLiteral(std::string_view text);

}  // namespace qel
