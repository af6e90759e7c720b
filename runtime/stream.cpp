#include "runtime/stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/blocktoken.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/shortcopy.h"

namespace qel {

QEL_DEFINE_CLASS(
    Stream, "*iiiiCCCCCiC",
    QEL_METHOD("compactFormat:", &Stream::compactFormat),
    QEL_METHOD("securedSave:", static_cast<Stream* (Stream::*)(bool)>(&Stream::securedSave)),
    QEL_METHOD("securedSave", static_cast<bool (Stream::*)() const>(&Stream::securedSave)),
    QEL_METHOD("cloneSave:", static_cast<Stream* (Stream::*)(bool)>(&Stream::cloneSave)),
    QEL_METHOD("cloneSave", static_cast<bool (Stream::*)() const>(&Stream::cloneSave)),
    QEL_METHOD("saveObjectsSave:", static_cast<Stream* (Stream::*)(bool)>(&Stream::saveObjectsSave)),
    QEL_METHOD("saveObjectsSave", static_cast<bool (Stream::*)() const>(&Stream::saveObjectsSave)),
    QEL_METHOD("searchObjectDescriptions", &Stream::searchObjectDescriptions),
    QEL_METHOD("searchObjectTitles", &Stream::searchObjectTitles),
    QEL_METHOD("completeDocumentation", &Stream::completeDocumentation),
    QEL_METHOD("readBuffer", &Stream::readBuffer),
    QEL_METHOD("putToken:", &Stream::putToken),
    QEL_METHOD("putOpenParen", &Stream::putOpenParen),
    QEL_METHOD("putCloseParen", &Stream::putCloseParen),
    QEL_METHOD("putChars:", &Stream::putChars),
    QEL_METHOD("writeData:length:", &Stream::writeDataLength),
    QEL_METHOD("readChars", &Stream::readChars),
    QEL_METHOD("getChar", &Stream::getChar),
    QEL_METHOD("unGetChar:", &Stream::unGetChar),
    QEL_METHOD("getBytesInto:count:", &Stream::getBytesIntoCount),
    QEL_METHOD("close", &Stream::close),
    QEL_METHOD("fileName", &Stream::fileName),
    QEL_METHOD("maxLineLength:", &Stream::maxLineLength),
    QEL_METHOD("consumeFieldTerminators:", &Stream::consumeFieldTerminators),
    QEL_METHOD("lineNumber", static_cast<int (Stream::*)() const>(&Stream::lineNumber)),
    QEL_METHOD("lineNumber:", static_cast<Stream* (Stream::*)(int)>(&Stream::lineNumber)),
    QEL_METHOD("nextLine", &Stream::nextLine),
    QEL_METHOD("more", &Stream::more),
    QEL_METHOD("findNextText", &Stream::findNextText),
    QEL_METHOD("readLine", &Stream::readLine),
    QEL_METHOD("peekAhead", &Stream::peekAhead),
    QEL_METHOD("findChar:", &Stream::findChar),
    QEL_METHOD("findClosure", &Stream::findClosure),
    QEL_METHOD("openBlock", &Stream::openBlock),
    QEL_METHOD("openBlockAt:", &Stream::openBlockAt),
    QEL_METHOD("closeBlockAt:", &Stream::closeBlockAt),
    QEL_METHOD("closeBlock", &Stream::closeBlock),
    QEL_METHOD("nextKey", &Stream::nextKey),
    QEL_METHOD("nextArg", &Stream::nextArg),
    QEL_METHOD("nextString:", &Stream::nextString),
    QEL_METHOD("optionalArg", &Stream::optionalArg),
    QEL_METHOD("nextChar", &Stream::nextChar),
    QEL_METHOD("nextBool", &Stream::nextBool),
    QEL_METHOD("nextInt16", &Stream::nextInt16),
    QEL_METHOD("nextInt32", &Stream::nextInt32),
    QEL_METHOD("nextOctal", &Stream::nextOctal),
    QEL_METHOD("nextHex", &Stream::nextHex),
    QEL_METHOD("putBytes:count:encoding:", &Stream::putBytesCountEncoding),
    QEL_METHOD("getBytes:", &Stream::getBytes),
    QEL_METHOD("getQuotedBytes:", &Stream::getQuotedBytes),
    QEL_METHOD("at:writeLine:", &Stream::atWriteLine),
    QEL_METHOD("at:putName:value:", &Stream::atPutNameValue),
    QEL_METHOD("at:putName:str:", &Stream::atPutNameStr),
    QEL_METHOD("at:putName:", &Stream::atPutName),
    QEL_METHOD("at:putStr:", &Stream::atPutStr),
    QEL_METHOD("at:putValue:", &Stream::atPutValue),
    QEL_METHOD("at:putChar:", &Stream::atPutChar),
    QEL_METHOD("at:put:", &Stream::atPut),
    QEL_METHOD("put:", &Stream::put),
    QEL_METHOD("putValue:", &Stream::putValue),
    QEL_METHOD("putStr:", &Stream::putStr),
    QEL_METHOD("putChar:", &Stream::putChar),
    QEL_METHOD("putBool:", &Stream::putBool),
    QEL_METHOD("putInt:", &Stream::putInt),
    QEL_METHOD("putShort:", &Stream::putShort),
    QEL_METHOD("putLong:", &Stream::putLong),
    QEL_METHOD("putOctal:", &Stream::putOctal),
    QEL_METHOD("putHex:", &Stream::putHex),
    QEL_METHOD("indent:", &Stream::indent),
    QEL_METHOD("newLine", &Stream::newLine),
    QEL_METHOD("newLineReally", &Stream::newLineReally),
    QEL_METHOD("putBlock:", &Stream::putBlock),
    QEL_METHOD("eatWhiteSpace", &Stream::eatWhiteSpace),
    QEL_METHOD("rememberBlock", &Stream::rememberBlock),
    QEL_METHOD("skipBlock", &Stream::skipBlock),
    QEL_METHOD("consumeToEndOfFile", &Stream::consumeToEndOfFile));

namespace {

constexpr int putBackBufferSize = 1024;

// A text buffer shared by every stream; it only grows.
struct SharedText {
    char* data = nullptr;
    int capacity = 0;
    void grow() {
        const int wanted = data ? 2 * capacity + 1 : 128;
        data = static_cast<char*>(sc_realloc(data, static_cast<std::size_t>(wanted) + 1));
        capacity = wanted;
    }
};

// Shared by every stream: the last word read, the last quoted text read (apart, so that
// it outlives the words read after it), and the last line or byte run read.
SharedText tokenText;
SharedText quotedText;
char* lineBuffer = nullptr;
int lineCapacity = 256;

char* lineText() {
    if (!lineBuffer) lineBuffer = static_cast<char*>(sc_calloc(static_cast<std::size_t>(lineCapacity) + 1, 1));
    return lineBuffer;
}

// continuesBlockWord as a table, for scanning a word in the buffer.
constexpr auto wordCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = continuesBlockWord(c);
    return table;
}();

// Every character from this one on goes on with a word.
constexpr int wordsOnlyFrom = [] {
    int from = 0;
    for (int c = 0; c < 256; ++c)
        if (!continuesBlockWord(c)) from = c + 1;
    return from;
}();
static_assert(wordsOnlyFrom <= 128, "the test for a low byte below needs the top bit clear");

// The characters a word copied in one piece goes on with: a NUL goes on with a word too,
// but a word holding one is cut short by it, so it takes the character-by-character way.
constexpr auto wholeWordCharacters = [] {
    std::array<bool, 256> table = wordCharacters;
    table[0] = false;
    return table;
}();

// Where the word in [p, end) ends: its first character that does not go on with it as
// wholeWordCharacters has it, or end. Eight characters at a time while they are all at or
// above wordsOnlyFrom.
const char* wordEnd(const char* p, const char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    while (end - p >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, p, sizeof eight);
        // The lowest flagged byte is exactly the first one below wordsOnlyFrom.
        const std::uint64_t low = (eight - ones * wordsOnlyFrom) & ~eight & highs;
        if (low == 0) {
            p += 8;
            continue;
        }
        p += std::countr_zero(low) / 8;
        if (!wholeWordCharacters[static_cast<unsigned char>(*p)]) return p;
        ++p;
    }
    while (p < end && wholeWordCharacters[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// Collects a token in a shared buffer. The buffer and its size are kept here because
// every character stored could, as far as the compiler knows, change them.
struct TokenSink {
    explicit TokenSink(SharedText& shared) : to(shared), buffer(shared.data), capacity(shared.capacity) {}
    SharedText& to;
    char* buffer;
    int capacity;
    int n = 0;
    void push(char c) {
        if (n >= capacity) grow();
        buffer[n++] = c;
    }
    char* text() {
        if (!buffer) grow();
        buffer[n] = '\0';
        return buffer;
    }
    void grow() {
        to.grow();
        buffer = to.data;
        capacity = to.capacity;
    }
};

struct NoSink {
    void push(char) {}
    int length() const { return 0; }
};

// What takeCountedLines found after a block's opening.
struct CountedLines {
    // Its key is countedLinesKey and the rest of its first line numbers, the count first.
    bool counted = false;
    // A line of the closing alone ended the lines early: the block is closed.
    bool closed = false;
    // The data ended inside the lines.
    bool ended = false;
    // Lines taken before that closing.
    long taken = 0;
    // Where in the sink the count's digits and the closing line stand.
    int digitsAt = -1, digitsEnd = -1, closingAt = -1;
};

// After a block's opening: takes its key into out and, for a block of counted lines, its
// first line and the lines it counts as they stand (carriage returns dropped, each line's
// feed kept but the closing line's). The character that ends the key or the first line
// otherwise is put back. The sink has push(char) and length(), what it holds so far.
template <class Source, class Sink>
CountedLines takeCountedLines(Source& in, Sink& out) {
    CountedLines got;
    std::size_t matched = 0;
    bool keyed = true;
    int c = in.take();
    for (; c > ' ' && c != '(' && c != ')' && c != '"'; c = in.take(), ++matched) {
        keyed = keyed && matched < countedLinesKey.size() && countedLinesKey[matched] == c;
        out.push(static_cast<char>(c));
    }
    keyed = keyed && matched == countedLinesKey.size();
    // The rest of the first line: the count, and whatever other numbers the block takes.
    long count = 0;
    for (; keyed && (c == ' ' || c == '\t' || c == '\r' || (c >= '0' && c <= '9')); c = in.take()) {
        if (c == '\r') continue;
        const bool digit = c >= '0' && c <= '9';
        if (digit && got.digitsAt < 0) got.digitsAt = out.length();
        if (!digit && got.digitsAt >= 0 && got.digitsEnd < 0) got.digitsEnd = out.length();
        // A count too long for an int is damaged: the block's closing ends its lines.
        if (digit && got.digitsEnd < 0 && count <= 100000000) count = count * 10 + (c - '0');
        out.push(static_cast<char>(c));
    }
    if (!keyed || c != '\n' || got.digitsAt < 0) {
        in.putBack(c);
        return got;
    }
    got.counted = true;
    if (got.digitsEnd < 0) got.digitsEnd = out.length();
    in.countLine();
    out.push('\n');
    std::string line;
    for (; got.taken < count; ++got.taken) {
        line.clear();
        for (c = in.take(); c != '\n'; c = in.take()) {
            if (c < 0) {
                got.ended = true;
                return got;
            }
            if (c == '\r') continue;
            line.push_back(static_cast<char>(c));
            out.push(static_cast<char>(c));
        }
        in.countLine();
        if (isClosingLine(line)) {
            got.closed = true;
            got.closingAt = out.length() - static_cast<int>(line.size());
            return got;
        }
        out.push('\n');
    }
    return got;
}

// Writes the indentation of level n and its terminator.
void fillIndent(char* out, int n) {
    int i = 0;
    while (i < n / 4) out[i++] = '\t';
    for (int k = 0; k < n % 4; ++k) out[i++] = ' ';
    out[i] = '\0';
}

}  // namespace

const char* indentString(std::int16_t level) {
    constexpr int kept = 64;
    using Text = std::array<char, kept / 4 + 4>;
    static const std::array<Text, kept + 1> levels = [] {
        std::array<Text, kept + 1> texts{};
        for (int n = 0; n <= kept; ++n) fillIndent(texts[static_cast<std::size_t>(n)].data(), n);
        return texts;
    }();
    static char* deep = nullptr;
    static int deepSize = 0;
    const int n = std::max<int>(level, 0);
    if (n <= kept) return levels[static_cast<std::size_t>(n)].data();
    if (n >= deepSize) {
        deepSize = 2 * n + 1;
        deep = static_cast<char*>(sc_realloc(deep, static_cast<std::size_t>(deepSize)));
    }
    fillIndent(deep, n);
    return deep;
}

struct Stream::Chars {
    Stream& s;
    int take() { return s.take(); }
    void putBack(int c) { s.putBack(c); }
    void countLine() { ++s.lineNumber_; }
};

Object* Stream::initialize() {
    DepObject::initialize();
    lineNumber_ = 1;
    sharedBuffer_ = securedSave_ = cloneSave_ = saveObjects_ = compactFormat_ = spacePending_ = false;
    column_ = 0;
    return this;
}

Object* Stream::free() {
    // The stream is freed even when closing fails; the failure is raised afterwards.
    bool closeFailed = false;
    escGuard([&] { close(); }, [&](int) { closeFailed = true; });
    if (!sharedBuffer_) sc_free(buffer_);
    buffer_ = nullptr;
    DepObject::free();
    if (closeFailed) Object::classRecord()->propagateError();
    return nullptr;
}

Stream* Stream::compactFormat(bool on) {
    compactFormat_ = on;
    return this;
}

Stream* Stream::securedSave(bool on) {
    securedSave_ = on;
    return this;
}

Stream* Stream::cloneSave(bool on) {
    cloneSave_ = on;
    return this;
}

Stream* Stream::saveObjectsSave(bool on) {
    saveObjects_ = on;
    return this;
}

// ---- the character source

void Stream::ownBuffer(int n) {
    if (!sharedBuffer_ && n <= capacity_ && buffer_) return;
    const int keep = std::min(limit_, n);
    char* owned = static_cast<char*>(sc_calloc(static_cast<std::size_t>(n) + 1, 1));
    if (keep > 0) std::memcpy(owned, buffer_, static_cast<std::size_t>(keep));
    if (!sharedBuffer_) sc_free(buffer_);
    buffer_ = owned;
    capacity_ = n;
    sharedBuffer_ = false;
}

int Stream::readChars() { return -1; }

Stream* Stream::unGetChar(int c) {
    if (c < 0) return this;
    if (!buffer_ || capacity_ == 0) ownBuffer(putBackBufferSize);
    if (position_ > 0) --position_;
    // A text lent by its owner is copied before it is changed.
    if (sharedBuffer_ && buffer_[position_] != static_cast<char>(c)) ownBuffer(std::max(capacity_, limit_));
    buffer_[position_] = static_cast<char>(c);
    if (position_ >= limit_) limit_ = position_ + 1;
    return this;
}

int Stream::getBytesIntoCount(void*, int) { subclassResponsibility("getBytesInto:count:"); }

Stream* Stream::writeDataLength(const void*, int) { subclassResponsibility("writeData:length:"); }

Stream* Stream::close() {
    if (compactFormat_ && column_ != 0) newLineReally();
    return this;
}

Stream* Stream::maxLineLength(int n) {
    n = std::max(n, 0);
    lineText();
    lineBuffer = static_cast<char*>(sc_realloc(lineBuffer, static_cast<std::size_t>(n) + 1));
    lineBuffer[n] = '\0';
    lineCapacity = n;
    return this;
}

Stream* Stream::consumeFieldTerminators(int flag) {
    if (flag == 1) raiseNamed(this, NamedError::unreachableStreamState);
    return this;
}

Stream* Stream::lineNumber(int n) {
    lineNumber_ = n;
    return this;
}

// ---- errors

const char* Stream::where() const {
    static char text[errorMessageSize];
    if (const char* name = fileName())
        std::snprintf(text, sizeof text, "(file=%s, line=%ld)", name, static_cast<long>(lineNumber_));
    else
        std::snprintf(text, sizeof text, "(line=%ld)", static_cast<long>(lineNumber_));
    return text;
}

void Stream::endOfData(const char* info) {
    addErrorInfo(info);
    errorNumberWithStr(701, where());
}

void Stream::raiseHere(int n, const char* s1, const char* s2) {
    addErrorInfo(where());
    errorNumberWithStrWithStr(n, s1, s2);
}

// ---- reading

Stream* Stream::nextLine() {
    for (int c = take(); c >= 0; c = take()) {
        if (c == '\n') {
            ++lineNumber_;
            break;
        }
    }
    return this;
}

int Stream::findNextText() {
    Chars in{*this};
    int c = 0;
    nextBlockToken(in, c);
    putBack(c);
    return c;
}

bool Stream::more() { return findNextText() >= 0; }

const char* Stream::readLine() {
    int c = take();
    if (c < 0) return nullptr;
    int n = 0;
    char* line = lineText();
    for (; c >= 0 && c != '\n'; c = take()) {
        if (n >= lineCapacity) {
            maxLineLength(std::max(2 * lineCapacity, 16));
            line = lineBuffer;
        }
        if (c != '\r') line[n++] = static_cast<char>(c);
    }
    if (c == '\n') ++lineNumber_;
    line[n] = '\0';
    return line;
}

unsigned char Stream::peekAhead() {
    const int c = take();
    putBack(c);
    return c < 0 ? 0 : static_cast<unsigned char>(c);
}

Stream* Stream::findChar(int wanted) {
    for (int c = take(); c >= 0; c = take()) {
        if (c == '\n') ++lineNumber_;
        if (c == wanted) break;
    }
    return this;
}

void Stream::findClosure() {
    for (int depth = 1; depth > 0;) {
        const int c = take();
        switch (c) {
        case -1: endOfData("while searching for block closure");
        case '(': {
            ++depth;
            // Counted lines are text: a quote or a parenthesis in them is their own. Any
            // other key is told apart in the buffer without taking it.
            const std::size_t keyLength = countedLinesKey.size();
            if (limit_ - position_ > static_cast<int>(keyLength) &&
                std::string_view(buffer_ + position_, keyLength) != countedLinesKey)
                break;
            Chars in{*this};
            NoSink skipped;
            const CountedLines got = takeCountedLines(in, skipped);
            if (got.ended) endOfData("while searching for block closure");
            if (got.closed) --depth;
            break;
        }
        case ')': --depth; break;
        case '\n': ++lineNumber_; break;
        case '"':
            putBack(c);
            nextString(1);
            break;
        default: break;
        }
    }
}

const char* Stream::nextKey() {
    for (;;) {
        const int c = take();
        switch (c) {
        case -1: return nullptr;
        case '(': keyLineNumber_ = lineNumber_; return nextString(1);
        case ')': putBack(c); return nullptr;
        case '\n': ++lineNumber_; break;
        case '"': nextString(1); break;
        default: break;
        }
    }
}

const char* Stream::nextArg() {
    const char* value = nextString(1);
    if (!value) errorNumberWithStrWithStr(405, "Argument", where());
    return value;
}

const char* Stream::nextString(std::int16_t quotedAllowed) {
    // Blanks and then a word or a parenthesis, in the buffer, without the general loop.
    const char* p = buffer_ + position_;
    const char* const end = buffer_ + limit_;
    while (p < end && *p == ' ') ++p;
    if (p == end) return nextStringSlowly(quotedAllowed);
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '(' || c == ')') {
        position_ = static_cast<std::int32_t>(p - buffer_);
        return nullptr;
    }
    if (!wordCharacters[c] || c == '"') return nextStringSlowly(quotedAllowed);
    position_ = static_cast<std::int32_t>(p - buffer_) + 1;
    return readWord(c);
}

const char* Stream::nextStringSlowly(std::int16_t quotedAllowed) {
    Chars in{*this};
    bool commaSkipped = false;
    for (;;) {
        int c = 0;
        switch (nextBlockToken(in, c)) {
        case BlockToken::Open:
        case BlockToken::Close: putBack(c); return nullptr;
        case BlockToken::Comma:
            // One comma may separate two values; a second one stands for a missing value.
            if (commaSkipped) {
                putBack(c);
                return nullptr;
            }
            commaSkipped = true;
            break;
        case BlockToken::Quoted:
            if (quotedAllowed) return readQuoted();
            break;
        case BlockToken::Word: return readWord(c);
        case BlockToken::End: return nullptr;
        }
    }
}

const char* Stream::readQuoted() {
    // A quoted text that ends inside the buffer is copied in one piece, as readBlockQuoted
    // would take it; one that reaches the buffer's end goes character by character.
    const char* const start = buffer_ + position_;
    const char* const end = buffer_ + limit_;
    const char* p = start;
    int lines = 0;
    for (; p < end && *p != '"'; ++p) {
        if (*p == '\\' && ++p == end) break;
        if (*p == '\n') ++lines;
    }
    char* quoted = nullptr;
    if (p < end) {
        const int length = static_cast<int>(p - start) + 2;
        while (length > quotedText.capacity) quotedText.grow();
        quoted = quotedText.data;
        quoted[0] = '"';
        std::memcpy(quoted + 1, start, static_cast<std::size_t>(length - 1));
        quoted[length] = '\0';
        position_ += length - 1;
        lineNumber_ += lines;
    } else {
        Chars in{*this};
        TokenSink token(quotedText);
        if (!readBlockQuoted(in, token)) endOfData(nullptr);
        quoted = token.text();
    }
    const char* value = nullptr;
    escGuard([&] { value = sc_strunescapeinplace(quoted); },
             [&](int) {
                 addErrorInfo(where());
                 propagateError();
             });
    textLength_ = std::strlen(value);
    return value;
}

const char* Stream::readWord(int first) {
    // A word that ends inside the buffer on a character that ends words is copied in one
    // piece, as readBlockWord would take it; any other goes character by character.
    const char* const start = buffer_ + position_;
    const char* const end = buffer_ + limit_;
    const char* const p = wordEnd(start, end);
    const int rest = static_cast<int>(p - start);
    if (p == end || *p == '\r' || *p == '\0' || first == '\r' || first == '\0' || rest + 1 >= tokenText.capacity)
        return readWordSlowly(first);
    char* word = tokenText.data;
    word[0] = static_cast<char>(first);
    // Most words are short: sixteen bytes copied whatever the length, the end marked after,
    // spare the branches on the length, which a tree of words of every length mispredicts.
    constexpr int copied = 16;
    if (rest <= copied && end - start >= copied && tokenText.capacity > copied)
        std::memcpy(word + 1, start, copied);
    else
        copyShort(word + 1, start, static_cast<std::size_t>(rest));
    word[rest + 1] = '\0';
    textLength_ = static_cast<std::size_t>(rest) + 1;
    // A parenthesis ends the word and stays; anything else ending it is taken.
    const char ending = *p;
    lineNumber_ += ending == '\n';
    position_ += rest + (ending != '(' && ending != ')');
    return word;
}

const char* Stream::readWordSlowly(int first) {
    Chars in{*this};
    TokenSink token(tokenText);
    readBlockWord(in, first, token);
    const char* word = token.text();
    textLength_ = std::strlen(word);
    return word;
}

int Stream::nextChar() {
    const int c = take();
    if (c == '\n') ++lineNumber_;
    return c;
}

std::int64_t Stream::nextInteger(int base) {
    const char* word = nextArg();
    // Decimal words are read without strtoll's locale; what from_chars refuses (a plus
    // sign, blanks, no digits, a value past the range) strtoll reads as it always has.
    if (base == 10) {
        std::int64_t value = 0;
        if (std::from_chars(word, word + std::strlen(word), value).ec == std::errc()) return value;
    }
    return std::strtoll(word, nullptr, base);
}

std::int16_t Stream::nextInt16() { return static_cast<std::int16_t>(nextInteger(10)); }

std::int32_t Stream::nextInt32() { return static_cast<std::int32_t>(nextInteger(10)); }

std::int32_t Stream::nextOctal() { return static_cast<std::int32_t>(nextInteger(8)); }

std::int32_t Stream::nextHex() { return static_cast<std::int32_t>(nextInteger(16)); }

double Stream::nextReal() {
    const char* value = nextArg();
    const char* start = value + std::strcspn(value, "+-.0123456789");
    const bool signed_ = *start == '+' || *start == '-';
    // The writer's forms of the non-finite values: INF, -INF, NAN.
    const char* word = signed_ ? start + 1 : *start ? nullptr : value;
    if (word && (sc_strnicmp(word, "inf", 3) == 0 || sc_strnicmp(word, "nan", 3) == 0)) {
        const double special = sc_strnicmp(word, "inf", 3) == 0 ? HUGE_VAL : std::nan("");
        return *start == '-' ? -special : special;
    }
    return sc_strtoreal(start, nullptr);
}

int Stream::skipToVisible() {
    int c = take();
    for (; c >= 0 && c <= ' '; c = take())
        if (c == '\n') ++lineNumber_;
    return c;
}

const char* Stream::getBytes(int count) {
    if (count < 1) return nullptr;
    if (count > lineCapacity) maxLineLength(count);
    int c = skipToVisible();
    if (c == '"') {
        putBack(c);
        return getQuotedBytes(count);
    }
    if (c < 0) endOfData(nullptr);
    const char found[2] = {static_cast<char>(c), '\0'};
    if (c != '#') raiseHere(640, "#", found);
    c = take();
    if (c < 0) endOfData(nullptr);
    const int digits = c == 'Q' ? 3 : c == 'H' ? 2 : c == 'B' ? 8 : 0;
    if (!digits) {
        const char letter[3] = {'#', static_cast<char>(c), '\0'};
        raiseHere(641, "encoding ", letter);
    }
    putBack(skipToVisible());
    char* bytes = lineText();
    for (int i = 0; i < count; ++i) {
        char group[8];
        // Blanks too lie between groups: a laid-out file indents the lines of digits.
        do {
            c = take();
            if (c < 0) endOfData(nullptr);
            if (c == '\n') ++lineNumber_;
        } while (c <= ' ' || c > 127);
        group[0] = static_cast<char>(c);
        if (getBytesIntoCount(group + 1, digits - 1) < digits - 1) endOfData(nullptr);
        int value = 0;
        for (int k = 0; k < digits; ++k) {
            const int d = static_cast<unsigned char>(group[k]);
            if (digits == 3)
                value = value * 8 + (d - '0');
            else if (digits == 2)
                value = value * 16 + (d >= 64 ? d - 55 : d - '0');
            else
                value = value * 2 + (d == '1');
        }
        bytes[i] = static_cast<char>(value);
    }
    bytes[count] = '\0';
    return bytes;
}

const char* Stream::getQuotedBytes(int count) {
    count = std::max(count, 0);
    if (count > lineCapacity) maxLineLength(count);
    findChar('"');
    char* bytes = lineText();
    const int got = getBytesIntoCount(bytes, count);
    if (got == count) take();
    bytes[got] = '\0';
    return bytes;
}

Stream* Stream::eatWhiteSpace() {
    int c = take();
    while (c == ' ' || c == '\t') c = take();
    putBack(c);
    return this;
}

// The text rememberBlock collects, freed if the source raises: a buffer of 64 bytes that
// doubles whenever fewer than four free places remain.
struct Stream::Remembered {
    std::unique_ptr<char, void* (*)(void*)> text{static_cast<char*>(sc_malloc(64)), &sc_free};
    int size = 64;
    int n = 0;
    // Line breaks before this place are a kept line's own: a closing does not take them.
    int kept = 0;

