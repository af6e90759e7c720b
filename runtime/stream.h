#pragma once

// Reader and writer of parenthesised keyword-block text over a character buffer.
// Subclasses supply the source (readChars, getBytesInto:count:) and the sink
// (writeData:length:). Texts answered by the readers live in buffers shared by every
// stream of the process: copy an answer before the next read on any stream.

#include <cstdint>
#include <cstring>

#include "runtime/depobject.h"

namespace qel {

// Indentation for a nesting level: level/4 tabs, then level%4 blanks. Levels up to 64
// are kept for good; a deeper one is valid until the next call.
const char* indentString(std::int16_t level);

class Stream : public DepObject {
    QEL_CLASS(Stream, DepObject)
public:
    Object* initialize() override;
    Object* free() override;

    // Save flags, read by the savers.
    Stream* compactFormat(bool on);
    Stream* securedSave(bool on);
    bool securedSave() const { return securedSave_; }
    Stream* cloneSave(bool on);
    bool cloneSave() const { return cloneSave_; }
    Stream* saveObjectsSave(bool on);
    bool saveObjectsSave() const { return saveObjects_; }
    bool searchObjectDescriptions() const { return true; }
    bool searchObjectTitles() const { return true; }
    bool completeDocumentation() const { return false; }

    const char* readBuffer() const { return buffer_; }

    // Writing primitives.
    Stream* putToken(const char* text);
    Stream* putOpenParen();
    Stream* putCloseParen();
    Stream* putChars(const char* text);
    virtual Stream* writeDataLength(const void* bytes, int count);

    // Character source.
    virtual int readChars();
    int getChar() { return take(); }
    Stream* unGetChar(int c);
    virtual int getBytesIntoCount(void* destination, int count);
    virtual Stream* close();
    virtual const char* fileName() const { return nullptr; }
    Stream* maxLineLength(int n);
    Stream* consumeFieldTerminators(int flag);
    int lineNumber() const { return lineNumber_; }
    Stream* lineNumber(int n);
    // The line of the last key's opening parenthesis: lineNumber has already counted
    // the line feed that may end the key.
    int keyLineNumber() const { return keyLineNumber_; }

    // Reading.
    Stream* nextLine();
    bool more();
    int findNextText();
    const char* readLine();
    unsigned char peekAhead();
    Stream* findChar(int c);
    // Skips past the closing of the block it is in; the lines of a nested block under
    // countedLinesKey (runtime/blocktoken.h) are text, as rememberBlockKeepingLines keeps them.
    virtual void findClosure();

    // Block structure of the writer.
    Stream* openBlock();
    Stream* openBlockAt(std::int16_t level);
    Stream* closeBlockAt(std::int16_t level);
    Stream* closeBlock();

    virtual const char* nextKey();
    const char* nextArg();
    const char* nextString(std::int16_t quotedAllowed);
    const char* optionalArg() { return nextString(1); }
    // The length of the text nextString: (and so nextKey, nextArg or optionalArg) answered
    // last, up to its first NUL: a copy need not measure it again.
    std::size_t textLength() const { return textLength_; }
    int nextChar();
    bool nextBool() { return nextInt32() != 0; }
    std::int16_t nextInt16();
    std::int32_t nextInt32();
    // A decimal word as it stands: at the ends of the range when past them, 0 without digits.
    std::int64_t nextInt64() { return nextInteger(10); }
    std::int32_t nextOctal();
    std::int32_t nextHex();
    double nextReal();

    // Byte runs: encoding 12 octal (#Q), 13 hexadecimal (#H), 14 binary (#B).
    Stream* putBytesCountEncoding(const void* bytes, int count, int encoding);
    const char* getBytes(int count);
    const char* getQuotedBytes(int count);

