#pragma once

// The words and numbers of free-text dates: splits a text into tokens for the date
// parser. Words are matched in upper case against fixed tables (months, days, zone
// words, the local zone's names when TZ is set, meridians, units, ordinals).

#include <cstdint>

namespace qel {

enum class DateToken : std::int16_t {
    End = 0,
    Number = 257,
    Meridian = 258,
    MonthName = 259,
    DayName = 260,
    Zone = 261,
    DayZone = 262,
    Ago = 263,
    Next = 264,
    Id = 265,
    MinuteUnit = 266,
    MonthUnit = 267,
    SecUnit = 268,
    // Any other byte is a token of its own: its value plus this base.
    Char = 512,
};

struct DateLexeme {
    DateToken kind = DateToken::End;
    int ch = 0;          // the byte of a Char token
    double number = 0;   // a Number's value
    std::int32_t value = 0;  // what a word carries
};

class DateLexer {
public:
    explicit DateLexer(const char* text) : at_(text) {}
    DateLexeme next();

    // Longest word read as one; the rest of a longer word is the next word.
    static constexpr int maxWord = 32;
    // A word looked up as the lexer does (the word in any case).
    static DateLexeme lookup(const char* word);

private:
    const char* at_;
};

}  // namespace qel
