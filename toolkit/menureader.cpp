/*
 * Cuts menu-definition text into tokens and turns item labels into what a menu shows. Bytes come
 * one at a time from menuGetChar, and menuNextToken picks a reading function by the first
 * character of the token. The token, its nil flag and the push-back flag belong to the file, not
 * to a reader, so a pushed-back token goes to whichever reader asks next. The two label functions
 * at the end use none of this state.
 */
#include "toolkit/menureader.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "runtime/scmemory.h"

namespace qel {

namespace {

constexpr int blockSize = 1024;

std::string token;
bool tokenIsNil = true;
bool pushedBack = false;

// Quotes, commas and '#' are not listed, so inside a word they are ordinary characters: a,b is one
// word, and a comma is a token of its own only where a token starts.
bool endsWord(int c) {
    return c < 0 || c == '(' || c == ')' || c == ';' || c == ' ' || c == '`' || c == '\t' || c == '\n' || c == 0;
}

// A text in quotes copied whole, its quotes and escapes kept; parentheses inside do
// not count.
void copyQuoted(MenuReader* r, int quote) {
    token += static_cast<char>(quote);
    for (int c = menuGetChar(r); c >= 0; c = menuGetChar(r)) {
        token += static_cast<char>(c);
        if (c == '\\') {
            const int next = menuGetChar(r);
            if (next < 0) return;
            token += static_cast<char>(next);
        } else if (c == quote) {
            return;
        }
    }
}

// The backquote is already read. Before anything but '(' it is a token by itself; otherwise the
// list is copied with its outer parentheses until depth falls to 0: for (a (b) c) it goes 1, 2, 1,
// 0.
void readBackquoted(MenuReader* r) {
    const int c = menuGetChar(r);
    token = "`";
    if (c != '(') {
        menuUngetChar(r, c);
        return;
    }
    token += '(';
    for (int depth = 1, ch = menuGetChar(r); ch >= 0; ch = menuGetChar(r)) {
        if (ch == '"' || ch == '\'') {
            copyQuoted(r, ch);
            continue;
        }
        // A comment is dropped but its line feed is copied, which keeps the words on either side
        // apart.
        if (ch == '#' || ch == ';') {
            while ((ch = menuGetChar(r)) >= 0 && ch != '\n') {
            }
            if (ch < 0) return;
        }
        token += static_cast<char>(ch);
        if (ch == '(') ++depth;
        if (ch == ')' && --depth == 0) return;
    }
}

// Drops the quotes but keeps the backslashes, the form in which menuLabelText expects its escapes.
// Two quotes with nothing between give an empty token, not nil.
void readQuoted(MenuReader* r) {
    token.clear();
    for (int c = menuGetChar(r); c >= 0 && c != '"'; c = menuGetChar(r)) {
        token += static_cast<char>(c);
        if (c == '\\') {
            const int next = menuGetChar(r);
            if (next < 0) return;
            token += static_cast<char>(next);
        }
    }
}

void readWord(MenuReader* r, int first) {
    token.assign(1, static_cast<char>(first));
    int c = menuGetChar(r);
    for (; !endsWord(c); c = menuGetChar(r)) token += static_cast<char>(c);
    menuUngetChar(r, c);
}

const char* answer(bool nil) {
    // Kept so that a pushed-back end of input is answered as nil again.
    tokenIsNil = nil;
    return nil ? nullptr : token.c_str();
}

}  // namespace

MenuReader* menuReaderOnFile(int descriptor) {
    auto* r = static_cast<MenuReader*>(sc_calloc(1, sizeof(MenuReader)));
    r->descriptor = descriptor;
    return r;
}

MenuReader* menuReaderOnText(const char* text) {
    auto* r = static_cast<MenuReader*>(sc_calloc(1, sizeof(MenuReader)));
    // The allocation runs no member initializers, so -1 must be set here: a descriptor of 0 would
    // make menuGetChar read from a file and menuFreeReader free the caller's text.
    r->descriptor = -1;
    r->buffer = const_cast<char*>(text);
    r->length = text ? static_cast<int>(std::strlen(text)) : 0;
    return r;
}

void menuFreeReader(MenuReader* reader) {
    if (!reader) return;
    if (reader->descriptor >= 0) sc_free(reader->buffer);
    sc_free(reader);
}

int menuGetChar(MenuReader* r) {
    int c;
    if (r->position < r->length) {
        // Through unsigned char, so that a byte 0xFF is 255 and not the end mark -1.
        c = static_cast<unsigned char>(r->buffer[r->position++]);
    } else {
        if (r->descriptor < 0) return -1;
        if (!r->buffer) r->buffer = static_cast<char*>(sc_malloc(blockSize));
        const ssize_t n = ::read(r->descriptor, r->buffer, blockSize);
        if (n <= 0) {
            r->length = r->position = 0;
            return -1;
        }
        r->length = static_cast<int>(n);
        r->position = 1;
        c = static_cast<unsigned char>(r->buffer[0]);
    }
    if (c == '\r' && r->descriptor >= 0) {
        const int next = menuGetChar(r);
        if (next == '\n') return next;
        menuUngetChar(r, next);
    }
    return c;
}

void menuUngetChar(MenuReader* r, int c) {
    if (c < 0 || r->position == 0) return;
    --r->position;
    // A text in memory is the caller's: the byte there is already c.
    if (r->descriptor >= 0) r->buffer[r->position] = static_cast<char>(c);
}

const char* menuNextToken(MenuReader* r) {
    if (pushedBack) {
        pushedBack = false;
        return tokenIsNil ? nullptr : token.c_str();
    }
    for (;;) {
        const int c = menuGetChar(r);
        switch (c) {
        case -1: return answer(true);
        case '\n':
        case '\t':
        case ' ':
        case '\\': continue;
        case '#':
        case ';': {
            int skipped = 0;
            while ((skipped = menuGetChar(r)) >= 0 && skipped != '\n') {
            }
            if (skipped < 0) return answer(true);
            continue;
        }
        case '(':
        case ')':
        case ',': token.assign(1, static_cast<char>(c)); return answer(false);
        case '"': readQuoted(r); return answer(false);
        case '`': readBackquoted(r); return answer(false);
        default: readWord(r, c); return answer(false);
        }
    }
}

void menuPushBackToken() { pushedBack = true; }

void menuSkipLine(MenuReader* r) {
    for (int c = menuGetChar(r); c >= 0 && c != '\n'; c = menuGetChar(r)) {
    }
}

const char* menuLabelText(const char* label) {
    static char text[128];
    if (!label) return nullptr;
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n < sizeof text - 1) text[n++] = c;
    };
    for (const char* p = label; *p && n < sizeof text - 1; ++p) {
        if (*p == '\\' && (p[1] == 't' || p[1] == 'a' || p[1] == '\\')) {
            put(p[1] == 't' ? '\t' : p[1] == 'a' ? '\b' : '\\');
            ++p;
        } else {
            put(*p == '\a' ? '\b' : *p);
        }
    }
    // Cut before an incomplete UTF-8 sequence.
    std::size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end;
    // end now stands just after the last lead byte. With 125 ASCII bytes and a three-byte
    // character, only two of its bytes fit: n is 127, the lead is at 125, 2 is less than 3, and n
    // drops to 125.
    if (end > 0 && static_cast<unsigned char>(text[end - 1]) >= 0xC0) {
        const unsigned char lead = static_cast<unsigned char>(text[end - 1]);
        const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        n = n - (end - 1) >= want ? n : end - 1;
    }
    text[n] = '\0';
    return text;
}

// Only the first character 8 or tab switches to the accelerator; later ones are kept in it.
// "&Save", character 8, "Ctrl+S" gives "Save" and "Ctrl+S"; "&&" gives one '&', and a lone '&' at
// the end is dropped.
MenuShownLabel menuShownLabel(const std::string& label) {
    MenuShownLabel shown;
    std::string* into = &shown.text;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const char c = label[i];
        if (into == &shown.text && (c == '\b' || c == '\t')) {
            into = &shown.accelerator;
        } else if (c == '&' && i + 1 < label.size()) {
            *into += label[++i];
        } else if (c != '&') {
            *into += c;
        }
    }
    return shown;
}

}  // namespace qel
