/*
 * Turns a character stream into tokens, one per call of next(), which looks at a token's first
 * character and hands the rest to a helper. Strings and words share one buffer, text_, that the
 * next such token overwrites. Reading goes straight to the stream buffer, so nothing is read ahead
 * beyond the current token.
 */
#include "tools/blocktokenizer.h"

namespace qel {

namespace {

using Traits = std::streambuf::traits_type;

// A quote or '#' is not listed, so inside a word they are ordinary characters: ab#c is one word.
bool endsWord(int c) {
    switch (c) {
    case Traits::eof():
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '(':
    case ')':
        return true;
    default:
        return false;
    }
}

}  // namespace

BlockTokenizer::Kind BlockTokenizer::next() {
    for (;;) {
        const int c = in_.sbumpc();
        switch (c) {
        case Traits::eof():
            return Kind::End;
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            break;
        case '#':
            skipComment();
            break;
        case '(':
            return Kind::Open;
        case ')':
            return Kind::Close;
        case '"':
            readString();
            return Kind::Text;
        default:
            readWord(Traits::to_char_type(c));
            return Kind::Text;
        }
    }
}

void BlockTokenizer::skipComment() {
    for (;;) {
        const int c = in_.sbumpc();
        if (c == Traits::eof() || c == '\n' || c == '\r')
            return;
    }
}

void BlockTokenizer::readString() {
    // The quotes stay in the text, which lets a caller tell "a" from a bare a.
    text_.assign(1, '"');
    for (;;) {
        int c = in_.sbumpc();
        if (c == Traits::eof())
            return;
        text_.push_back(Traits::to_char_type(c));
        if (c == '"')
            return;
        if (c == '\\') {
            // The escaped character is copied whatever it is, so \" does not end the string.
            c = in_.sbumpc();
            if (c == Traits::eof())
                return;
            text_.push_back(Traits::to_char_type(c));
        }
    }
}

void BlockTokenizer::readWord(char first) {
    text_.assign(1, first);
    // Peeks before consuming, so the ending character stays for next(): foo) gives the text foo,
    // then Close.
    for (int c = in_.sgetc(); !endsWord(c); c = in_.snextc())
        text_.push_back(Traits::to_char_type(c));
}

}  // namespace qel
