#pragma once

// Reading all that a descriptor gives, through short reads and interruptions.

#include <string>

namespace qel {

// Appends to text everything fd gives until its end; false on a read error. The text of a
// regular file is held once, at the file's size.
bool readAll(int fd, std::string& text);

}  // namespace qel
