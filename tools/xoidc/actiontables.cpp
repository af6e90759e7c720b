/*
 * Builds the statement and function tables from the two .def files and finds entries in them by
 * binary search. That search needs sorted tables, so the order is checked at compile time and a
 * misplaced entry stops the build.
 */
#include "tools/xoidc/actiontables.h"

#include <algorithm>
#include <iterator>

namespace qel::xoidc {

namespace {

constexpr StatementEntry kStatements[] = {
#define XOIDC_STATEMENT(word, opcode, form) {word, opcode, StatementForm::form},
#include "tools/xoidc/statements.def"
#undef XOIDC_STATEMENT
};

constexpr FunctionEntry kFunctions[] = {
#define XOIDC_FUNCTION(name, opcode, form) {name, opcode, FunctionForm::form},
#include "tools/xoidc/functions.def"
#undef XOIDC_FUNCTION
};

template <class Entry, std::size_t N>
constexpr bool sortedByText(const Entry (&table)[N], std::string_view Entry::*text) {
    for (std::size_t i = 1; i < N; ++i) {
        // The comparison is strict, so a duplicate fails as well as a word out of order.
        if (!(table[i - 1].*text < table[i].*text)) return false;
    }
    return true;
}

static_assert(sortedByText(kStatements, &StatementEntry::word), "statements.def must stay sorted");
static_assert(sortedByText(kFunctions, &FunctionEntry::name), "functions.def must stay sorted");

template <class Entry, std::size_t N>
const Entry* search(const Entry (&table)[N], std::string_view Entry::*text, std::string_view key) {
    const Entry* at = std::lower_bound(std::begin(table), std::end(table), key,
                                       [&](const Entry& e, std::string_view k) { return e.*text < k; });
    // lower_bound gives the first entry not less than the key, which may be a later word or the
    // end, so only an exact match counts.
    return at != std::end(table) && at->*text == key ? at : nullptr;
}

}  // namespace

const StatementEntry* findStatement(std::string_view word) {
    return search(kStatements, &StatementEntry::word, word);
}

const FunctionEntry* findFunction(std::string_view name) {
    return search(kFunctions, &FunctionEntry::name, name);
}

}  // namespace qel::xoidc
