#pragma once

// The token rules of block text: blanks, words, quoted texts and the characters that
// stand alone. Stream's reader and the tools that must read exactly what it reads
// (qelpp) both scan through these templates, so the rules exist once.
//
// A source is any type with
//   int take();           the next character 0..255, -1 at the end of the data
//   void putBack(int c);  un-reads the character just taken
//   void countLine();     a line feed has been consumed
// and a sink any type with push(char).

#include <string_view>

namespace qel {

// The key of the one block whose lines are text as they stand: after a first line that
// ends with their count (an older frame's description, its lines indented by a count of
// their own), blank space, quotes and parentheses in them are the text's own.
inline constexpr std::string_view countedLinesKey = "description";

// Whether one of those lines is the block's closing alone, which ends them early.
inline bool isClosingLine(std::string_view line) {
    int closings = 0;
    for (const char c : line) {
        if (c == ')')
            ++closings;
        else if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return closings == 1;
}

// Deepest nesting of blocks that block text may have. A program reader reads each level
// by a nested call, so it refuses deeper text rather than run out of stack; qelpp
// refuses it too rather than indent without end.
inline constexpr int maxBlockDepth = 1000;

// What the next token is, by its first character.
enum class BlockToken { End, Open, Close, Comma, Quoted, Word };

// Skips blanks (blank, tab, carriage return, line feed), counting line feeds, and takes
// the first character of the next token into c; answers what that character starts.
template <class Source>
BlockToken nextBlockToken(Source& in, int& c) {
    for (;;) {
        c = in.take();
        switch (c) {
        case ' ': case '\t': case '\r': break;
        case '\n': in.countLine(); break;
        case -1: return BlockToken::End;
        case '(': return BlockToken::Open;
        case ')': return BlockToken::Close;
        case ',': return BlockToken::Comma;
        case '"': return BlockToken::Quoted;
        default: return BlockToken::Word;
        }
    }
}

// Whether c (0..255) simply goes on with a word: readBlockWord handles each other one.
constexpr bool continuesBlockWord(int c) {
    switch (c) {
    case ' ': case '\t': case ',': case '\n': case '\r': case '(': case ')': return false;
    default: return true;
    }
}

// Reads the rest of a word that starts with first. A blank, a comma or the end of the
// data ends it and is consumed; a parenthesis ends it and is put back; a carriage
// return inside it is dropped. Answers the character that ended the word.
template <class Source, class Sink>
int readBlockWord(Source& in, int first, Sink& out) {
    for (int c = first;;) {
        if (c != '\r') out.push(static_cast<char>(c));
        c = in.take();
        if (c >= 0 && continuesBlockWord(c)) continue;
        if (c < 0 || c == ' ' || c == '\t' || c == ',') return c;
        if (c == '\n') {
            in.countLine();
            return c;
        }
        if (c == '(' || c == ')') {
            in.putBack(c);
            return c;
        }
    }
}

// Reads a quoted text whose opening quote has been taken, as written: both quotes and
// every backslash with the character it takes along, whatever that is, so an escaped
// quote does not end the text. Answers false when the data ends inside it.
template <class Source, class Sink>
bool readBlockQuoted(Source& in, Sink& out) {
    out.push('"');
    for (;;) {
        int c = in.take();
        if (c < 0) return false;
        out.push(static_cast<char>(c));
        if (c == '"') return true;
        if (c == '\\') {
            c = in.take();
            if (c < 0) return false;
            out.push(static_cast<char>(c));
        }
        if (c == '\n') in.countLine();
    }
}

}  // namespace qel
