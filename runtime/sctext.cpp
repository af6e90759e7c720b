/*
 * Works on zero-terminated texts: comparing, copying, joining, trimming, escaping, and reading and
 * printing numbers. New texts come from sc_malloc, so running out of memory raises, and the caller
 * frees them with sc_free. Offsets and lengths are in bytes, but functions that cut or reverse a
 * text use sc_charlen and sc_charstart to keep UTF-8 characters whole. The escape functions and
 * sc_strtokquoted keep static state between calls, so an escaped text must be copied if it is to
 * outlast the next such call, and calls from several threads must not overlap.
 */
#include "runtime/sctext.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "runtime/asciichar.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/textlength.h"

namespace qel {

namespace {

// Plain char may be signed; the cast makes bytes above 127 order after ASCII and lets them be
// tested against UTF-8 ranges.
unsigned char byteAt(const char* s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Bytes of multi-byte UTF-8 characters are outside a to z, so they pass through unchanged and the
// text stays valid.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::int16_t signOf(int difference) { return static_cast<std::int16_t>((difference > 0) - (difference < 0)); }

// Orders two present texts byte by byte over at most limit bytes.
std::int16_t compareBytes(const char* a, const char* b, std::size_t limit, bool ignoreCase) {
    for (std::size_t i = 0; i < limit; ++i) {
        unsigned char ca = byteAt(a, i);
        unsigned char cb = byteAt(b, i);
        if (ignoreCase) {
            ca = static_cast<unsigned char>(lowerAscii(static_cast<char>(ca)));
            cb = static_cast<unsigned char>(lowerAscii(static_cast<char>(cb)));
        }
        // Testing one byte for zero is enough, since both are equal by then. A text that ends
        // first is the smaller one.
        if (ca != cb || ca == 0) return signOf(ca - cb);
    }
    return 0;
}

std::int16_t compareTexts(const char* a, const char* b, bool ignoreCase) {
    // The largest size_t serves as no limit, leaving the terminator to end the walk.
    return compareBytes(a ? a : "", b ? b : "", static_cast<std::size_t>(-1), ignoreCase);
}

std::int16_t compareTextsN(const char* a, const char* b, int n, bool ignoreCase) {
    // The count is narrowed to 16 bits: 40000 becomes -25536 and then takes the negative path
    // below.
    const std::int16_t limit = static_cast<std::int16_t>(n);
    if (a && b) {
        // A negative count converts to a huge unsigned one, as the C library would take it.
        return compareBytes(a, b, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(limit)), ignoreCase);
    }
    if (!a && !b) return 0;
    // One text is null here. With a positive count, null equals an empty text and comes before any
    // other; with a count of 0 or less, the present text is the greater even when it is empty.
    if (a) return limit <= 0 || *a ? 1 : 0;
    return limit <= 0 || *b ? -1 : 0;
}

// The byte added for the terminator also keeps the request above 0, so sc_malloc does not answer
// null for an empty text.
char* textOfLength(std::size_t length) { return static_cast<char*>(sc_malloc(length + 1)); }

char* concat(std::initializer_list<const char*> parts) {
    std::size_t total = 0;
    for (const char* p : parts) total += sc_strlen(p);
    // Joining nothing but null and empty texts answers null, not "", so callers of the
    // sc_strconcat functions must allow for it.
    if (total == 0) return nullptr;
    char* result = textOfLength(total);
    char* out = result;
    for (const char* p : parts) {
        const std::size_t n = sc_strlen(p);
        // Null parts have length 0, and skipping them keeps a null pointer away from memcpy.
        if (n) std::memcpy(out, p, n);
        out += n;
    }
    *out = '\0';
    return result;
}

[[gnu::format(printf, 1, 2)]] char* formattedText(const char* format, ...) {
    // The length from vsnprintf is used unchecked below, so a result must fit in 39 characters.
    // The longest now is a real such as -1.2345678901234567E-308, which has 24.
    char buffer[40];
    va_list values;
    va_start(values, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, values);
    va_end(values);
    char* result = textOfLength(static_cast<std::size_t>(n));
    std::memcpy(result, buffer, static_cast<std::size_t>(n) + 1);
    return result;
}

// strchr also finds the terminator of the set, so a zero byte is ruled out first; otherwise loops
// over a set would run past the end of a text.
bool inSet(unsigned char c, const char* set) { return c != 0 && set && std::strchr(set, c); }

// Moves the bytes [from, to) of s to its start and ends it there.
char* keepBytes(char* s, int from, int to) {
    const int n = to > from ? to - from : 0;
    // The ranges can overlap, hence memmove. The block keeps its size; just the text in it gets
    // shorter.
    if (n && from) std::memmove(s, s + from, static_cast<std::size_t>(n));
    s[n] = '\0';
    return s;
}

}  // namespace

std::size_t sc_strlen(const char* s) { return s ? std::strlen(s) : 0; }

// The library's compare orders bytes as unsigned too, and is quicker on names. One text
// (a class's own name, as most values bear) needs no walk.
std::int16_t sc_strcmp(const char* a, const char* b) {
    if (a == b) return 0;
    return signOf(std::strcmp(a ? a : "", b ? b : ""));
}

std::int16_t sc_strncmp(const char* a, const char* b, int n) { return compareTextsN(a, b, n, false); }

std::int16_t sc_stricmp(const char* a, const char* b) { return compareTexts(a, b, true); }

std::int16_t sc_strnicmp(const char* a, const char* b, int n) { return compareTextsN(a, b, n, true); }

// Symbol tables compare names with this on every look-up: a plain loop, no ordering.
bool sc_strieq(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    // Mostly the bytes agree as they are: case is folded only where they differ.
    for (;; ++a, ++b) {
        const char ca = *a;
        const char cb = *b;
        if (ca == cb) {
            if (ca == 0) return true;
        } else if (lowerAscii(ca) != lowerAscii(cb)) {
            return false;
        }
    }
}

bool sc_strhaschar(int c, const char* set) { return inSet(static_cast<unsigned char>(c), set); }

// Answers the byte offset of the first single-byte character in the set, or -1. Multi-byte
// characters are stepped over whole, so none of their bytes can match.
int sc_strfindanyof(const char* text, const char* set) {
    if (!text) return -1;
    for (int i = 0; text[i]; i += sc_charlen(text, i)) {
        if (sc_charlen(text, i) == 1 && inSet(byteAt(text, i), set)) return i;
    }
    return -1;
}

char* sc_strstr(const char* a, const char* b) {
    if (!a || !b) return nullptr;
    return const_cast<char*>(std::strstr(a, b));
}

char* sc_stristr(const char* a, const char* b) {
    if (!a || !b) return nullptr;
    const std::size_t n = std::strlen(b);
    for (const char* p = a;; ++p) {
        // At most n bytes of b are compared, and a match cannot run past the end of a, because its
        // terminator differs from a letter of b. An empty b matches at once.
        if (compareBytes(p, b, n, true) == 0) return const_cast<char*>(p);
        if (!*p) return nullptr;
    }
}

char* sc_strdup(const char* s) {
    if (!s) return nullptr;
    const std::size_t n = std::strlen(s);
    // An empty text gives a one-byte block holding "", unlike the joining functions, which answer
    // null.
    char* copy = textOfLength(n);
    std::memcpy(copy, s, n + 1);
    return copy;
}

// Copies the part of text before the first character in the set and points stop at that character
// or at the terminator. "ab,c" with "," gives "ab" and stop at ",c". When the part is empty the
// answer is null but stop is set, which tells it from a null text.
char* sc_strdupuntil(const char* text, const char* set, const char** stop) {
    if (stop) *stop = nullptr;
    if (!text) return nullptr;
    const std::size_t n = set ? std::strcspn(text, set) : std::strlen(text);
    if (stop) *stop = text + n;
    if (n == 0) return nullptr;
    char* copy = textOfLength(n);
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

char* sc_strconcat2(const char* s1, const char* s2) { return concat({s1, s2}); }

char* sc_strconcat3(const char* s1, const char* s2, const char* s3) { return concat({s1, s2, s3}); }

char* sc_strconcat4(const char* s1, const char* s2, const char* s3, const char* s4) {
    return concat({s1, s2, s3, s4});
}

char* sc_strconcat5(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5) {
    return concat({s1, s2, s3, s4, s5});
}

char* sc_strconcat6(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5,
                    const char* s6) {
    return concat({s1, s2, s3, s4, s5, s6});
}

char* sc_strrev(const char* s) {
    if (!s) return nullptr;
    const int n = textLength(s);
    char* result = textOfLength(static_cast<std::size_t>(n));
    for (int i = 0; i < n;) {
        const int len = sc_charlen(s, i);
        // Whole characters are copied, filling the result from its end. In "aé" the "a" goes to
        // byte 2 and the two bytes of "é" go to bytes 0 and 1 in their own order.
        std::memcpy(result + n - i - len, s + i, static_cast<std::size_t>(len));
        i += len;
    }
    result[n] = '\0';
    return result;
}

// 17 significant digits are enough to read the same double back, at the price of 0.1 printing as
// 0.10000000000000001.
char* sc_realtostr(double value) { return formattedText("%1.17G", value); }

char* sc_inttostr(std::int32_t value) { return formattedText("%ld", static_cast<long>(value)); }

char* sc_hextostr(std::int32_t value) {
    // Going through 32 unsigned bits keeps the sign from spreading into a wider long: -1 prints as
    // 0xffffffff.
    return formattedText("0x%lx", static_cast<unsigned long>(static_cast<std::uint32_t>(value)));
}

// Replaces an owned text and answers its block, which may have moved, so the caller must store the
// answer over the old pointer. A null s frees the text and answers null.
char* sc_strassign(char* owned, const char* s) {
    if (owned == s) return owned;
    if (!s) return static_cast<char*>(sc_free(owned));
    const std::size_t n = std::strlen(s);
    const std::size_t have = owned ? std::strlen(owned) : 0;
    // With owned "abcdef" and s at its "c", "cdef" is moved to the front and the block then
    // shrinks to 5 bytes. Reallocating first could cut off or move the text that s points at.
    if (owned && s > owned && s <= owned + have) {
        // The new text is a tail of the owned one: move it down before the block may move.
        std::memmove(owned, s, n + 1);
        return static_cast<char*>(sc_realloc(owned, n + 1));
    }
    // A text as long as the old one, as a reading in a loop mostly is, fits its block.
    if (owned && have == n) {
        std::memcpy(owned, s, n + 1);
        return owned;
    }
    // s lies outside the owned block by now, so it stays valid while the block moves.
    char* result = static_cast<char*>(sc_realloc(owned, n + 1));
    std::memcpy(result, s, n + 1);
    return result;
}

char* sc_strappend(char* owned, const char* s) {
    if (!s) return owned;
    if (!owned) return sc_strdup(s);
    const std::size_t have = std::strlen(owned);
    const std::size_t add = std::strlen(s);
    const bool inside = s >= owned && s <= owned + have;
    // s may point into the owned text, which can move when it grows, so its place is remembered as
    // an offset. Appending "ab" to itself copies 2 bytes from offset 0 to offset 2 and gives
    // "abab".
    const std::size_t offset = inside ? static_cast<std::size_t>(s - owned) : 0;
    char* result = static_cast<char*>(sc_realloc(owned, have + add + 1));
    std::memmove(result + have, inside ? result + offset : s, add);
    // Written separately because a source inside the text has had its terminator overwritten by
    // the copy.
    result[have + add] = '\0';
    return result;
}

char* sc_strcpy(char* dst, const char* src) {
    if (!dst) errNamed(NamedError::strcpyIntoNull);
    if (!src) {
        *dst = '\0';
        return dst;
    }
    // memmove allows src to be a part of dst, as when the front of a text is dropped.
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

char* sc_strncpy(char* dst, const char* src, int n) {
    if (!dst) errNamed(NamedError::strncpyIntoNull);
    if (n <= 0) return dst;
    // As with the C function, a shorter text is padded with zeros up to n, and one of n or more
    // bytes leaves dst without a terminator.
    return std::strncpy(dst, src ? src : "", static_cast<std::size_t>(n));
}

char* sc_strncpytobuf(char* dst, const char* src, int size) {
    if (!dst) errNamed(NamedError::strncpytobufIntoNull);
    if (size <= 0) return dst;
    if (!src) src = "";
    int n = 0;
    // Stop before a character that would not fit whole.
    while (src[n]) {
        const int len = sc_charlen(src, n);
        // One byte is kept for the terminator. With size 3, "aé" needs 3 bytes and only 2 are
        // free, so the result is "a" rather than half a character.
        if (n + len > size - 1) break;
        n += len;
    }
    std::memmove(dst, src, static_cast<std::size_t>(n));
    dst[n] = '\0';
    return dst;
}

char* sc_strcat(char* dst, const char* src) {
    // dst must already be terminated and have room for both texts; no size is checked here.
    if (dst && src) std::strcat(dst, src);
    return dst;
}

char* sc_strupper(char* s) {
    for (char* p = s; p && *p; ++p) *p = upperAscii(*p);
    return s;
}

char* sc_strlower(char* s) {
    for (char* p = s; p && *p; ++p) *p = lowerAscii(*p);
    return s;
}

char* sc_flattenlines(char* s) {
    for (char* p = s; p && *p; ++p) {
        if (*p == '\r' || *p == '\n') *p = ' ';
    }
    return s;
}

char* sc_nextline(char* s) {
    if (!s) return nullptr;
    // Ends the line at s in place and answers the start of the next. On the last line that is the
    // terminator, so an empty answer marks the end.
    char* p = s + std::strcspn(s, "\r\n");
    if (!*p) return p;
    const char first = *p;
    *p++ = '\0';
    // Two different end characters, as in "\r\n", count as one line end; two equal ones are two,
    // so "a\n\nb" has an empty line in the middle.
    if ((*p == '\r' || *p == '\n') && *p != first) ++p;
    return p;
}

char* sc_strtrim(char* s, const char* set) {
    if (!s) return nullptr;
    int from = 0;
    while (s[from] && sc_charlen(s, from) == 1 && inSet(byteAt(s, from), set)) ++from;
    int to = from;
    // Scans forward because character borders are found from the front. to ends up behind the last
    // character outside the set: in "  a b " trimmed of blanks, from is 2 and to is 5, which
    // leaves "a b".
    for (int i = from; s[i];) {
        const int len = sc_charlen(s, i);
        if (len > 1 || !inSet(byteAt(s, i), set)) to = i + len;
        i += len;
    }
    return keepBytes(s, from, to);
}

// Keeps the bytes first to last, both included, widened to whole characters. In "aéb", asking for
// byte 2 alone moves back to byte 1 and keeps all of "é". Ends outside the text are clamped, and a
// range wholly outside leaves it empty.
char* sc_strkeeprange(char* s, int first, int last) {
    if (!s) return nullptr;
    const int n = textLength(s);
    if (first >= n || last < 0) return keepBytes(s, 0, 0);
    if (last >= n) last = n - 1;
    const int from = sc_charstart(s, first);
    const int lastStart = sc_charstart(s, last);
    return keepBytes(s, from, lastStart + sc_charlen(s, lastStart));
}

char* sc_strkeepsub(char* s, int start, int count) {
    if (!s) return nullptr;
    const int n = textLength(s);
    if (start >= n || count <= 0) return keepBytes(s, 0, 0);
    const int from = sc_charstart(s, start);
    // Added as long so that a very large count does not overflow int.
    const long end = static_cast<long>(from) + count;
    // The end moves back to a character start, so a character cut by the count is dropped: 2 bytes
    // from the start of "aéb" leave "a". The start moves back too, which keeps its character
    // whole.
    return keepBytes(s, from, sc_charstart(s, end >= n ? n : static_cast<int>(end)));
}

int sc_charlen(const char* s, int offset) {
    if (!s) return 0;
    const unsigned char lead = byteAt(s, static_cast<std::size_t>(offset));
    int len;
    if (lead == 0) return 0;
    // C0, C1 and bytes from F5 up do not begin a valid UTF-8 sequence, so like stray continuation
    // bytes they count as one-byte characters, and loops still advance.
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
    } else {
        return 1;
    }
    for (int i = 1; i < len; ++i) {
        // A terminator fails this test as well, so a sequence cut off by the end of the text
        // counts as 1 and nothing behind the end is read.
        if ((byteAt(s, static_cast<std::size_t>(offset + i)) & 0xC0) != 0x80) return 1;
    }
    return len;
}

int sc_charstart(const char* s, int offset) {
    if (!s || offset <= 0) return 0;
    // The nearest byte before that is no continuation byte starts a character; it
    // holds the offset when its sequence reaches that far.
    for (int p = offset; p >= 0 && p > offset - 4; --p) {
        if ((byteAt(s, static_cast<std::size_t>(p)) & 0xC0) != 0x80) {
            // For "é" and offset 1, the lead at 0 reaches past the offset, so the answer is 0.
            // After an "a", a stray continuation byte is not covered by the lead before it and
            // stands as its own character.
            return p + sc_charlen(s, p) > offset ? p : offset;
        }
    }
    return offset;
}

// Going back one byte and then to the start of that character steps over it whole: from 3 in "aéb"
// the answer is 1.
int sc_prevcharpos(const char* s, int offset) { return offset <= 0 ? 0 : sc_charstart(s, offset - 1); }

int sc_nextcharpos(const char* s, int offset) {
    const int start = sc_charstart(s, offset);
    const int len = sc_charlen(s, start);
    // At the end of the text the length is 0 and the offset is answered unchanged, so a caller's
    // loop has to test for that.
    return len ? start + len : offset;
}

namespace {

// Shared by the escape functions; the answered text lives until the next call.
const char* intoEscapeBuffer(std::string&& text) {
    static std::string buffer;
    // The new text is complete before the old one is replaced, so an earlier answer may itself be
    // passed in to be escaped.
    buffer = std::move(text);
    return buffer.c_str();
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// Escape letters and the control characters they stand for.
constexpr char namedEscapes[][2] = {{'b', '\b'}, {'t', '\t'}, {'n', '\n'},
                                    {'v', '\v'}, {'f', '\f'}, {'r', '\r'}};

}  // namespace

const char* sc_strescapeex(const char* s, bool escapeParens, bool escapeDoubleQuotes, bool enclose,
                           bool escapeHighBytes) {
    std::string out;
    if (enclose) out += '"';
    for (int i = 0; s && s[i];) {
        const int len = sc_charlen(s, i);
        if (len > 1 && !escapeHighBytes) {
            out.append(s + i, static_cast<std::size_t>(len));
            i += len;
            continue;
        }
        // With escapeHighBytes a multi-byte character is taken byte by byte, so "é" becomes
        // \303\251.
        const char c = s[i++];
        const unsigned char u = static_cast<unsigned char>(c);
        bool named = false;
        for (const auto& e : namedEscapes) {
            if (c == e[1]) {
                out += '\\';
                out += e[0];
                named = true;
            }
        }
        if (named) continue;
        if (u < ' ' || (escapeHighBytes && u > '~')) {
            char octal[8];
            // Padding to three digits keeps a digit that follows from joining the escape: byte 1
            // before "7" gives \0017, and the reader stops after three digits.
            std::snprintf(octal, sizeof octal, "\\%03lo", static_cast<unsigned long>(u));
            out += octal;
            continue;
        }
        if (c == '\'' || c == '\\' || (c == '"' && escapeDoubleQuotes) ||
            ((c == '(' || c == ')') && escapeParens)) {
            out += '\\';
        }
        out += c;
    }
    if (enclose) out += '"';
    return intoEscapeBuffer(std::move(out));
}

const char* sc_strescape(const char* s) { return sc_strescapeex(s, false, false, false, false); }

const char* sc_strquote(const char* s) { return sc_strescapeex(s, false, true, true, false); }

const char* sc_strunescape(const char* s) {
    // The copy reuses the buffer's room, so a short text costs no allocation.
    static std::string buffer;
    buffer.assign(s ? s : "");
    return sc_strunescapeinplace(buffer.data());
}

char* sc_strunescapeinplace(char* s) {
    const std::size_t length = std::strlen(s);
    // The length test keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (length >= 2 && s[0] == '"' && s[length - 1] == '"') {
        s[length - 1] = '\0';
        // The answer then starts one byte into the block, so a caller that frees the text must
        // keep the original pointer.
        ++s;
    }
    // An escape never gives more characters than it takes, so the writer never passes
    // the reader, and the text from the reader on is still as given when an error names it.
    char* out = std::strchr(s, '\\');
    if (!out) return s;
    const char* p = out;
    while (*p) {
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (*p != '\\' || !p[1]) {
            *out++ = *p++;
            continue;
        }
        const char c = *++p;
        if (c == '"' || c == '\'' || c == '\\') {
            *out++ = c;
            ++p;
            continue;
        }
        bool named = false;
        for (const auto& e : namedEscapes) {
            if (c == e[0]) {
                *out++ = e[1];
                named = true;
            }
        }
        if (named) {
            ++p;
            continue;
        }
        if (isOctal(c)) {
            int value = 0;
            // Takes at most three digits: "\1012" gives 65, the letter "A", and leaves the "2" in
            // the text.
            for (int k = 0; k < 3 && isOctal(*p); ++k) value = value * 8 + (*p++ - '0');
            *out++ = static_cast<char>(value);
            continue;
        }
        // Anything else goes to the library scanner, which may still find a number after
        // blanks or a sign; those characters stay in the text.
        char* numberEnd;
        const long value = std::strtol(p, &numberEnd, 8);
        // p - 1 is the backslash, so the error shows the text from the failing escape on.
        if (numberEnd == p) errNumberWithStr(625, p - 1);
        *out++ = static_cast<char>(value);
    }
    *out = '\0';
    return s;
}

double sc_strtoreal(const char* text, const char** end) {
    // end equal to text tells the caller that no number was read, which a result of 0 alone
    // cannot.
    if (end) *end = text;
    if (!text) return 0;
    // Only this many bytes are examined; a number must end within them.
    constexpr int window = 100;
    int i = 0;
    bool outside = false;
    auto peek = [&]() -> unsigned char {
        if (i < window) return byteAt(text, static_cast<std::size_t>(i));
        // Records that the scan wanted more than the window holds; the zero answered makes the
        // loops stop there.
        outside = true;
        return 0;
    };
    auto digits = [&] {
        while (isAsciiDigit(peek())) ++i;
    };
    while (peek() && peek() < '!') ++i;
    const int start = i;
    if (peek() == '+' || peek() == '-') ++i;
    digits();
    if (peek() == '.') {
        ++i;
        digits();
    }
    // The exponent may be marked by E or D in either case: "1.5D3x" is read as 1.5E3, giving 1500
    // with end at the "x".
    const unsigned char letter = peek();
    if (letter == 'e' || letter == 'E' || letter == 'd' || letter == 'D') {
        ++i;
        if (peek() == '+' || peek() == '-') ++i;
        digits();
    }
    // The number may go on behind the window, so nothing is converted and end stays at text.
    if (outside) return 0;
    // The library conversion reads only E exponents; a D exponent is converted alike.
    std::string number(text + start, static_cast<std::size_t>(i - start));
    for (char& c : number) {
        if (c == 'd' || c == 'D') c = 'E';
    }
    char* numberEnd;
    const double value = std::strtod(number.c_str(), &numberEnd);
    if (numberEnd == number.c_str()) return 0;
    // strtod may stop before the scan did: of "2e" it takes just the "2", and end points at the
    // "e". Swapping D for E keeps lengths, so offsets in the copy hold in the text too.
    if (end) *end = text + start + (numberEnd - number.c_str());
    return value;
}

// Splits text in place in the manner of strtok: the first call passes the text, later ones pass
// null to go on. The text must be writable and stay alive until the last token is used, and two
// texts cannot be split in turns, as they would share one position.
char* sc_strtokquoted(char* text, const char* delimiters) {
    static char* position = nullptr;
    if (text) position = text;
    if (!position) return nullptr;
    while (inSet(byteAt(position, 0), delimiters)) ++position;
    // position stays on the terminator, so further calls with null keep answering null.
    if (!*position) return nullptr;
    char* token = position;
    bool quoted = false;
    while (*position) {
        if (*position == '"') {
            // The closing quote ends the token even when no delimiter follows it.
            if (quoted) {
                *position++ = '\0';
                return token;
            }
            // The opening quote is taken out by moving the rest of the text down over it, so a
            // quote inside a token joins its parts: ab"c d" gives the token "abc d".
            std::memmove(position, position + 1, std::strlen(position + 1) + 1);
            quoted = true;
            if (*position) ++position;
            continue;
        }
        // Delimiters between quotes belong to the token and do not end it.
        if (!quoted && inSet(byteAt(position, 0), delimiters)) {
            *position++ = '\0';
            return token;
        }
        ++position;
    }
    return token;
}

}  // namespace qel
