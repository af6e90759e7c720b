#pragma once

// One field of the path writers: what a C conversion with these flags, width and
// precision makes of a number or a text, built without any format text, so that
// neither a user's text nor a user's width can change what is formatted or overrun
// a work area. Exponents carry at least three digits (1E+020).

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

struct FieldFormat {
    // 'd', 'o', 'x' (integers), 'G', 'f', 'E' (reals) or 's' (texts).
    char conversion = 's';
    char sign = 0;  // 0, ' ' or '+' before numbers that are not negative
    bool left = false;
    bool alternate = false;  // the "#" flag: 0 before octal digits, 0x before hex ones
    int width = -1;          // none when negative
    int precision = -1;      // none when negative
};

// Octal and hexadecimal digits are those of the 32-bit two's complement.
std::string formatInteger(std::int32_t value, const FieldFormat& format);
std::string formatReal(double value, const FieldFormat& format);
// The precision is a number of bytes; a cut never splits a UTF-8 sequence.
std::string formatText(std::string_view text, const FieldFormat& format);
// Blanks up to the width, on the right when left-justified.
std::string padField(std::string text, const FieldFormat& format);
// The longest head of text of at most n bytes that ends on a character boundary.
std::size_t utf8Cut(std::string_view text, std::size_t n);
// A quoted text with at most most bytes between its quotes; a cut never splits an escape
// (\" or \001) or a UTF-8 sequence.
std::string cutQuoted(std::string_view quoted, std::size_t most);

}  // namespace qel
