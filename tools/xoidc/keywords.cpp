/*
 * Maps keyword spellings to tokens: keywords.def is expanded into a table, in which a synonym
 * carries another keyword's token, and lookUpKeyword searches that table by exact, case-sensitive
 * comparison.
 */
#include <algorithm>
#include <array>

#include "tools/xoidc/token.h"

namespace qel::xoidc {

namespace {

struct KeywordEntry {
    std::string_view text;
    Kw token;
};

constexpr KeywordEntry kKeywords[] = {
#define XOIDC_KEYWORD(name) {#name, Kw::name},
#define XOIDC_SYNONYM(name, token) {#name, Kw::token},
#include "tools/xoidc/keywords.def"
#undef XOIDC_KEYWORD
#undef XOIDC_SYNONYM
};

static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords),
                             [](const KeywordEntry& a, const KeywordEntry& b) { return a.text < b.text; }),
              "keywords.def must stay sorted: the reader looks words up by binary search");

}  // namespace

bool lookUpKeyword(std::string_view upper, Kw& out) {
    const auto* at = std::lower_bound(std::begin(kKeywords), std::end(kKeywords), upper,
                                      [](const KeywordEntry& e, std::string_view t) { return e.text < t; });
    // lower_bound gives the first entry not below the text, which may be a different word, hence
    // the second test. On failure out is left untouched.
    if (at == std::end(kKeywords) || at->text != upper) return false;
    out = at->token;
    return true;
}

}  // namespace qel::xoidc
