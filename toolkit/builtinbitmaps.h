#pragma once

// The pictures built into the program, named by words ending in "_intBmp", and the
// operator switches' pictures, named as the files they stand for: complete 16-colour
// BMP file images drawn by this module for the roles their names tell.

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct BuiltinBitmap {
    std::string name;
    std::vector<std::uint8_t> bmp;  // the whole file image
};

// In the order of entry; made on first use.
const std::vector<BuiltinBitmap>& builtinBitmaps();

}  // namespace qel
