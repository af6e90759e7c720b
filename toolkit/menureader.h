#pragma once

// The token reader of the menu-definition language: a menu text, from a file or held in
// memory, read a character at a time and cut into tokens (words, quoted texts, single
// parentheses and commas, backquoted lists). The token state is shared by all readers:
// texts are read one at a time, never in parallel, and a token is valid until the next
// call.

#include <string>

namespace qel {

struct MenuReader {
    int descriptor = -1;      // open file, or -1 for a text in memory
    char* buffer = nullptr;   // the file's block buffer (owned), or the text itself
    int length = 0;           // valid bytes in buffer
    int position = 0;         // next byte to read
};

// A reader over a file opened read-only, or over a text that stays unchanged while read.
MenuReader* menuReaderOnFile(int descriptor);
MenuReader* menuReaderOnText(const char* text);
// Frees the block buffer and the reader; the file stays open.
void menuFreeReader(MenuReader* reader);

// The next byte, or -1 at end of input; a CR before a LF in a file is dropped.
int menuGetChar(MenuReader* reader);
void menuUngetChar(MenuReader* reader, int c);

// The next token, or nil at end of input.
const char* menuNextToken(MenuReader* reader);
// The last token is answered once more by the next menuNextToken.
void menuPushBackToken();
// Reads up to and including the next line feed.
void menuSkipLine(MenuReader* reader);

// The label as a menu shows it: backslash-t a tab, backslash-a and BEL the character 8
// that right-aligns the accelerator text after it, two backslashes one; at most 127
// bytes, never cutting a UTF-8 sequence. Shared buffer; nil for nil.
const char* menuLabelText(const char* label);

// A shown label's parts: the text without its '&' marks (the character after one is
// kept), and the accelerator text after the character 8 or a tab, if any.
struct MenuShownLabel {
    std::string text;
    std::string accelerator;
};
MenuShownLabel menuShownLabel(const std::string& label);

}  // namespace qel
