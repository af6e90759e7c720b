#pragma once

// The byte buffer under every I/O path. A subclass supplies the device (getBytesIntoCount,
// getBufferedText, writeDataLengthEnd); the buffer scans what it reads and collects what
// is written until the owner sends it with writeBufferContents. It also answers the
// block-text reader and writer operations of Stream under the same names.
//
// Texts answered by the readers (nextToken, nextString, nextChars...) live in one scratch
// text shared by every path: copy one before the next read on any path. What a peer
// announces (block byte counts, a line without its end, data read to the end) may make
// the buffer hold at most inputLimit() bytes; more raises 403.

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/depobject.h"

namespace qel {

class Container;

class IOBuffer : public DepObject {
    QEL_CLASS(IOBuffer, DepObject)
public:
    enum Mode : std::int16_t { NoMode = 0, ReadMode = 1, WriteMode = 2, AppendMode = 4, ExecuteMode = 8 };
    // Number kinds of findNextNumber (the transaction's encoding codes, and binary digits).
    enum NumberKind { DecimalKind = 11, OctalKind = 12, HexKind = 13, BinaryKind = 14, RealKind = 20 };
    static constexpr std::int32_t defaultInputLimit = 64 * 1024 * 1024;

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Device operations a subclass supplies; the base raises 991.
    virtual int getBytesIntoCount(void* destination, int count);
    virtual int getBufferedText();
    virtual IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end);
    virtual IOBuffer* lockIO();
    virtual IOBuffer* unlockIO();
    virtual IOBuffer* resetIO();
    virtual IOBuffer* execute(int command);
    virtual IOBuffer* channel(Object* channel);
    virtual IOBuffer* littleEndianDevice(bool on);
    virtual int getSizeHint();
    virtual IOBuffer* activate() { return this; }
    virtual IOBuffer* deactivate() { return this; }
    [[noreturn]] void surrender();

    // Settings.
    const char* name() const override;
    IOBuffer* name(const char* text);
    const char* givenName() const { return name_; }
    int readTerm() const { return readTerm_; }
    IOBuffer* readTerm(int c);
    const char* readTermStr() const;
    IOBuffer* readTermStr(const char* text);
    static constexpr double defaultTimeout = 60.0;
    double timeout() const { return timeout_; }
    IOBuffer* timeout(double seconds);
    const char* arraySep() const { return arraySep_; }
    IOBuffer* arraySep(const char* text);
    virtual const char* strArraySep() const { return arraySep_; }
    static const char* defaultArraySep() { return " "; }
    bool arrayFormat() const { return arrayFormat_; }
    IOBuffer* arrayFormat(bool on);
    bool multiFieldSyntax() const { return multiFieldSyntax_; }
    IOBuffer* multiFieldSyntax(bool on);
    bool consumeFieldTerminators() const { return consumeTerminators_; }
    IOBuffer* consumeFieldTerminators(bool on);
    const char* eolSequence() const { return eolSequence_; }
    IOBuffer* eolSequence(const char* text);
    std::int16_t rwMode() const { return rwMode_; }
    IOBuffer* rwMode(int mode);
    bool isReadMode() const { return rwMode_ == ReadMode; }
    bool isWriteMode() const { return rwMode_ == WriteMode; }
    bool isAppendMode() const { return rwMode_ == AppendMode; }
    bool eofFound() const { return eofFound_; }
    IOBuffer* eofFound(bool on);
    bool littleEndianDevice() const { return littleEndian_; }
    bool needSwap() const { return needSwap_; }
    Object* ioChannel() const { return channel_; }
    IOBuffer* ioChannel(Object* channel);
    const char* ioChannelName() const;
    static const char* convertToQStr(const char* text);
    static const char* revertFromQStr(const char* text);
    std::int32_t inputLimit() const { return inputLimit_; }
    IOBuffer* inputLimit(std::int32_t bytes);

    // Buffer management.
    std::int32_t capacity() const { return capacity_; }
    std::int32_t length() const { return length_; }
    std::int32_t position() const { return position_; }
    // Unread bytes (read mode) or bytes waiting to be sent (write mode).
    const char* bufferData() const { return buffer_; }
    IOBuffer* ioBufferCapacity(std::int32_t n);
    IOBuffer* flushBuffers();
    int getBufferedBytes(int n);
    IOBuffer* readBytes(int n);
    IOBuffer* readBytesIntoCount(void* destination, int n);

    // Scanning primitives.
    int nextChar();
    int peekAhead();
    IOBuffer* unGetChar(int c);
    bool more();
    int findNextText();
    int findNextToken();
    int findNextToken(bool separatorsAreData);
    int findNextNumber(int kind);
    IOBuffer* findChar(int c);

    // Typed readers.
    std::int32_t nextInt16() { return nextInt32(); }
    std::int32_t nextInt32();
    std::int32_t nextBool();
    std::int32_t nextOctal();
    std::int32_t nextHex();
    double nextReal();
    double nextTime();
    std::int64_t nextDate();
    const double* nextCoord(int n);
    void nextComplex(double& re, double& im);
    void nextPComplex(int units, double& mag, double& phase);
    const char* nextString(bool quoted);
    const char* nextCharsToEnd(int n, bool toEnd);
    const char* nextCharsIncluding(const char* set);
    const char* nextCharsExcluding(const char* set);
    const char* readBinaryStr();
    // The character right after the last real read was ")".
    static bool closingParenFound();

