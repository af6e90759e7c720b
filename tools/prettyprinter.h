#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace qel {

// Re-lays out block text: every list starts on a line of its own, indented two columns per
// nesting depth, and lines are wrapped before they reach 80 columns. Comments are dropped;
// the content of words and strings is never changed.
class PrettyPrinter {
public:
    explicit PrettyPrinter(bool indent = true) : indent_(indent) {}

    // Writes the whole of in, laid out, to out, ending with one line end.
    void run(std::istream& in, std::ostream& out);

private:
    void openList();
    void closeList();
    void put(std::string_view token, bool isText);
    void startLine();

    bool indent_;
    std::streambuf* out_ = nullptr;
    std::size_t column_ = 0;
    long depth_ = 0;
    bool spacePending_ = false;
    bool seenOpen_ = false;
};

}  // namespace qel
