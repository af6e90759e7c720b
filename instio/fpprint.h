#pragma once

// The debugging printout of a function panel file as read: the header, each user data
// type and each node with its window, panels and controls, one line per field under
// its field name, indented by depth.

#include <cstdio>

namespace qel {

struct FpFile;

void printFpFile(const FpFile& fp, std::FILE* out);

}  // namespace qel
