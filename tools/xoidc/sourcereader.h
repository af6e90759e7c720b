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

    // For the line display: whether a line is being read, its number and text, and the
    // span from the current token's start to the last character read.
    bool showsLine() const { return lineNumber_ > 0 && !ended_; }
    int lineNumber() const { return lineNumber_; }
    const std::string& lineText() const { return line_; }
    int tokenStart() const { return tokenStart_; }
    int lastRead() const { return pos_ - 1; }

private:
    int get();  // the next character, '\n' at each line end, -1 at the end of the input
    void unget() { --pos_; }
    bool readLine();
    Token number(int first);
    Token word(int first);
    Token string(int quote);

    std::string_view text_;
    Diagnostics& diagnostics_;
    std::size_t next_ = 0;  // start of the next line in text_
    std::string line_;      // with its '\n'
    int pos_ = 0;
    int tokenStart_ = 0;
    int lineNumber_ = 0;
    bool numbered_ = false;
    bool ended_ = false;
};

}  // namespace qel::xoidc
