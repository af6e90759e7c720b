#pragma once

// The lexer of formula and transaction texts: cuts one line of text into tokens for the
// parser. Which words are keywords and how numbers are typed depend on the transaction
// mode, on whether "=" assigns, and on the workspace's compatibility mode.

#include <cstddef>
#include <string>

#include "expr/exprtoken.h"

namespace qel {

class ExprLexer {
public:
    // The text followed by one line feed, which ends every statement.
    void setInput(const char* text);

    // The next token; its value is left in value().
    int lex();
    const TokenValue& value() const { return value_; }

    bool transactionMode = false;
    bool assignmentAllowed = false;

    // Where the scan stands, for error reports.
    const std::string& input() const { return input_; }
    std::size_t position = 0;
    std::size_t lineStart = 0;
    long lineNumber = 1;

    // Longest name or string literal, in bytes.
    static constexpr std::size_t maxTextBytes = 256;

private:
    int lexNumber();
    int lexName();
    void lexString();
    unsigned char at(std::size_t i) const { return i < input_.size() ? static_cast<unsigned char>(input_[i]) : 0; }

    std::string input_;
    TokenValue value_;
};

// Bytes of the UTF-8 letter that starts at p (a multi-byte character), 0 when none.
std::size_t utf8LetterLength(const char* p);

// The lexer that every parse uses (one parse at a time, on the runtime thread).
ExprLexer& exprLexer();
void parserSetInput(const char* text);
int ioLex();

// True when the whole text is one name with the lexer's current keyword settings.
bool parserIsValidName(const char* text);

}  // namespace qel
