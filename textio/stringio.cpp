/*
 * Walks an array of texts with one cursor, line_ for the element and column_ for the byte in it,
 * which reading, stepping back and writing share. The line feed after an element is not stored: it
 * is due when column_ equals the element's length, and taking it moves the cursor to the next
 * element.
 */
#include "textio/stringio.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(StringIO, nullptr);

StringIO* StringIO::readFromCString(Container* value) {
    value_ = value ? static_cast<CString*>(value->as(CString::classRecord())) : nullptr;
    rwMode_ = 1;
    line_ = column_ = 0;
    return this;
}

StringIO* StringIO::writeToCString(CString* value) {
    rwMode_ = 2;
    value_ = value;
    clear();
    return this;
}

void StringIO::clear() {
    line_ = column_ = 0;
    if (value_) value_->curNumElements(0);
}

std::int32_t StringIO::elements() const {
    if (!value_) return 0;
    // A value without dimensions is a single text and counts as one line.
    return value_->numDims() == 0 ? 1 : value_->curNumElements();
}

std::int32_t StringIO::lengthOf(std::int32_t line) const {
    const char* text = value_->textAt(line);
    return text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
}

int StringIO::getChar() {
    if (line_ >= elements()) return -1;
    if (column_ >= lengthOf(line_)) {
        column_ = 0;
        ++line_;
        return '\n';
    }
    return static_cast<unsigned char>(value_->textAt(line_)[column_++]);
}

void StringIO::unGetChar() {
    if (line_ == 0 && column_ == 0) errorNumberWithStrWithStr(313, "unGetChar:", " at the start of the text");
    if (--column_ < 0) {
        --line_;
        column_ = lengthOf(line_);
    }
}

int StringIO::getTextIntoCountTermChar(char* into, int room, int term) {
    if (room <= 0 || line_ >= elements()) return 0;
    const char* text = value_->textAt(line_);
    const std::int32_t left = lengthOf(line_) - column_;
    int n = std::min(left, room);
    std::memcpy(into, text + column_, static_cast<std::size_t>(n));
    // Room to spare means the element's rest was copied whole: "abc" with room 8 gives 4 bytes,
    // with room 3 only the letters, and the line feed waits for the next call.
    if (n < room) into[n++] = '\n';
    if (term)
        if (const void* at = std::memchr(into, term, static_cast<std::size_t>(n)))
            n = static_cast<int>(static_cast<const char*>(at) - into) + 1;
    column_ += n;
    // Past the length, the line feed was taken too; at the length it is still due.
    if (column_ > lengthOf(line_)) {
        column_ = 0;
        ++line_;
    }
    return n;
}

int StringIO::getBytesIntoCount(void* into, int count) {
    auto* out = static_cast<char*>(into);
    int n = 0;
    while (n < count && line_ < elements()) {
        const std::int32_t left = lengthOf(line_) - column_;
        if (left > 0) {
            const int k = std::min(left, count - n);
            std::memcpy(out + n, value_->textAt(line_) + column_, static_cast<std::size_t>(k));
            n += k;
            column_ += k;
            continue;
        }
        out[n++] = '\n';
        column_ = 0;
        ++line_;
    }
    return n;
}

void StringIO::putBytesCount(const void* bytes, int count) {
    if (!value_ || count <= 0) return;
    const char* p = static_cast<const char*>(bytes);
    const char* end = p + count;
    while (p < end) {
        const char* stop = p;
        while (stop < end && *stop != '\n' && *stop != '\0') ++stop;
        const std::string piece(p, stop);
        // An element is made when its first piece comes, so "a\n" leaves one element with line_ at
        // 1, and the next call appends the second.
        if (line_ < value_->curNumElements()) value_->appendAt(piece.c_str(), line_);
        else value_->appendStr(piece.c_str());
        if (stop == end) break;
        ++line_;
        p = stop + 1;
    }
}

}  // namespace qel
