#pragma once

// Integer texts in the four bases of a Formatter's intBase: 0 decimal, 1 binary
// ("#B" and four digits per hexadecimal digit), 2 octal ("#Q"), 3 hexadecimal ("#H",
// lower-case digits); the non-decimal bases show the 32-bit pattern. Errors are raised
// in the source's name.

#include <cstdint>

namespace qel {

class Object;

// The text lies in one static buffer, valid until the next call; "***" when it would
// be longer than width. Another base raises 999 "Unknown notation".
const char* conFormatInt(std::int32_t value, int base, int width, const Object* source);

// Control characters before the digits are skipped; a '1' sets the bit of its place
// from the right, any other character leaves it clear; a leading '-' negates. More
// than 32 characters raise 514.
std::int32_t conDeformatBinary(const char* text, const Object* source);
// Text that does not start with a number of the base raises 464 naming the base.
std::int32_t conDeformatOctal(const char* text, const Object* source);
// Leading '0', 'x' and 'X' characters are skipped first.
std::int32_t conDeformatHex(const char* text, const Object* source);

}  // namespace qel
