// The writer of block text: keys, words, quoted texts, numbers and byte runs, laid out
// indented (a tab for every four levels) or compact (lines filled to a width).

#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/shortcopy.h"
#include "runtime/stream.h"

namespace qel {

namespace {

constexpr int lineWidth = 80;

// A word, or a text written between quotes.
struct Token {
    const char* text;
    std::size_t n;
    bool enclose;
    std::size_t width() const { return n + (enclose ? 2 : 0); }
};

// Most texts need no escape: they are quoted as they stand, without the escaping copy.
// The terminator stops the scan too.
Token quoted(const char* text) {
    static constexpr auto stops = [] {
        struct Table {
            bool at[256] = {};
        } t;
        for (int c = 0; c < 256; ++c) t.at[c] = c < ' ' || c > '~' || c == '"' || c == '\'' || c == '\\';
        return t;
    }();
    if (!text) return {"", 0, true};
    std::size_t n = 0;
    while (!stops.at[static_cast<unsigned char>(text[n])]) ++n;
    if (!text[n]) return {text, n, true};
    const char* escaped = sc_strescapeex(text, false, true, true, true);
    return {escaped, std::strlen(escaped), false};
}

// A word as written: on a compact line its leading blank goes, the separator being the
// layout's.
Token word(const char* text, bool compact) {
    if (!text) return {"", 0, false};
    if (compact && *text == ' ') ++text;
    return {text, std::strlen(text), false};
}

// Room for a long call's characters made apart: one block that only grows.
char* scratch(std::size_t n) {
    static char* block = nullptr;
    static std::size_t size = 0;
    if (n > size) {
        block = static_cast<char*>(sc_realloc(block, n));
        size = n;
    }
    return block;
}

std::size_t indentWidth(std::int16_t level) { return level > 0 ? static_cast<std::size_t>(level / 4 + level % 4) : 0; }

}  // namespace

// The characters of one writing call, made at p: in the buffer itself when it has room
// for the most the call can write, else in a block handed to write. The layout (column,
// pending blank, line number) moves on as the characters are made, in copies of the
// stream's: a character stored could, as far as the compiler knows, change its fields.
struct Stream::Out {
    Out(const Stream& s, char* at)
        : p(at), compact(s.compactFormat_), spacePending(s.spacePending_), column(s.column_), line(s.lineNumber_) {}
    void storeLayout(Stream& s) const {
        s.spacePending_ = spacePending;
        s.column_ = column;
        s.lineNumber_ = line;
    }

    char* p;
    const bool compact;
    bool spacePending;
    std::int32_t column;
    std::int32_t line;

    [[gnu::always_inline]] void indent(std::int16_t level) {
        if (compact || level <= 0) return;
        static constexpr char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        for (int n = level / 4; n > 0; n -= 16) {
            const int run = n < 16 ? n : 16;
            copyShort(p, tabs, static_cast<std::size_t>(run));
            p += run;
        }
        copyShort(p, "   ", static_cast<std::size_t>(level % 4));
        p += level % 4;
    }
    void lineBreak() {
        *p++ = '\n';
        ++line;
        column = 0;
        spacePending = false;
    }
    // A compact block opens on a line of its own, except at the very start.
    [[gnu::always_inline]] void open() {
        if (compact) {
            if (column != 0 || line != 1) {
                *p++ = '\n';
                ++line;
                column = 0;
            }
            spacePending = false;
            ++column;
        }
        *p++ = '(';
    }
    [[gnu::always_inline]] void close() {
        if (compact) {
            if (column + 1 > lineWidth) lineBreak();
            spacePending = false;
            ++column;
        }
        *p++ = ')';
    }
    [[gnu::always_inline]] void newLine() {
        if (compact) return;
        *p++ = '\n';
        ++line;
    }
    [[gnu::always_inline]] void separator() {
        if (!compact) *p++ = ' ';
    }
    // On a compact line, after a blank when one is pending, and on the next line when
    // it would pass the width.
    [[gnu::always_inline]] void token(const Token& t) {
        if (compact) {
            const auto width = static_cast<std::int64_t>(t.width());
            if ((spacePending ? 1 : 0) + column + width > lineWidth) lineBreak();
            if (spacePending) {
                *p++ = ' ';
                ++column;
            }
            spacePending = true;
            column += static_cast<std::int32_t>(width);
        }
        if (t.enclose) *p++ = '"';
        copyShort(p, t.text, t.n);
        p += t.n;
        if (t.enclose) *p++ = '"';
    }

    // Bounds of what the pieces above can write.
    static constexpr std::size_t openOrClose = 2;
    static constexpr std::size_t lineEnd = 1;
    static std::size_t tokenAtMost(const Token& t) { return t.width() + 2; }

