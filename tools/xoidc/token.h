#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qel::xoidc {

enum class Kw : unsigned char {
#define XOIDC_KEYWORD(name) name,
#define XOIDC_SYNONYM(name, token)
#include "tools/xoidc/keywords.def"
#undef XOIDC_KEYWORD
#undef XOIDC_SYNONYM
};

enum class Tok : unsigned char {
    End,
    Ident,
    Number,
    String,
    Keyword,
    LParen,
    RParen,
    Semi,
    Star,
    Colon,
    LBracket,
    RBracket,
    Eq,
    Lt,
    Gt,
    Ne,
    Le,
    Ge,
    Slash,
    At,
    Minus,
    Plus,
};

struct Token {
    Tok kind = Tok::End;
    Kw keyword = Kw::ACTIONS;  // for Tok::Keyword
    std::string text;          // identifiers (upper case), keywords, strings (as written)
    double number = 0.0;
    int line = 0;
    int column = 0;              // of its first character in the line, from 0
    int last = 0;                // of its last character
    std::size_t lineStart = 0;   // where its line starts in the source

    bool is(Kw k) const { return kind == Tok::Keyword && keyword == k; }
    // Identifiers, strings and keywords: what the grammar takes as a NAME.
    bool isWord() const { return kind == Tok::Ident || kind == Tok::String || kind == Tok::Keyword; }
};

// The keyword whose text is `upper`, or false.
bool lookUpKeyword(std::string_view upper, Kw& out);

}  // namespace qel::xoidc