    // Writing values.
    Stream* atWriteLine(std::int16_t level, const char* text);
    Stream* atPutNameValue(std::int16_t level, const char* name, const char* value);
    Stream* atPutNameStr(std::int16_t level, const char* name, const char* text);
    Stream* atPutName(std::int16_t level, const char* name);
    Stream* atPutStr(std::int16_t level, const char* text);
    Stream* atPutValue(std::int16_t level, const char* text);
    Stream* atPutChar(std::int16_t level, char c);
    Stream* atPut(std::int16_t level, const Object* obj);
    Stream* put(const Object* obj);
    Stream* putValue(const char* text);
    Stream* putStr(const char* text);
    Stream* putChar(char c);
    Stream* putBool(bool value);
    Stream* putInt(std::int32_t value);
    Stream* putShort(std::int16_t value);
    Stream* putLong(std::int32_t value);
    Stream* putOctal(std::int32_t value);
    Stream* putHex(std::int32_t value);
    Stream* putReal(double value);
    Stream* putComplex(double re, double im);
    Stream* indent(std::int16_t level);
    Stream* newLine();
    Stream* newLineReally();
    Stream* putBlock(const char* text);

    Stream* eatWhiteSpace();
    char* rememberBlock();
    // As rememberBlock, except that the counted lines of a nested block under
    // countedLinesKey (runtime/blocktoken.h) are kept as they stand.
    char* rememberBlockKeepingLines();
    Stream* skipBlock();
    Stream* consumeToEndOfFile();

protected:
    // Next character, -1 at the end of the data: the buffer inline, else the source.
    int take() { return position_ < limit_ ? static_cast<unsigned char>(buffer_[position_++]) : readChars(); }
    // Puts back the character just taken.
    void putBack(int c) {
        if (position_ > 0 && c >= 0 && buffer_[position_ - 1] == static_cast<char>(c))
            --position_;
        else
            unGetChar(c);
    }
    // Makes the buffer owned and able to hold n characters and a terminator, keeping
    // its valid characters.
    void ownBuffer(int n);
    // Where every writer's characters go: straight into the buffer while it has room
    // when the stream writes into its buffer, else to writeDataLength. Program files
    // are written a few characters at a time.
    Stream* write(const void* bytes, int count) {
        if (writesInBuffer_ && count > 0 && position_ + count + 5 < capacity_) {
            std::memcpy(buffer_ + position_, bytes, static_cast<std::size_t>(count));
            position_ += count;
            // Writing after a seek back overwrites: the text keeps its end unless passed.
            if (position_ > limit_) {
                limit_ = position_;
                buffer_[limit_] = '\0';
            }
            return this;
        }
        return writeDataLength(bytes, count);
    }

    char* buffer_ = nullptr;
    std::int32_t position_ = 0;
    std::int32_t limit_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t lineNumber_ = 1;
    std::int32_t keyLineNumber_ = 1;
    std::size_t textLength_ = 0;
    bool sharedBuffer_ = false;
    bool writesInBuffer_ = false;

private:
    // The stream as a source of the token rules (runtime/blocktoken.h).
    struct Chars;
    // The characters of one writing call (runtime/streamwrite.cpp).
    struct Out;
    struct Remembered;

    const char* readQuoted();
    [[gnu::noinline]] const char* nextStringSlowly(std::int16_t quotedAllowed);
    const char* readWord(int first);
    [[gnu::noinline]] const char* readWordSlowly(int first);
    int skipToVisible();
    std::int64_t nextInteger(int base);
    // "(file=..., line=...)" or "(line=...)" for error texts.
    const char* where() const;
    [[noreturn]] void endOfData(const char* info);
    [[noreturn]] void raiseHere(int n, const char* s1, const char* s2);
    // A line feed taken while remembering a block: the blanks after it go, and the line
    // break too when a parenthesis follows.
    void rememberLineFeed(Remembered& r);
    // After a nested block's opening, its key and, for countedLinesKey, its first line and
    // its counted lines (rememberBlockKeepingLines); true when the block's closing was
    // among them.
    bool keepCountedLines(Remembered& r);
    char* remember(bool keepingLines);
    Stream* separator();

    bool securedSave_ = false;
    bool cloneSave_ = false;
    bool saveObjects_ = false;
    bool compactFormat_ = false;
    std::int32_t column_ = 0;
    bool spacePending_ = false;
};

}  // namespace qel
