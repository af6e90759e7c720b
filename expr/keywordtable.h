#pragma once

// Keyword tables of the lexer: the words that are always keywords, the transaction
// words and the argument words, each looked up through its own hash table.

#include <cstdint>

namespace qel {

struct KeywordRow {
    const char* text;  // upper case
    std::int16_t value;
    int token;
};

// Bucket of a text in the 397-bucket tables (keywords and function names): the ELF
// hash over the bytes taken as signed values.
unsigned keywordBucket(const char* text);
inline constexpr unsigned keywordBuckets = 397;

enum class KeywordSet { Expr, Io, Arg };

// The rows of a table, ended by a row without text.
const KeywordRow* keywordRows(KeywordSet set);

// The row of an upper-case word, nil when the table lacks it. Builds the hash table at
// the first lookup.
const KeywordRow* findKeyword(KeywordSet set, const char* upperText);

// Values of the integer-limit words.
inline constexpr std::int16_t kwMaxInt16 = 4001, kwMinInt16 = 4002, kwMaxInt32 = 4003, kwMinInt32 = 4004;

}  // namespace qel
