#pragma once

// The parameter type codes of plug-and-play drivers, read from the C text a function
// panel file gives a user data type.

#include <string>

namespace qel {

enum VxiTypeCode : int {
#define VXI_TYPE(name, code) vxi_##name = code,
#include "instio/vxitypes.def"
#undef VXI_TYPE
    vxiUnrecognised = 22,
};

// The code of text; an array form needs dimLenPos >= 0. Unsigned and pointer spellings
// are rewritten in text to the names the code stands for. unknown is set when the text
// deserves a caution (a plain "ViChar" is refused silently).
int vxiTypeCode(std::string& text, int dimLenPos, bool& unknown);

}  // namespace qel
