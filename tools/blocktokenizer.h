#pragma once

#include <streambuf>
#include <string>

namespace qel {

// Splits parenthesised block text into parentheses, words and quoted strings.
// Comments ('#' to the end of the line) and blank space between tokens are dropped.
class BlockTokenizer {
public:
    enum class Kind { Open, Close, Text, End };

    explicit BlockTokenizer(std::streambuf& in) : in_(in) {}

    Kind next();

    // The characters of the last Text token; valid until the next call of next().
    const std::string& text() const { return text_; }

private:
    void skipComment();
    void readString();
    void readWord(char first);

    std::streambuf& in_;
    std::string text_;
};

}  // namespace qel
