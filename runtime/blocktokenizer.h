#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qel {

// Block text that cannot be read as the program reader reads it, with the line where
// the fault starts.
class BlockTextError : public std::runtime_error {
public:
    BlockTextError(const std::string& problem, int line) : std::runtime_error(problem), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Splits block text into tokens by the token rules of the program reader
// (runtime/blocktoken.h), keeping everything that tells the reader where one value ends
// and the next begins: a word keeps the comma that ended it, and a comma that stands
// between values is a token of its own. Blank space is dropped, and so are comments: a
// number sign that starts a token hides the rest of its line.
class BlockTokenizer {
public:
    enum class Kind { Open, Close, Word, Quoted, Comma, End };

    explicit BlockTokenizer(std::string_view text) : text_(text) {}

    // Throws BlockTextError for a quoted text that is not closed or holds an escape
    // that the reader refuses.
    Kind next();

    // The characters of the last word, quoted text or comma as written; valid until the
    // next call of next().
    const std::string& text() const { return token_; }
    // The line on which the last token starts, counted from 1.
    int line() const { return tokenLine_; }
    // The last token is the first of a line that blank space indents: text laid out by
    // depth, as qelpp lays it out, rather than in the compact form.
    bool indented() const { return indented_; }
    // When nothing but blank space follows the last token on its line: the next n lines as
    // they stand, line ends included, up to a line of a closing alone (isClosingLine),
    // which stays to be read. Answers false, taking nothing, otherwise.
    bool takeLines(long n, std::string_view& lines);

private:
    // The text as a source of the token rules.
    struct Chars;

    void checkEscapes();

    std::string_view text_;
    std::size_t position_ = 0;
    int line_ = 1;
    int tokenLine_ = 1;
    bool indented_ = false;
    std::string token_;
};

}  // namespace qel
