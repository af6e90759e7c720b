/*
 * Turns the text of a date into tokens, one for each call of next(), which moves a single cursor
 * through the text. Numbers go through strtod, runs of letters and dots are looked up as words,
 * and other bytes become tokens of their own. A word is raised to upper case and tried against the
 * tables in a fixed order, the first match giving both the token's kind and its value. The local
 * zone's names come from the C library's tzname and timezone, so tzset must have run before.
 */
#include "values/datelexer.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "runtime/asciichar.h"
#include "values/tsformat.h"

namespace qel {

namespace {

// The meaning of value depends on kind: a month from 1 to 12, a weekday from 0 for Sunday, a
// zone's seconds west of GMT, or the amount a unit stands for.
struct DateWord {
    const char* text;
    DateToken kind;
    std::int32_t value;
};

constexpr DateWord monthsAndDays[] = {
    {"JANUARY", DateToken::MonthName, 1},   {"JAN", DateToken::MonthName, 1},
    {"FEBRUARY", DateToken::MonthName, 2},  {"FEB", DateToken::MonthName, 2},
    {"MARCH", DateToken::MonthName, 3},     {"MAR", DateToken::MonthName, 3},
    {"APRIL", DateToken::MonthName, 4},     {"APR", DateToken::MonthName, 4},
    {"MAY", DateToken::MonthName, 5},       {"JUNE", DateToken::MonthName, 6},
    {"JUN", DateToken::MonthName, 6},       {"JULY", DateToken::MonthName, 7},
    {"JUL", DateToken::MonthName, 7},       {"AUGUST", DateToken::MonthName, 8},
    {"AUG", DateToken::MonthName, 8},       {"SEPTEMBER", DateToken::MonthName, 9},
    {"SEP", DateToken::MonthName, 9},       {"OCTOBER", DateToken::MonthName, 10},
    {"OCT", DateToken::MonthName, 10},      {"NOVEMBER", DateToken::MonthName, 11},
    {"NOV", DateToken::MonthName, 11},      {"DECEMBER", DateToken::MonthName, 12},
    {"DEC", DateToken::MonthName, 12},      {"SUNDAY", DateToken::DayName, 0},
    {"SUN", DateToken::DayName, 0},         {"MONDAY", DateToken::DayName, 1},
    {"MON", DateToken::DayName, 1},         {"TUESDAY", DateToken::DayName, 2},
    {"TUE", DateToken::DayName, 2},         {"TUES", DateToken::DayName, 2},
    {"WEDNESDAY", DateToken::DayName, 3},   {"WED", DateToken::DayName, 3},
    {"THURSDAY", DateToken::DayName, 4},    {"THURS", DateToken::DayName, 4},
    {"THU", DateToken::DayName, 4},         {"FRIDAY", DateToken::DayName, 5},
    {"FRI", DateToken::DayName, 5},         {"SATURDAY", DateToken::DayName, 6},
    {"SAT", DateToken::DayName, 6},
};

// West is positive, so adding the value to local time gives GMT: EST is 5 × 3600 = 18000, and JST,
// nine hours east, is -32400. A DayZone row carries the standard offset and the parser takes 3600
// off, so EDT works out as 14400.
constexpr DateWord zones[] = {
    {"NST", DateToken::Zone, 12600},     {"AST", DateToken::Zone, 14400},     {"ADT", DateToken::DayZone, 14400},
    {"EST", DateToken::Zone, 18000},     {"EDT", DateToken::DayZone, 18000},  {"CST", DateToken::Zone, 21600},
    {"CDT", DateToken::DayZone, 21600},  {"MST", DateToken::Zone, 25200},     {"MDT", DateToken::DayZone, 25200},
    {"PST", DateToken::Zone, 28800},     {"PDT", DateToken::DayZone, 28800},  {"YST", DateToken::Zone, 32400},
    {"YDT", DateToken::DayZone, 32400},  {"HST", DateToken::Zone, 36000},     {"HDT", DateToken::DayZone, 36000},
    {"GMT", DateToken::Zone, 0},         {"BST", DateToken::DayZone, 0},      {"EET", DateToken::Zone, 0},
    {"EEST", DateToken::DayZone, 0},     {"MET", DateToken::Zone, -3600},     {"MEST", DateToken::DayZone, -3600},
    {"METDST", DateToken::DayZone, -3600}, {"MEZ", DateToken::Zone, -3600},   {"MESZ", DateToken::DayZone, -3600},
    {"WET", DateToken::Zone, -7200},     {"WEST", DateToken::DayZone, -7200}, {"WETDST", DateToken::DayZone, -7200},
    {"IST", DateToken::Zone, -19800},    {"JST", DateToken::Zone, -32400},    {"KST", DateToken::Zone, -32400},
    {"AEST", DateToken::Zone, -36000},   {"AESST", DateToken::DayZone, -36000}, {"ACST", DateToken::Zone, -34200},
    {"ACSST", DateToken::DayZone, -34200}, {"AWST", DateToken::Zone, -28800},
};

constexpr DateWord meridians[] = {
    {"A.M.", DateToken::Meridian, 0}, {"AM", DateToken::Meridian, 0},
    {"P.M.", DateToken::Meridian, 43200}, {"PM", DateToken::Meridian, 43200},
};

// Months are kept apart from minutes because their length varies; a year is 12 of them. WEEK is 7
// × 1440 = 10080 minutes.
constexpr DateWord units[] = {
    {"YEAR", DateToken::MonthUnit, 12},       {"MONTH", DateToken::MonthUnit, 1},
    {"FORTNIGHT", DateToken::MinuteUnit, 20160}, {"WEEK", DateToken::MinuteUnit, 10080},
    {"DAY", DateToken::MinuteUnit, 1440},     {"HOUR", DateToken::MinuteUnit, 60},
    {"MINUTE", DateToken::MinuteUnit, 1},     {"MIN", DateToken::MinuteUnit, 1},
    {"SECOND", DateToken::SecUnit, 1},        {"SEC", DateToken::SecUnit, 1},
};

// EIGTH is the table's own spelling; EIGHTH is no word of it.
constexpr DateWord others[] = {
    {"TOMORROW", DateToken::MinuteUnit, 1440}, {"YESTERDAY", DateToken::MinuteUnit, -1440},
    {"TODAY", DateToken::MinuteUnit, 0},      {"NOW", DateToken::MinuteUnit, 0},
    {"THIS", DateToken::MinuteUnit, 0},       {"NEXT", DateToken::Next, 1},
    {"AGO", DateToken::Ago, 1},               {"LAST", DateToken::Number, -1},
    {"FIRST", DateToken::Number, 1},          {"ONE", DateToken::Number, 1},
    {"SECOND", DateToken::Number, 2},         {"TWO", DateToken::Number, 2},
    {"THIRD", DateToken::Number, 3},          {"THREE", DateToken::Number, 3},
    {"FOURTH", DateToken::Number, 4},         {"FOUR", DateToken::Number, 4},
    {"FIFTH", DateToken::Number, 5},          {"FIVE", DateToken::Number, 5},
    {"SIXTH", DateToken::Number, 6},          {"SIX", DateToken::Number, 6},
    {"SEVENTH", DateToken::Number, 7},        {"SEVEN", DateToken::Number, 7},
    {"EIGTH", DateToken::Number, 8},          {"EIGHT", DateToken::Number, 8},
    {"NINTH", DateToken::Number, 9},          {"NINE", DateToken::Number, 9},
    {"TENTH", DateToken::Number, 10},         {"TEN", DateToken::Number, 10},
    {"ELEVENTH", DateToken::Number, 11},      {"ELEVEN", DateToken::Number, 11},
    {"TWELFTH", DateToken::Number, 12},       {"TWELVE", DateToken::Number, 12},
};

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

template <std::size_t N>
const DateWord* find(const DateWord (&table)[N], const char* word) {
    for (const DateWord& w : table)
        if (std::strcmp(w.text, word) == 0) return &w;
    return nullptr;
}

// number is filled as well as value, so that a word of kind Number, such as THREE, reads to the
// parser just like the digit 3.
DateLexeme lexeme(const DateWord& w) {
    DateLexeme t;
    t.kind = w.kind;
    t.value = w.value;
    t.number = w.value;
    return t;
}

DateLexeme lookupUpper(char* word) {
    if (const DateWord* w = find(monthsAndDays, word)) return lexeme(*w);
    if (const DateWord* w = find(zones, word)) return lexeme(*w);
    // The local zone's own names, where it has one (TZ, or the system's zone).
    if (*tsZone()) {
        // Index 0 of tzname is the standard name and 1 the daylight one; both carry the standard
        // offset, as in the zones table. The comparison is exact, so a local name with lower-case
        // letters does not match.
        for (int daylight = 0; daylight <= 1; ++daylight)
            if (tzname[daylight] && std::strcmp(tzname[daylight], word) == 0)
                return lexeme({word, daylight ? DateToken::DayZone : DateToken::Zone, static_cast<std::int32_t>(timezone)});
    }
    if (const DateWord* w = find(meridians, word)) return lexeme(*w);
    if (const DateWord* w = find(units, word)) return lexeme(*w);
    const std::size_t n = std::strlen(word);
    // Plurals of units: HOURS is tried again as HOUR. The S goes back before the last table is
    // searched, or THIS would be looked up there as THI. The length test keeps a lone S from
    // becoming an empty word.
    if (n > 1 && word[n - 1] == 'S') {
        word[n - 1] = '\0';
        const DateWord* w = find(units, word);
        word[n - 1] = 'S';
        if (w) return lexeme(*w);
    }
    if (const DateWord* w = find(others, word)) return lexeme(*w);
    DateLexeme t;
    t.kind = DateToken::Id;
    return t;
}

}  // namespace

DateLexeme DateLexer::lookup(const char* word) {
    char upper[maxWord + 1];
    int n = 0;
    // Clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41). Only letters may be treated so: a dot
    // would turn from 0x2E into 0x0E, and A.M. would not match.
    for (; word[n] && n < maxWord; ++n) upper[n] = isAsciiLetter(word[n]) ? static_cast<char>(word[n] & ~0x20) : word[n];
    upper[n] = '\0';
    return lookupUpper(upper);
}

DateLexeme DateLexer::next() {
    while (isBlank(*at_)) ++at_;
    const char c = *at_;
    // A minus or dot starts a number only with a digit right behind it; otherwise it is a Char
    // token. This also ensures that strtod consumes something, so the cursor moves on.
    if (isAsciiDigit(c) || ((c == '-' || c == '.') && isAsciiDigit(at_[1]))) {
        char* end = nullptr;
        DateLexeme t;
        t.kind = DateToken::Number;
        t.number = std::strtod(at_, &end);
        at_ = end;
        return t;
    }
    if (isAsciiLetter(c)) {
        char word[maxWord + 1];
        int n = 0;
        while (n < maxWord && (isAsciiLetter(*at_) || *at_ == '.')) word[n++] = *at_++;
        word[n] = '\0';
        return lookup(word);
    }
    DateLexeme t;
    // The cursor stays on the terminator, so each further call gives End again.
    if (c == '\0') return t;
    ++at_;
    t.kind = DateToken::Char;
    // Without the cast a byte above 0x7F could come out negative where char is signed; 0xE9 gives
    // 233.
    t.ch = static_cast<unsigned char>(c);
    return t;
}

}  // namespace qel
