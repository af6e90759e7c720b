#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/asciichar.h"

namespace qel {
namespace {

// The neighbours of each range, bytes above 127 as a signed char gives them (negative) and
// as an unsigned one does, and EOF: only the ten digits and 52 letters count.
TEST(AsciiChar, OnlyTheAsciiRangesCountWhateverTheArgumentsType) {
    struct Case {
        int c;
        bool digit, letter;
    };
    const Case cases[] = {
        {'0', true, false},
        {'9', true, false},
        {'/', false, false},
        {':', false, false},
        {'a', false, true},
        {'z', false, true},
        {'A', false, true},
        {'Z', false, true},
        {'@', false, false},
        {'[', false, false},
        {'`', false, false},
        {'{', false, false},
        {static_cast<signed char>('\xB2'), false, false},  // superscript two in Latin-1
        {static_cast<signed char>('\xE9'), false, false},  // e acute in Latin-1
        {static_cast<unsigned char>('\xB2'), false, false},
        {static_cast<unsigned char>('\xE9'), false, false},
        {'0' + 256, false, false},
        {EOF, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAsciiDigit(c.c), c.digit) << c.c;
        EXPECT_EQ(isAsciiLetter(c.c), c.letter) << c.c;
    }
}

}  // namespace
}  // namespace qel