    void store(int c) {
        if (size - n < 4) {
            size *= 2;
            char* grown = static_cast<char*>(sc_realloc(text.get(), static_cast<std::size_t>(size)));
            text.release();
            text.reset(grown);
        }
        text.get()[n++] = static_cast<char>(c);
    }
    // As the sink of a quoted text or counted lines.
    void push(char c) { store(static_cast<unsigned char>(c)); }
    int length() const { return n; }
    // Blank lines before a closing go with the line break before it, which is never kept:
    // the text written back then reads as the same text.
    void trimLineBreaks() {
        while (n > kept && text.get()[n - 1] == '\n') --n;
    }
};

char* Stream::rememberBlock() { return remember(false); }

char* Stream::rememberBlockKeepingLines() { return remember(true); }

char* Stream::remember(bool keepingLines) {
    // Blank lines before the first word go, as they do before a closing: the text written
    // back after its key reads as the same text.
    for (int c = take();; c = take()) {
        if (c == '\n') ++lineNumber_;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            putBack(c);
            break;
        }
    }
    Remembered r;
    for (int depth = 1; depth > 0;) {
        const int c = take();
        if (c < 0) endOfData("while searching for block closure");
        switch (c) {
        case '\n': rememberLineFeed(r); break;
        case '\r': break;
        case '"': {
            Chars in{*this};
            if (!readBlockQuoted(in, r)) endOfData("while searching for block closure");
            break;
        }
        case '(':
            r.store('\n');
            r.store(c);
            ++depth;
            if (keepingLines && keepCountedLines(r)) --depth;
            break;
        case ')':
            r.trimLineBreaks();
            r.store(c);
            --depth;
            break;
        default: r.store(c); break;
        }
    }
    r.text.get()[r.n - 1] = '\0';
    unGetChar(')');
    return r.text.release();
}