    // Writers.
    IOBuffer* writeBytesCount(const void* bytes, int n);
    IOBuffer* writeStrBytes(const char* text);
    IOBuffer* writeBinaryStr(const char* text);
    IOBuffer* writeBufferContents(bool eol);
    // One element's text, by its offset in the value.
    using ElementText = std::function<std::string(std::int32_t)>;
    // n elements from first on, stride apart, with separator between them.
    IOBuffer* writeRow(std::int32_t n, std::int32_t first, std::int32_t stride, const char* separator,
                       const ElementText& text);
    // Dimensions dim to lastDim (from 1) of an array value from element first on: each
    // innermost row one line, each outer dimension one more end of line after each block.
    IOBuffer* writeArrayRows(const Container* value, int dim, int lastDim, std::int32_t first,
                             const char* separator, const ElementText& text);
    // writeArrayRows with the elements in format; QSTR elements (encoding 3) are quoted, and cut to limit characters when limitFlag is set.
    IOBuffer* writeSubArray(const Container* value, int dim, int lastDim, int encoding, int angleUnits,
                            const char* format, int width, bool limitFlag, int limit, std::int32_t first);
    // One element's text for writeSubArray; a path kind formats multi-field elements its way.
    virtual const char* elementText(const Container* value, std::int32_t index, int encoding, int angleUnits,
                                    const char* format, int width);

    // Block-text reader.
    const char* nextKey();
    const char* nextArg();
    const char* nextToken();
    bool findBlockOpener();
    IOBuffer* findClosure();
    // The rest of the block whose "(" has been read, through its matching ")", in the
    // scratch text (a parenthesis inside a quoted text does not count).
    const char* restOfBlock();

    // Block-text writer.
    IOBuffer* openBlock();
    IOBuffer* openBlockAt(int depth);
    IOBuffer* closeBlock();
    IOBuffer* closeBlockAt(int depth);
    IOBuffer* atPutName(int depth, const char* key);
    IOBuffer* atPutNameValue(int depth, const char* key, const char* value);
    IOBuffer* atPutNameStr(int depth, const char* key, const char* text);
    IOBuffer* atPutValue(int depth, const char* value);
    IOBuffer* atPutStr(int depth, const char* text);
    IOBuffer* putFieldName(const char* field);
    IOBuffer* put(const Object* object);
    IOBuffer* putValue(const char* value);
    IOBuffer* putStr(const char* text);
    IOBuffer* putChar(int c);
    IOBuffer* putInt(long n);
    IOBuffer* putLong(long n) { return putInt(n); }
    IOBuffer* putShort(std::int16_t n);
    IOBuffer* putReal(double x);
    IOBuffer* newLine();

    // Binary blocks: "#" digit-count count data, or "#A"/"#T" and a two-byte count.
    IOBuffer* writeBlockHeader(std::int64_t count);
    // Reads a header and makes its data available at the position; answers the byte
    // count. definite tells whether it was the "#" digit form.
    std::int32_t readBlockHeader(bool* definite = nullptr);

protected:
    // Switches to read mode, or to write mode unless writing or appending already.
    void toReadMode();
    void toWriteMode();
    // Room for n more valid bytes after length (read mode), within the input limit.
    void reserveInput(std::int64_t n);
    // Appends n bytes after the valid ones, first dropping them all when all were read;
    // keeps the terminating NUL.
    void appendInput(const void* bytes, int n);
    // Drops every valid byte when all have been read.
    void dropConsumed();
    bool exhausted() const { return position_ >= length_; }
    // Asks the device for bytes until out holds n (got are there already) or it has no
    // more; answers how many out holds.
    int deviceBytesInto(char* out, int got, int n);
    // Refills until k unread bytes are buffered; false when the data ends first.
    bool buffered(int k);
    // One refill with getBufferedText when the buffer is exhausted; false when nothing came.
    bool refill();
    void skipFieldTerminator();
    // Makes the whole field of number characters at the position buffered, with the byte
    // after it, refilling while it runs to the end of the buffer.
    void bufferField();
    [[noreturn]] void notFound(const char* what) const;
    // The scratch text with room for n bytes; more than the input limit raises 403.
    char* scratchRoom(std::int64_t n);
    [[noreturn]] void overLimit(const char* what);
    // The scratch text ended after its first n bytes.
    const char* scratchText(std::int64_t n);
    // Read mode with at least one byte buffered; none left raises 701 with the end found.
    void startCharsRead();
    // Puts c at offset n of the scratch text, keeping room for a NUL after it.
    void scratchPut(std::int64_t& n, char c) {
        char* out = scratchRoom(n + 2);
        out[n] = c;
        ++n;
    }
    // Puts the count bytes at offset n of the scratch text in one copy, keeping room for
    // a NUL after them.
    void scratchPutRun(std::int64_t& n, const char* bytes, std::int64_t count);

    char* name_ = nullptr;
    Object* channel_ = nullptr;
    std::uint8_t readTerm_ = '\n';
    bool consumeTerminators_ = true;
    double timeout_ = defaultTimeout;
    char* arraySep_ = nullptr;
    bool arrayFormat_ = true;
    bool multiFieldSyntax_ = true;
    char* eolSequence_ = nullptr;
    std::int16_t rwMode_ = NoMode;
    char* buffer_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t length_ = 0;
    std::int32_t position_ = 0;
    bool eofFound_ = false;
    bool littleEndian_ = true;
    bool needSwap_ = false;
    bool separatorsAreData_ = false;
    std::int32_t inputLimit_ = defaultInputLimit;

private:
    void putIndent(int depth);
    // Skips a quoted text whose opening quote has been read; false when the data ends first.
    bool skipQuoted(std::int64_t* copied);
};

// The scratch text shared by the readers: room for n bytes, contents kept.
char* ioScratch(std::int64_t n);

}  // namespace qel
