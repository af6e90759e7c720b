// IOBuffer as a block-text reader and writer (the operations of Stream under the same
// names), and the headers of binary blocks.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/stream.h"
#include "textio/blockheader.h"
#include "textio/iobuffer.h"

namespace qel {

// Block-text reader.

const char* IOBuffer::nextToken() {
    toReadMode();
    if (findNextText() == 0) notFound("String Value");
    // A quoted text may hold blanks and parentheses, so it can't go through the loop below, which
    // stops at both.
    if (buffer_[position_] == '"') return nextString(true);
    std::int64_t n = 0;
    for (;;) {
        // A token may run over the end of the buffer, so it is gathered in the scratch text across
        // refills. The end of the data ends the token without an error.
        if (exhausted() && !refill()) break;
        const char c = buffer_[position_];
        // The ")" stays unread for findClosure or findBlockOpener to see. The cast keeps bytes
        // above 127 from comparing as negative and ending the token.
        if (static_cast<unsigned char>(c) <= ' ' || c == ')') break;
        scratchPut(n, c);
        ++position_;
    }
    return scratchText(n);
}

const char* IOBuffer::nextArg() { return nextToken(); }

bool IOBuffer::findBlockOpener() {
    for (;;) {
        const int c = nextChar();
        if (c == '(') return true;
        if (c == 0) return false;
        if (c == ')') {
            // This ")" closes the enclosing block. Putting it back lets a loop over nextKey end
            // with null and findClosure still find it.
            unGetChar(c);
            return false;
        }
        // Parentheses inside a quoted text are data, so the whole text is passed over before the
        // search goes on.
        if (c == '"' && !skipQuoted(nullptr)) {
            eofFound_ = true;
            errorNumber(701);
        }
    }
}

// Null means the enclosing block has no further inner block, or that the data ended.
const char* IOBuffer::nextKey() { return findBlockOpener() ? nextToken() : nullptr; }

IOBuffer* IOBuffer::findClosure() {
    toReadMode();
    // Depth starts at 1 because the caller has already read the "(" of this block. For "a (b) c)"
    // it goes 2, 1, 0 and stops just after the last ")".
    for (int depth = 1; depth > 0;) {
        if (exhausted() && !refill()) {
            eofFound_ = true;
            errorNumberWithStr(701, "while searching for block closure");
        }
        const char c = buffer_[position_++];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == '"' && !skipQuoted(nullptr)) {
            eofFound_ = true;
            errorNumberWithStr(701, "while searching for block closure");
        }
    }
    return this;
}

const char* IOBuffer::restOfBlock() {
    toReadMode();
    std::int64_t n = 0;
    for (int depth = 1; depth > 0;) {
        if (exhausted() && !refill()) {
            eofFound_ = true;
            errorNumberWithStr(701, "while searching for block closure");
        }
        const char c = buffer_[position_++];
        // Copied before the depth is tested, so the answer includes the closing ")": after "(" the
        // input "a (b)) x" gives "a (b))" and leaves " x" unread.
        scratchPut(n, c);
        if (c == '(') ++depth;
        if (c == ')') --depth;
        // Passing n lets the quoted text join the copy and moves the offset past it; findClosure
        // passes null because it keeps nothing.
        if (c == '"' && !skipQuoted(&n)) {
            eofFound_ = true;
            errorNumberWithStr(701, "while searching for block closure");
        }
    }
    return scratchText(n);
}

// Block-text writer.

void IOBuffer::putIndent(int depth) {
    // indentString takes a 16-bit depth, so the value is clamped before narrowing: -2 becomes 0
    // and 40000 becomes 32767.
    writeStrBytes(indentString(static_cast<std::int16_t>(std::clamp(depth, 0, 0x7FFF))));
}

IOBuffer* IOBuffer::openBlock() { return writeStrBytes("("); }

IOBuffer* IOBuffer::openBlockAt(int depth) {
    putIndent(depth);
    return writeStrBytes("(");
}

IOBuffer* IOBuffer::closeBlock() { return writeStrBytes(")\n"); }

IOBuffer* IOBuffer::closeBlockAt(int depth) {
    putIndent(depth);
    return writeStrBytes(")\n");
}

