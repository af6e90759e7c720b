/*
 * Pulls tokens from a BlockTokenizer and writes them back with new line breaks and indentation.
 * Parentheses and texts alike go out through put, which decides on wrapping from column_, while
 * depth_ sets the indentation of each new line. run resets this state first, so one printer can
 * serve several inputs.
 */
#include "tools/prettyprinter.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "tools/blocktokenizer.h"

namespace qel {

namespace {

constexpr std::size_t kLineLimit = 80;

}  // namespace

void PrettyPrinter::run(std::istream& in, std::ostream& out) {
    out_ = out.rdbuf();
    column_ = 0;
    depth_ = 0;
    spacePending_ = false;
    seenOpen_ = false;

    BlockTokenizer tokens(*in.rdbuf());
    for (auto kind = tokens.next(); kind != BlockTokenizer::Kind::End; kind = tokens.next()) {
        switch (kind) {
        case BlockTokenizer::Kind::Open:
            openList();
            break;
        case BlockTokenizer::Kind::Close:
            closeList();
            break;
        default:
            put(tokens.text(), true);
            break;
        }
    }
    out_->sputc('\n');
}

void PrettyPrinter::openList() {
    if (seenOpen_) {
        out_->sputc('\n');
        startLine();
    } else {
        // Whatever precedes the first list is left on its line; the list counts from column 0.
        seenOpen_ = true;
        column_ = 0;
    }
    // Raised only after startLine, so a parenthesis is indented by the depth of the list around
    // it: the first nested list starts at column 2.
    ++depth_;
    spacePending_ = false;
    put("(", false);
}

void PrettyPrinter::closeList() {
    --depth_;
    spacePending_ = false;
    put(")", false);
}

void PrettyPrinter::put(std::string_view token, bool isText) {
    const std::size_t space = spacePending_ ? 1 : 0;
    // At column 70 with a blank pending, an 8-character token reaches 79 and stays, while 9
    // characters make 80 and wrap. At column 0 a token is never wrapped, however long.
    if (column_ > 0 && column_ + token.size() + space >= kLineLimit) {
        out_->sputc('\n');
        startLine();
        spacePending_ = false;
    }
    if (spacePending_) {
        out_->sputc(' ');
        ++column_;
    }
    out_->sputn(token.data(), static_cast<std::streamsize>(token.size()));
    column_ += token.size();
    // Only a text asks for a blank, and parentheses cancel it, so the result reads (a b) without
    // inner padding.
    spacePending_ = isText;
}

void PrettyPrinter::startLine() {
    static constexpr std::string_view kBlanks = "                                                                ";
    // Surplus closing parentheses can make depth_ negative; testing it first keeps the cast from
    // producing a huge width.
    const std::size_t width = indent_ && depth_ > 0 ? 2 * static_cast<std::size_t>(depth_) : 0;
    for (std::size_t left = width; left > 0;) {
        const std::size_t n = std::min(left, kBlanks.size());
        out_->sputn(kBlanks.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    column_ = width;
}

}  // namespace qel
