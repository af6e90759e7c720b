#pragma once

// Plain functions on NUL-terminated UTF-8 texts. A nil text counts as empty
// wherever that makes sense; new texts come from sc_malloc and go back with sc_free.
// Character functions never split a UTF-8 sequence; an invalid byte is one character.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "runtime/selectionsort.h"

namespace qel {

// Comparison; orders are -1, 0 or 1.
std::size_t sc_strlen(const char* s);
std::int16_t sc_strcmp(const char* a, const char* b);
std::int16_t sc_strncmp(const char* a, const char* b, int n);
std::int16_t sc_stricmp(const char* a, const char* b);
std::int16_t sc_strnicmp(const char* a, const char* b, int n);
bool sc_strieq(const char* a, const char* b);
bool sc_strhaschar(int c, const char* set);
int sc_strfindanyof(const char* text, const char* set);
char* sc_strstr(const char* a, const char* b);
char* sc_stristr(const char* a, const char* b);

// New texts.
char* sc_strdup(const char* s);
char* sc_strdupuntil(const char* text, const char* set, const char** stop);
char* sc_strconcat2(const char* s1, const char* s2);
char* sc_strconcat3(const char* s1, const char* s2, const char* s3);
char* sc_strconcat4(const char* s1, const char* s2, const char* s3, const char* s4);
char* sc_strconcat5(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5);
char* sc_strconcat6(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5,
                    const char* s6);
char* sc_strrev(const char* s);
char* sc_realtostr(double value);
char* sc_inttostr(std::int32_t value);
char* sc_hextostr(std::int32_t value);

// Owned texts.
char* sc_strassign(char* owned, const char* s);
char* sc_strappend(char* owned, const char* s);

// In-place edits; each answers the text.
char* sc_strcpy(char* dst, const char* src);
char* sc_strncpy(char* dst, const char* src, int n);
char* sc_strncpytobuf(char* dst, const char* src, int size);
char* sc_strcat(char* dst, const char* src);
char* sc_strupper(char* s);
char* sc_strlower(char* s);
char* sc_flattenlines(char* s);
char* sc_nextline(char* s);
char* sc_strtrim(char* s, const char* set);
char* sc_strkeeprange(char* s, int first, int last);
char* sc_strkeepsub(char* s, int start, int count);

// Character positions; offsets lie within the text (0 up to its length).
int sc_charlen(const char* s, int offset);
int sc_charstart(const char* s, int offset);
int sc_prevcharpos(const char* s, int offset);
int sc_nextcharpos(const char* s, int offset);

// Backslash escaping. Both answer one shared buffer, valid until the next call of either.
const char* sc_strescapeex(const char* s, bool escapeParens, bool escapeDoubleQuotes, bool enclose,
                           bool escapeHighBytes);
const char* sc_strescape(const char* s);
const char* sc_strquote(const char* s);
const char* sc_strunescape(const char* s);
// sc_strunescape done in s itself (the text never grows); answers where the text starts
// in s: past the opening quote when enclosing quotes were stripped.
char* sc_strunescapeinplace(char* s);

// Numbers and tokens.
double sc_strtoreal(const char* text, const char** end);
char* sc_strtokquoted(char* text, const char* delimiters);

// Sorts an array of pointers in place; compare(a, b) < 0 puts a before b
// (after b when descending). Start with depth 0.
template <class T, class Compare>
void sc_sortptrs(T** items, int count, bool descending, int depth, Compare compare) {
    auto before = [&](T* a, T* b) {
        const int order = compare(a, b);
        return descending ? order > 0 : order < 0;
    };
    if (count <= 15 || ++depth > 50) {
        selectionSort(
            count, false, [&](int i, int j) { return before(items[i], items[j]); },
            [&](int i, int j) { std::swap(items[i], items[j]); });
        return;
    }
    std::swap(items[count / 2], items[count - 1]);
    T* pivot = items[count - 1];
    int split = 0;
    for (int i = 0; i < count - 1; ++i) {
        if (before(items[i], pivot)) std::swap(items[i], items[split++]);
    }
    if (split == 0) {
        std::swap(items[0], items[count - 1]);
        sc_sortptrs(items + 1, count - 1, descending, depth, compare);
    } else if (split == count - 1) {
        sc_sortptrs(items, count - 1, descending, depth, compare);
    } else {
        std::swap(items[split], items[count - 1]);
        sc_sortptrs(items, split, descending, depth, compare);
        sc_sortptrs(items + split + 1, count - split - 1, descending, depth, compare);
    }
}

}  // namespace qel