void Stream::rememberLineFeed(Remembered& r) {
    ++lineNumber_;
    eatWhiteSpace();
    const int ahead = peekAhead();
    if (ahead != '(' && ahead != ')') r.store('\n');
}

bool Stream::keepCountedLines(Remembered& r) {
    Chars in{*this};
    const CountedLines got = takeCountedLines(in, r);
    if (got.ended) endOfData("while searching for block closure");
    if (!got.counted) return false;
    if (got.closed) {
        // Fewer lines than counted: the count says how many there are, so that the text
        // written back holds no line that is not its own.
        r.n = got.closingAt;
        const std::string lines = std::to_string(got.taken);
        char* digits = r.text.get() + got.digitsAt;
        const int shift = got.digitsEnd - got.digitsAt - static_cast<int>(lines.size());
        std::memcpy(digits, lines.data(), lines.size());
        std::memmove(digits + lines.size(), digits + lines.size() + shift, std::size_t(r.n - got.digitsEnd));
        r.n -= shift;
        r.store(')');
        rememberLineFeed(r);
        return true;
    }
    r.kept = r.n;
    eatWhiteSpace();
    return false;
}

Stream* Stream::skipBlock() {
    for (int depth = 1;;) {
        const int c = take();
        switch (c) {
        case -1: endOfData("while searching for block closure");
        case '(': ++depth; break;
        case ')':
            if (--depth == 0) {
                putBack(c);
                return this;
            }
            break;
        case '\n': ++lineNumber_; break;
        case '"': {
            Chars in{*this};
            NoSink skipped;
            if (!readBlockQuoted(in, skipped)) endOfData(nullptr);
            break;
        }
        default: break;
        }
    }
}

Stream* Stream::consumeToEndOfFile() {
    if (position_ >= limit_) {
        // Nothing buffered: fetch the next character so that there is one to replace.
        if (readChars() < 0) return this;
        --position_;
    }
    if (sharedBuffer_) ownBuffer(std::max(capacity_, limit_));
    buffer_[position_] = ')';
    return this;
}

}  // namespace qel
