#pragma once

// The in-place sort of value arrays: a quicksort that hands ranges of 16 keys or
// fewer, and ranges nested deeper than 50 levels, to a selection sort. Not stable, but
// the order of equal keys is fixed by those steps; n log n at worst.

#include <cstdint>

namespace qel {

// Descending when the low 16 bits of the flag are non-zero.
void sortReals(double* keys, int count, int descending);
void sortLongs(std::int32_t* keys, int count, int descending);
void sortShorts(std::int16_t* keys, int count, int descending);
// Pairs of doubles (complex elements) ordered by one of their two fields; whole pairs move.
void sortDoublePairs(double* pairs, int count, int field, int descending);

// Enum's name-ordinal pairs: the keys move with their companions. Descending when
// the low 8 bits of the flag are non-zero; the top call passes depth -1.
void sortOrdinalPairs(std::int32_t* ordinals, char** texts, int count, int descending, int depth);
// Only the sign of compare's answer counts (sc_strcmp or sc_stricmp).
void sortTextPairs(char** texts, std::int32_t* ordinals, int count, int descending,
                   std::int16_t (*compare)(const char*, const char*), int depth);

}  // namespace qel