// Leaves the block open, so the caller must write the ")" itself, as atPutNameValue and
// atPutNameStr do.
IOBuffer* IOBuffer::atPutName(int depth, const char* key) {
    openBlockAt(depth);
    return writeStrBytes(key);
}

// The value goes out as it stands, so it must already be valid block text. Key n with value 5
// gives the indent, then "(n 5)" and an end of line.
IOBuffer* IOBuffer::atPutNameValue(int depth, const char* key, const char* value) {
    atPutName(depth, key)->writeStrBytes(" ")->writeStrBytes(value);
    return writeStrBytes(")\n");
}

// Like atPutNameValue, but the text is quoted first, so that blanks or parentheses in it read back
// as one token.
IOBuffer* IOBuffer::atPutNameStr(int depth, const char* key, const char* text) {
    atPutName(depth, key)->writeStrBytes(" ")->writeStrBytes(convertToQStr(text));
    return writeStrBytes(")\n");
}

IOBuffer* IOBuffer::atPutValue(int depth, const char* value) {
    putIndent(depth);
    return writeStrBytes(value);
}

IOBuffer* IOBuffer::atPutStr(int depth, const char* text) {
    putIndent(depth);
    return writeStrBytes(convertToQStr(text));
}

IOBuffer* IOBuffer::putFieldName(const char* field) {
    writeStrBytes(" (\"")->writeStrBytes(field);
    return writeStrBytes("\" ");
}

IOBuffer* IOBuffer::put(const Object* object) {
    writeStrBytes(" ");
    // A null object leaves just the separating space.
    return object ? writeStrBytes(object->str()) : this;
}

IOBuffer* IOBuffer::putValue(const char* value) { return writeStrBytes(" ")->writeStrBytes(value); }

IOBuffer* IOBuffer::putStr(const char* text) { return writeStrBytes(" ")->writeStrBytes(convertToQStr(text)); }

IOBuffer* IOBuffer::putChar(int c) {
    const char byte = static_cast<char>(c);
    return writeBytesCount(&byte, 1);
}

IOBuffer* IOBuffer::putInt(long n) {
    // Room for the space, a sign, the 19 digits of a 64-bit value and the NUL.
    char text[32];
    std::snprintf(text, sizeof text, " %ld", n);
    return writeStrBytes(text);
}

IOBuffer* IOBuffer::putShort(std::int16_t n) {
    char text[16];
    std::snprintf(text, sizeof text, " %hd", n);
    return writeStrBytes(text);
}

IOBuffer* IOBuffer::putReal(double x) {
    char text[40];
    // Sixteen significant digits, trailing zeros dropped and an exponent where needed: 0.5 gives "
    // 0.5" and 1e20 gives " 1E+20".
    std::snprintf(text, sizeof text, " %.16G", x);
    return writeStrBytes(text);
}

IOBuffer* IOBuffer::newLine() { return writeStrBytes("\n"); }

// Binary block headers.

IOBuffer* IOBuffer::writeBlockHeader(std::int64_t count) {
    // One digit tells how many digits the count has, so nine is the most it can have.
    if (count < 0 || count > 999999999)
        errorNumberWithStrWithStr(403, "Binary block size", "(more than 999999999 bytes)");
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(count));
    char header[20];
    // The length of the count comes first, so a reader knows where the count stops and the data
    // starts: 1500 gives "#41500", and 0 gives "#10".
    std::snprintf(header, sizeof header, "#%d%s", n, digits);
    return writeStrBytes(header);
}

std::int32_t IOBuffer::readBlockHeader(bool* definite) {
    const char c = readBlockForm(*this);
    if (c == '0' || c == 'I')
        errorNumberWithStrWithStr(
            313, c == '0' ? "'#0' form of indefinite binary block" : "'#I' form of indefinite binary block",
            "on this I/O path");
    // What remains is a definite length, "1" to "9" giving the number of count digits, or one of
    // the two letter forms.
    if (!(c >= '1' && c <= '9') && c != 'A' && c != 'T') badBlockForm(*this, c);
    const std::int64_t count = readBlockCount(*this, c);
    // Set before the data is read; a caller that doesn't care passes null.
    if (definite) *definite = c != 'A' && c != 'T';
    readBytes(static_cast<std::int32_t>(count));
    return static_cast<std::int32_t>(count);
}

}  // namespace qel