    // A block of a key and one value on a line of its own.
    static Stream* keyed(Stream& s, std::int16_t level, const Token& key, const Token& value) {
        const std::size_t bound =
            indentWidth(level) + 2 * openOrClose + tokenAtMost(key) + 1 + tokenAtMost(value) + lineEnd;
        return emit(s, bound, [&](Out& o) {
            o.indent(level);
            o.open();
            o.token(key);
            o.separator();
            o.token(value);
            o.close();
            o.newLine();
        });
    }

    template <class Make>
    [[gnu::always_inline]] static Stream* emit(Stream& s, std::size_t bound, Make make) {
        const bool inPlace = s.writesInBuffer_ && static_cast<std::int64_t>(s.position_) +
                                                          static_cast<std::int64_t>(bound) + 5 <
                                                      static_cast<std::int64_t>(s.capacity_);
        // Else made apart and handed to write: the buffer is full or the stream writes elsewhere.
        char local[256];
        char* start = inPlace ? s.buffer_ + s.position_ : bound <= sizeof local ? local : scratch(bound);
        Out out(s, start);
        make(out);
        out.storeLayout(s);
        if (!inPlace) return s.write(start, static_cast<int>(out.p - start));
        s.position_ = static_cast<std::int32_t>(out.p - s.buffer_);
        // Writing after a seek back overwrites: the text keeps its end unless passed.
        if (s.position_ > s.limit_) {
            s.limit_ = s.position_;
            s.buffer_[s.limit_] = '\0';
        }
        return &s;
    }
};

Stream* Stream::putChars(const char* text) { return write(text, static_cast<int>(sc_strlen(text))); }

Stream* Stream::putToken(const char* text) {
    const Token t = word(text, compactFormat_);
    return Out::emit(*this, Out::tokenAtMost(t), [&](Out& o) { o.token(t); });
}

Stream* Stream::putOpenParen() {
    return Out::emit(*this, Out::openOrClose, [](Out& o) { o.open(); });
}

Stream* Stream::putCloseParen() {
    return Out::emit(*this, Out::openOrClose, [](Out& o) { o.close(); });
}

Stream* Stream::newLine() {
    if (compactFormat_) return this;
    return Out::emit(*this, Out::lineEnd, [](Out& o) { o.newLine(); });
}

Stream* Stream::newLineReally() {
    return Out::emit(*this, Out::lineEnd, [](Out& o) { o.lineBreak(); });
}

Stream* Stream::indent(std::int16_t level) {
    if (compactFormat_) return this;
    return Out::emit(*this, indentWidth(level), [&](Out& o) { o.indent(level); });
}

Stream* Stream::separator() {
    if (compactFormat_) return this;
    return Out::emit(*this, 1, [](Out& o) { o.separator(); });
}

Stream* Stream::openBlock() { return putOpenParen(); }

Stream* Stream::openBlockAt(std::int16_t level) {
    return Out::emit(*this, indentWidth(level) + Out::openOrClose, [&](Out& o) {
        o.indent(level);
        o.open();
    });
}

Stream* Stream::closeBlockAt(std::int16_t level) {
    return Out::emit(*this, indentWidth(level) + Out::openOrClose + Out::lineEnd, [&](Out& o) {
        o.indent(level);
        o.close();
        o.newLine();
    });
}

Stream* Stream::closeBlock() {
    return Out::emit(*this, Out::openOrClose + Out::lineEnd, [](Out& o) {
        o.close();
        o.newLine();
    });
}

Stream* Stream::atWriteLine(std::int16_t level, const char* text) {
    const Token t = word(text, compactFormat_);
    return Out::emit(*this, indentWidth(level) + Out::tokenAtMost(t) + Out::lineEnd, [&](Out& o) {
        o.indent(level);
        o.token(t);
        o.newLine();
    });
}

Stream* Stream::atPutNameValue(std::int16_t level, const char* name, const char* value) {
    return Out::keyed(*this, level, word(name, compactFormat_), word(value, compactFormat_));
}

Stream* Stream::atPutNameStr(std::int16_t level, const char* name, const char* text) {
    return Out::keyed(*this, level, word(name, compactFormat_), quoted(text));
}

Stream* Stream::atPutName(std::int16_t level, const char* name) {
    const Token key = word(name, compactFormat_);
    return Out::emit(*this, indentWidth(level) + Out::openOrClose + Out::tokenAtMost(key), [&](Out& o) {
        o.indent(level);
        o.open();
        o.token(key);
    });
}

Stream* Stream::atPutStr(std::int16_t level, const char* text) {
    const Token q = quoted(text);
    return Out::emit(*this, indentWidth(level) + Out::tokenAtMost(q), [&](Out& o) {
        o.indent(level);
        o.token(q);
    });
}

Stream* Stream::atPutValue(std::int16_t level, const char* text) {
    const Token t = word(text, compactFormat_);
    return Out::emit(*this, indentWidth(level) + Out::tokenAtMost(t), [&](Out& o) {
        o.indent(level);
        o.token(t);
    });
}

Stream* Stream::atPutChar(std::int16_t level, char c) { return indent(level)->putChar(c); }

Stream* Stream::atPut(std::int16_t level, const Object* obj) { return indent(level)->putToken(obj ? obj->str() : nullptr); }

Stream* Stream::put(const Object* obj) { return separator()->putToken(obj ? obj->str() : nullptr); }

Stream* Stream::putValue(const char* text) {
    const Token t = word(text, compactFormat_);
    return Out::emit(*this, 1 + Out::tokenAtMost(t), [&](Out& o) {
        o.separator();
        o.token(t);
    });
}

Stream* Stream::putStr(const char* text) {
    const Token q = quoted(text);
    return Out::emit(*this, 1 + Out::tokenAtMost(q), [&](Out& o) {
        o.separator();
        o.token(q);
    });
}

Stream* Stream::putChar(char c) {
    const char text[2] = {c, '\0'};
    return putToken(text);
}

Stream* Stream::putBool(bool value) { return putToken(value ? " 1" : " 0"); }

namespace {

[[gnu::format(printf, 1, 2)]] const char* format(const char* pattern, ...) {
    static char text[80];
    va_list values;
    va_start(values, pattern);
    std::vsnprintf(text, sizeof text, pattern, values);
    va_end(values);
    return text;
}

}  // namespace

// Numbers are most of what large programs write: formatted without the printf machinery.
Stream* Stream::putInt(std::int32_t value) {
    char digits[32];
    const Token t{digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits),
                  false};
    return Out::emit(*this, 1 + Out::tokenAtMost(t), [&](Out& o) {
        o.separator();
        o.token(t);
    });
}

