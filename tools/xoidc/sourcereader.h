#pragma once

#include <string>
#include <string_view>

#include "tools/xoidc/diagnostics.h"
#include "tools/xoidc/token.h"

namespace qel::xoidc {

// Reads driver source line by line and cuts it into tokens. A file whose first character
// is a digit is numbered: each line's text up to its first '!' is skipped.
class SourceReader {
public:
    static constexpr int kMaxLine = 256;
    static constexpr int kMaxWord = 25;

    SourceReader(std::string_view text, Diagnostics& diagnostics);

    Token next();
    // Until the next token is read, the line display shows `t` rather than the last token
    // read: a parser that looked ahead reports at the token it stands on.
    void pointAt(const Token& t) { shown_ = t.line > 0 ? &t : nullptr; }

    // For the line display: whether a line is being read, its number and text, and the
    // span from the current token's start to the last character read.
    bool showsLine() const { return shown_ != nullptr || (lineNumber_ > 0 && !ended_); }
    int lineNumber() const { return shown_ != nullptr ? shown_->line : lineNumber_; }
    std::string lineText() const;
    int tokenStart() const { return shown_ != nullptr ? shown_->column : tokenStart_; }
    int lastRead() const { return shown_ != nullptr ? shown_->last : pos_ - 1; }

private:
    int get();  // the next character, '\n' at each line end, -1 at the end of the input
    void unget() { --pos_; }
    bool readLine();
    Token scan();
    Token number(int first);
    Token word(int first);
    Token string(int quote);

    std::string_view text_;
    Diagnostics& diagnostics_;
    std::size_t next_ = 0;  // start of the next line in text_
    std::size_t lineStart_ = 0;
    const Token* shown_ = nullptr;
    std::string line_;      // with its '\n'
    int pos_ = 0;
    int tokenStart_ = 0;
    int lineNumber_ = 0;
    bool numbered_ = false;
    bool ended_ = false;
};

}  // namespace qel::xoidc
