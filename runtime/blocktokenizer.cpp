#include "runtime/blocktokenizer.h"

#include <algorithm>

#include "runtime/blocktoken.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

struct TokenText {
    std::string& text;
    void push(char c) { text.push_back(c); }
};

}  // namespace

struct BlockTokenizer::Chars {
    BlockTokenizer& t;
    int take() { return t.position_ < t.text_.size() ? static_cast<unsigned char>(t.text_[t.position_++]) : -1; }
    void putBack(int c) {
        if (c >= 0) --t.position_;
    }
    void countLine() { ++t.line_; }
};

namespace {

// A number sign that starts a token comments out the rest of its line, line end included;
// program files may carry such notes, which the reader itself would take for words.
template <class Source>
void skipComment(Source& in) {
    for (int c = in.take(); c >= 0; c = in.take()) {
        if (c == '\r') return;
        if (c == '\n') {
            in.countLine();
            return;
        }
    }
}

// The marker of a block of bytes (" #H0102...", Stream's byte encodings: octal, hex,
// binary), which the reader reads as data, not as a comment: the letter of an encoding
// and nothing but that encoding's digits up to the end of the word.
bool isByteBlockMarker(std::string_view rest) {
    if (rest.empty()) return false;
    const std::string_view digits = rest[0] == 'Q'   ? "01234567"
                                    : rest[0] == 'H' ? "0123456789ABCDEF"
                                    : rest[0] == 'B' ? "01"
                                                     : "";
    if (digits.empty()) return false;
    for (const char c : rest.substr(1)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '(' || c == ')') return true;
        if (digits.find(c) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

BlockTokenizer::Kind BlockTokenizer::next() {
    Chars in{*this};
    int c = 0;
    BlockToken token = nextBlockToken(in, c);
    while (token == BlockToken::Word && c == '#' &&
           !isByteBlockMarker(std::string_view(text_).substr(position_))) {
        skipComment(in);
        token = nextBlockToken(in, c);
    }
    tokenLine_ = line_;
    indented_ = false;
    // The token's first character was taken: look back over the blank space before it.
    for (std::size_t at = token == BlockToken::End ? 0 : position_ - 1; at > 0; --at) {
        const char before = text_[at - 1];
        if (before == '\n') {
            indented_ = at + 1 < position_;
            break;
        }
        if (before != ' ' && before != '\t') break;
    }
    token_.clear();
    TokenText text{token_};
    switch (token) {
    case BlockToken::End: return Kind::End;
    case BlockToken::Open: return Kind::Open;
    case BlockToken::Close: return Kind::Close;
    case BlockToken::Comma: token_ = ","; return Kind::Comma;
    case BlockToken::Quoted:
        if (!readBlockQuoted(in, text)) throw BlockTextError("Quoted text is not closed", tokenLine_);
        checkEscapes();
        return Kind::Quoted;
    case BlockToken::Word:
        if (readBlockWord(in, c, text) == ',') token_.push_back(',');
        return Kind::Word;
    }
    return Kind::End;
}

bool BlockTokenizer::takeLines(long n, std::string_view& lines) {
    std::size_t at = position_;
    int taken = 0;
    // A word takes the line end after it.
    if (at == 0 || text_[at - 1] != '\n') {
        at = std::min(text_.find_first_not_of(" \t\r", at), text_.size());
        if (at == text_.size() || text_[at] != '\n') return false;
        ++at;
        ++taken;
    }
    const std::size_t from = at;
    for (long i = 0; i < n && at < text_.size(); ++i) {
        const std::size_t end = std::min(text_.find('\n', at), text_.size());
        if (isClosingLine(text_.substr(at, end - at))) break;
        at = std::min(end + 1, text_.size());
        taken += end < text_.size();
    }
    lines = text_.substr(from, at - from);
    position_ = at;
    line_ += taken;
    return true;
}

void BlockTokenizer::checkEscapes() {
    std::string refusal;
    escGuard([&] { sc_strunescape(token_.c_str()); },
             [&](int) {
                 refusal = errorState.errorMessageBuffer;
                 errClear();
             });
    if (!refusal.empty()) throw BlockTextError(refusal, tokenLine_);
}

}  // namespace qel