Stream* Stream::putShort(std::int16_t value) { return putInt(value); }

Stream* Stream::putLong(std::int32_t value) { return putInt(value); }

Stream* Stream::putOctal(std::int32_t value) { return putToken(format(" %#o", static_cast<unsigned>(value))); }

Stream* Stream::putHex(std::int32_t value) { return putToken(format(" %#x", static_cast<unsigned>(value))); }

Stream* Stream::putReal(double value) { return putToken(format(" %.16G", value)); }

Stream* Stream::putComplex(double re, double im) { return putToken(format(" (%.16G,%.16G)", re, im)); }

Stream* Stream::putBlock(const char* text) {
    if (!compactFormat_) return putChars(text);
    if (!text || !*text) return this;
    if (*text == '(') {
        openBlock();
        ++text;
    }
    if (*text != '\n') {
        write("\n", 1);
        ++lineNumber_;
        column_ = 0;
    }
    putChars(text);
    column_ = 10;
    return this;
}

Stream* Stream::putBytesCountEncoding(const void* bytes, int count, int encoding) {
    struct Encoding {
        char letter;
        int digits;
        int perLine;
        int headerBreak;
    };
    Encoding e{};
    switch (encoding) {
    case 12: e = {'Q', 3, 25, 20}; break;
    case 13: e = {'H', 2, 40, 32}; break;
    case 14: e = {'B', 8, 10, 8}; break;
    default: raiseNamed(this, NamedError::unknownEncoding, encoding);
    }
    const char header[] = {' ', '#', e.letter, count > e.headerBreak ? '\n' : '\0', '\0'};
    if (encoding == 14)
        putToken(header);
    else
        putChars(header);
    static const char hexDigits[] = "0123456789ABCDEF";
    const auto* in = static_cast<const unsigned char*>(bytes);
    char line[82];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned b = in[i];
        if (e.digits == 3) {
            line[n++] = static_cast<char>('0' + (b >> 6));
            line[n++] = static_cast<char>('0' + ((b >> 3) & 7));
            line[n++] = static_cast<char>('0' + (b & 7));
        } else if (e.digits == 2) {
            line[n++] = hexDigits[b >> 4];
            line[n++] = hexDigits[b & 15];
        } else {
            for (int bit = 7; bit >= 0; --bit) line[n++] = static_cast<char>('0' + ((b >> bit) & 1));
        }
        if ((i + 1) % e.perLine == 0 || i + 1 == count) {
            line[n++] = '\n';
            write(line, n);
            n = 0;
        }
    }
    return this;
}

}  // namespace qel
