#pragma once

// ASCII digits and letters for the readers of numbers, names and keywords. Unlike <cctype>
// they do not follow the locale the program runs in, and any char, signed or not, or EOF
// may be asked.

namespace qel {

constexpr bool isAsciiDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace qel
