#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

class BlockTokenizer;

// Re-lays out block text: every list starts on a line of its own, indented two columns per
// nesting depth, and lines are wrapped before they reach 80 columns. Only blank space
// changes: the program reader reads the result exactly as it reads the text. The lines of
// a block under countedLinesKey (runtime/blocktoken.h) are text: they stay as they stand.
class PrettyPrinter {
public:
    explicit PrettyPrinter(bool indent = true) : indent_(indent) {}

    // The whole text laid out, ending with one line end. Throws BlockTextError, before
    // anything is answered, for text the program reader would refuse or read other than
    // written: a quoted text not closed or with an illegal escape, parentheses that do not
    // pair, lists nested deeper than maxBlockDepth.
    std::string run(std::string_view text);

    // Whether some list of the text starts a line that blank space indents: the text was
    // laid out by depth (by this printer or by hand) rather than written compact. Text
    // past a fault that run would refuse is not looked at.
    static bool isIndented(std::string_view text);

private:
    void layOut(std::string_view text);
    void openList();
    void closeList();
    void put(std::string_view token, bool isText);
    void startLine();
    void emit(std::string_view piece);
    void emitSpaces(std::size_t count);
    // A word of the text; in a block of counted lines, its lines when the word ends the first.
    void word(BlockTokenizer& tokens);

    bool indent_;
    bool measuring_ = false;  // counting the result's bytes instead of keeping them
    std::size_t size_ = 0;
    std::string out_;
    std::size_t column_ = 0;
    std::vector<int> openLines_;  // where each list not yet closed starts
    bool spacePending_ = false;
    bool seenOpen_ = false;
    bool wordOpen_ = false;  // the last token is a word that a character put after it would lengthen
    // How far the tokens have gone into a block of counted lines (countedLinesKey): its
    // opening, its key, its count (kept in lineCount_).
    enum class Counted { No, Opened, Keyed, Numbered } counted_ = Counted::No;
    long lineCount_ = 0;
};

}  // namespace qel
