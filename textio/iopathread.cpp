// The read side of IOPath: values filled from the path's input in the encoding of a READ
// transaction (TEXT, time stamps, BINARY, BINBLOCK, CONTAINER, IOSTATUS).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/asciichar.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/list.h"
#include "runtime/memstream.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "textio/iopath.h"
#include "textio/iotranscodes.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/int.h"
#include "values/timestamp.h"

namespace qel {

namespace {

// One flag for the whole process, not one per path: filterNAN changes it for whichever IOPath
// reads next. Here convertBinary is its one reader, so it affects binary reals and leaves the text
// readers alone.
bool filterNaN = false;

// An empty list gives 1, which lets a read without a count be treated as one element. A zero among
// the sizes gives 0, so callers test for it before they divide. The product is kept in 64 bits
// because several 32-bit sizes can multiply past 32.
std::int64_t productOf(const std::vector<std::int32_t>& sizes) {
    std::int64_t p = 1;
    for (std::int32_t n : sizes) p *= n;
    return p;
}

// Elements gathered by a read to the end: texts, 32-bit integers, or reals with a number of
// fields per element.
struct Gathered {
    std::vector<std::string> texts;
    std::vector<std::int32_t> ints;
    std::vector<double> reals;
    int fields = 1;

    // A read fills just one of the three vectors, so the sum is the length of that one. Reals are
    // held flat and divided by the fields: 6 doubles with 2 fields are 3 elements.
    std::int64_t count() const {
        return static_cast<std::int64_t>(texts.size() + ints.size()) + static_cast<std::int64_t>(reals.size()) / fields;
    }
};

// One scanned element on its way into a value.
struct Element {
    enum Kind { Text, Int, Reals } kind = Int;
    std::string text;
    std::int32_t integer = 0;
    // Points at storage owned elsewhere, such as the reader's local pair or the buffer nextCoord
    // returns. The next read may overwrite it, so store and gather copy the doubles before another
    // element is read.
    const double* reals = nullptr;
    int fields = 1;
    double one = 0;
};

// Puts one element at a position of a value that shapeValue has already sized. Texts and numbers
// both go in by address, so a text is passed as the address of its char pointer.
void store(Container* value, std::int32_t at, const Element& e) {
    switch (e.kind) {
    case Element::Text: {
        const char* text = e.text.c_str();
        value->scalarValueAtOffset(&text, at);
        break;
    }
    case Element::Int: value->scalarValueAtOffset(&e.integer, at); break;
    case Element::Reals:
        // Not every multi-field class sets its scalar by value: its fields are written in place.
        if (value->isArray())
            value->scalarValueAtOffset(e.reals, at);
        else
            std::memcpy(value->writableBits(), e.reals, sizeof(double) * static_cast<std::size_t>(e.fields));
        break;
    }
}

// Appends a copy of the element, since the reader reuses the same Element for each one. Reals are
// laid out flat, with the field count kept beside them so that count() and finishToEnd can find
// the element borders.
void gather(Gathered& all, const Element& e) {
    switch (e.kind) {
    case Element::Text: all.texts.push_back(e.text); break;
    case Element::Int: all.ints.push_back(e.integer); break;
    case Element::Reals:
        all.fields = e.fields;
        all.reals.insert(all.reals.end(), e.reals, e.reals + e.fields);
        break;
    }
}

// The end of a read to the end: the first dimension takes what was read.
void finishToEnd(IOPath* path, Container* value, const Gathered& all, const std::vector<std::int32_t>& sizes) {
    const std::int64_t k = all.count();
    // The given sizes are the trailing dimensions, and the elements read must fill them evenly.
    // With sizes {3}, 12 elements give the shape {4,3}, while 10 raise 707 with 3 and the
    // remainder 1. No sizes give p = 1 and a plain vector. A size of 0 allows no elements at all.
    const std::int64_t p = productOf(sizes);
    if (p == 0 ? k != 0 : k % p != 0)
        path->errorNumberWithIntWithInt(707, static_cast<long>(p), static_cast<long>(p ? k % p : k));
    if (value->isIndirect()) value->zeroDataBlock();
    std::vector<std::int32_t> dims{static_cast<std::int32_t>(p ? k / p : 0)};
    dims.insert(dims.end(), sizes.begin(), sizes.end());
    IOPath::shapeValue(value, dims);
    // Numbers stored just as they were gathered are copied in one block.
    const void* block = !all.ints.empty() ? static_cast<const void*>(all.ints.data()) : all.reals.data();
    // The size of one gathered element, compared below with the value's own element size. Integers
    // bound for a REAL value are 4 bytes against 8, so they miss the block copy and go through
    // scalarValueAtOffset one at a time.
    const std::size_t bytes =
        !all.ints.empty() ? sizeof(std::int32_t) : sizeof(double) * static_cast<std::size_t>(all.fields);
    if (all.texts.empty() && k > 0 && value->isArray() && static_cast<std::size_t>(value->elementSize()) == bytes) {
        std::memcpy(value->writableBits(), block, bytes * static_cast<std::size_t>(k));
        path->eofFound(false);
        return;
    }
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(k); ++i) {
        if (!all.texts.empty()) {
            const char* text = all.texts[static_cast<std::size_t>(i)].c_str();
            value->scalarValueAtOffset(&text, i);
        } else if (!all.ints.empty()) {
            value->scalarValueAtOffset(&all.ints[static_cast<std::size_t>(i)], i);
        } else {
            // Index of the element's first double in the flat store: with 3 fields, element 2
            // starts at 6.
            const std::size_t first = static_cast<std::size_t>(i) * static_cast<std::size_t>(all.fields);
            value->scalarValueAtOffset(&all.reals[first], i);
        }
    }
    path->eofFound(false);
}

// Reads elements to the end of the data: an end of data (701) or no value found (405)
// after the first element ends the read quietly.
template <class ReadOne>
void readToEnd(IOPath* path, Container* value, const std::vector<std::int32_t>& sizes, ReadOne&& readOne) {
    Gathered all;
    bool ended = false;
    while (!ended) {
        // The element is read and gathered inside one guard, so a read that fails adds nothing and
        // the elements before it stay usable.
        escGuard([&] { gather(all, readOne()); },
                 [&](int code) {
                     // With nothing gathered yet, even an end of data is passed on, so a read to
                     // the end of empty input fails instead of giving an empty array. Other codes
                     // are passed on however much was read.
                     if ((code != 701 && code != 405) || all.count() == 0) path->propagateError();
                     // The end mark is set while the gathered elements are being finished and is
                     // cleared in finishToEnd once the value is filled, so that a completed read
                     // does not leave the path at its end.
                     path->eofFound(true);
                     path->clearError();
                     ended = true;
                 });
    }
    finishToEnd(path, value, all, sizes);
}

// The elements the sizes shape the value to, or all there are when toEnd.
template <class ReadOne>
void readElements(IOPath* path, Container* value, const std::vector<std::int32_t>& sizes, bool toEnd,
                  ReadOne&& readOne) {
    if (toEnd) return readToEnd(path, value, sizes, readOne);
    // The loop runs over the count the value reports after shaping, not over the product of the
    // sizes. Without sizes the value is a scalar and gets its single element.
    const std::int32_t n = IOPath::shapeValue(value, sizes);
    for (std::int32_t i = 0; i < n; ++i) store(value, i, readOne());
}

}  // namespace

void IOPath::filterNAN(bool on) { filterNaN = on; }
bool IOPath::filterNAN() { return filterNaN; }

// Text.

std::string IOPath::readWidthText(int width) {
    // Reads a text field of at most width bytes. An unquoted field stops early at a line end and
    // takes just what is already in the buffer. A quoted one is read whole to its closing quote
    // and shortened afterwards, so the rest of the quoted text is consumed too.
    const int first = findNextToken(true);
    if (first == 0) notFound("String value");
    std::string text;
    if (first == '"') {
        text = nextString(true);
    } else {
        while (position_ < length_ && static_cast<int>(text.size()) < width) {
            const char c = buffer_[position_];
            if (c == '\n') break;
            if (c == '\r') {
                ++position_;
                if (position_ < length_ && buffer_[position_] == '\n') ++position_;
                break;
            }
            text += c;
            ++position_;
        }
    }
    if (static_cast<int>(text.size()) > width) {
        // Only a quoted text can be longer than the width here. The cut steps back over UTF-8
        // continuation bytes so that no character is split: with width 4, "abc" followed by a
        // two-byte character has a continuation byte at index 4, so the cut moves to 3 and leaves
        // "abc".
        std::size_t cut = static_cast<std::size_t>(width);
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    if (text.empty()) notFound("String value");
    return text;
}

std::string IOPath::readToken(int termination, const char* set, bool scalar) {
    switch (termination) {
    case TOKEN_PLAIN: {
        const int first = findNextToken();
        if (first == 0) notFound("Required token");
        if (first == '"') return nextString(true);
        std::string token;
        for (;;) {
            if (exhausted() && !refill()) break;
            // The byte is taken as unsigned, because with a signed char the bytes of a UTF-8
            // character would be negative and would pass the test for blanks below. The blank or
            // control byte that ends the token is consumed with it.
            const auto c = static_cast<unsigned char>(buffer_[position_++]);
            if (c <= ' ') break;
            token += static_cast<char>(c);
        }
        if (token.empty()) notFound("Required token");
        return token;
    }
    case TOKEN_INCLUDE:
        for (;;) {
            const std::string token = nextCharsIncluding(set);
            if (!token.empty()) return token;
            // The byte that ended the empty run is not in the set: it separates tokens.
            ++position_;
        }
    case TOKEN_EXCLUDE: {
        std::string token = nextCharsExcluding(set);
        // For several tokens the run of separators after each one is skipped, so that the next
        // read starts on token text: with "," as the set, "a,,b" gives "a" and then "b". A single
        // scalar read leaves the separator in the input, except in 5.0 compatibility mode.
        if (!scalar || is50CompatMode()) {
            for (;;) {
                // The run of separators may go past the buffered bytes, so one more byte is asked
                // for before the input is taken to be at its end.
                if (exhausted()) getBufferedBytes(1);
                if (exhausted()) break;
                const char c = buffer_[position_];
                // A zero byte is skipped like a separator. It is tested apart because strchr would
                // also match it, as the terminator of the set, but cannot be asked at all when the
                // set is null.
                if (c != 0 && !(set && std::strchr(set, c))) break;
                ++position_;
            }
        }
        return token;
    }
    default: raiseNamed(this, NamedError::unknownTokenTermination, termination);
    }
}

// Reads an integer of at most width characters. Characters beyond the width stay in the input:
// "12345" with width 3 gives 123 and leaves "45" for the next read.
std::int32_t IOPath::readWidthNumber(int encoding, int width) {
    static const struct {
        int encoding;
        const char* accepted;
        const char* what;
    } kinds[] = {{ENCODING_INT32, "+-0123456789", "Integer value"},
                 {ENCODING_OCT, "01234567", "Octal value"},
                 {ENCODING_HEX, "0123456789abcdefABCDEF", "Hex value"}};
    // The result is used without a check for the end of the table, so the encoding must be one of
    // the three listed. The caller passes no other.
    const auto* kind =
        std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return k.encoding == encoding; });
    if (findNextToken() == 0) notFound(kind->what);
    bufferField();
    // A negative width counts as zero, which leaves no digits and ends in notFound below.
    int left = std::max(width, 0);
    // The octal prefix is skipped without being charged to the width, unlike the sign and prefix
    // of a hex number, which use it up.
    if (encoding == ENCODING_OCT && position_ + 1 < length_ && buffer_[position_] == '#' &&
        (buffer_[position_ + 1] == 'Q' || buffer_[position_ + 1] == 'q'))
        position_ += 2;
    if (encoding == ENCODING_HEX) {
        // Skips up to n characters and takes them off the width. With width 4, "0xFF12" spends two
        // on the prefix and two on "FF", giving 255.
        auto skip = [&](int n) {
            const int taken = std::min(n, left);
            position_ += taken;
            left -= taken;
        };
        if (buffer_[position_] == '+' || buffer_[position_] == '-') skip(1);
        const char a = buffer_[position_];
        const char b = position_ + 1 < length_ ? buffer_[position_ + 1] : 0;
        if ((a == '0' && (b == 'x' || b == 'X')) || (a == '#' && (b == 'H' || b == 'h'))) skip(2);
    }
    std::string digits;
    // The test for a zero byte is needed because strchr finds the terminator of the accepted set
    // and would let a zero byte in as a digit.
    while (left > 0 && position_ < length_ && std::strchr(kind->accepted, buffer_[position_]) && buffer_[position_]) {
        digits += buffer_[position_++];
        --left;
    }
    const int base = encoding == ENCODING_OCT ? 8 : encoding == ENCODING_HEX ? 16 : 10;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this number's.
    errno = 0;
    const long long value = digits.empty() ? 0 : std::strtoll(digits.c_str(), &end, base);
    if (digits.empty() || end == digits.c_str()) notFound(kind->what);
    // Octal and hex digits give a 32-bit pattern, not a signed quantity, so the range test is
    // passed over: "FFFFFFFF" is 4294967295 as read and becomes -1.
    if (base != 10) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        Object::classRecord()->errorNumberWithStr(403, Container::strForType(15));
    return static_cast<std::int32_t>(value);
}

double IOPath::readWidthReal(int width) {
    if (findNextToken() == 0) notFound("Real value");
    bufferField();
    std::string digits;
    // The width counts characters, signs, point and exponent included: "3.14159" with width 4
    // gives 3.14.
    for (int left = std::max(width, 0); left > 0 && position_ < length_; --left) {
        const char c = buffer_[position_];
        if (!isAsciiDigit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') break;
        digits += c;
        ++position_;
    }
    const char* end = nullptr;
    const double value = sc_strtoreal(digits.c_str(), &end);
    if (digits.empty() || end == digits.c_str()) notFound("Real value");
    return value;
}

IOPath* IOPath::readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
    Container* value, int encoding, int numFields, int angleUnits, int constraint, int fieldWidth, const char* charSet,
    List* count, bool toEnd, bool asQStr) {
    // One reader, readOne, covers the text encodings and is handed to readElements, which calls it
    // for a fixed count or until the data ends. CHAR to the end has its own loop further down.
    if (!value) raiseNamed(this, NamedError::undefinedArgument);
    // Each element's fields are copied whole: the value must have as many as are read.
    if (encoding == ENCODING_COORD && numFields != value->numExplicitFields())
        value->errorNumberWithInt(434, value->numExplicitFields());
    const std::vector<std::int32_t> sizes = countSizes(count);
    // Constraint 1 means that fieldWidth limits each element. For TOKEN the same argument instead
    // carries the kind of termination and goes to readToken unchanged.
    const bool widthGiven = constraint == 1;
    bool scalar = sizes.empty() && !toEnd;

    // Declared outside readOne because the returned element points into them after the call. They
    // are overwritten by the next call, so each element must be stored or gathered first.
    double pair[2];
    Element e;
    auto readOne = [&]() -> const Element& {
        e.kind = Element::Int;
        switch (encoding) {
        case ENCODING_CHAR:
            e.kind = Element::Text;
            e.text = nextCharsToEnd(fieldWidth, false);
            break;
        case ENCODING_STR:
        case ENCODING_QSTR:
            e.kind = Element::Text;
            e.text = widthGiven ? readWidthText(fieldWidth) : nextString(asQStr);
            break;
        case ENCODING_TOKEN:
            e.kind = Element::Text;
            e.text = readToken(constraint, charSet, scalar);
            break;
        case ENCODING_INT32:
            e.integer = widthGiven ? readWidthNumber(encoding, fieldWidth) : nextInt32();
            break;
        case ENCODING_OCT:
            e.integer = widthGiven ? readWidthNumber(encoding, fieldWidth) : nextOctal();
            break;
        case ENCODING_HEX:
            e.integer = widthGiven ? readWidthNumber(encoding, fieldWidth) : nextHex();
            break;
        case ENCODING_REAL:
            e.kind = Element::Reals;
            e.one = widthGiven ? readWidthReal(fieldWidth) : nextReal();
            e.reals = &e.one;
            e.fields = 1;
            break;
        case ENCODING_COORD:
            e.kind = Element::Reals;
            e.reals = nextCoord(numFields);
            e.fields = numFields;
            break;
        case ENCODING_CPX:
        case ENCODING_PCX:
            e.kind = Element::Reals;
            if (encoding == ENCODING_CPX)
                nextComplex(pair[0], pair[1]);
            else
                nextPComplex(angleUnits, pair[0], pair[1]);
            e.reals = pair;
            e.fields = 2;
            break;
        default: raiseNamed(this, NamedError::unknownEncoding, encoding);
        }
        return e;
    };

    if (encoding == ENCODING_CHAR && toEnd) {
        // Input already at its end raises 701 here, since the loop below would take the end mark
        // for a normal finish and return an empty array.
        if (eofFound()) errorNumber(701);
        Gathered all;
        for (;;) {
            std::string chunk = nextCharsToEnd(fieldWidth, true);
            if (eofFound()) break;
            // A chunk shorter than the width means that the data does not divide into whole
            // fields. The length is measured up to the first zero byte. The end mark is cleared
            // before the error is raised.
            if (static_cast<int>(std::strlen(chunk.c_str())) < fieldWidth) {
                eofFound(false);
                notFound("Required number of chars");
            }
            all.texts.push_back(std::move(chunk));
        }
        finishToEnd(this, value, all, sizes);
        return this;
    }
    readElements(this, value, sizes, toEnd, readOne);
    return this;
}

IOPath* IOPath::readTimeStampFormatCountToEnd(Container* value, int kind, List* count, bool toEnd) {
    if (!value) raiseNamed(this, NamedError::undefinedArgument);
    if (!value->isReal()) raiseNamed(this, NamedError::argumentOfWrongType, "REAL");
    if (kind < STAMP_DATE_TIME || kind > STAMP_DELTIME) raiseNamed(this, NamedError::unknownTimeStampFormat);
    const std::vector<std::int32_t> sizes = countSizes(count);
    // The zone offset is fetched once, so one offset holds for the whole read, whatever dates the
    // elements carry.
    const double zone = TimeStamp::offsetFromGMT();
    Element e;
    e.kind = Element::Reals;
    e.reals = &e.one;
    auto readOne = [&]() -> const Element& {
        double day = 0;
        double time = 0;
        switch (kind) {
        case STAMP_DATE_TIME:
            day = static_cast<double>(nextDate());
            time = nextTime();
            // Seconds are made from the day number, the zone offset and the time of day: day 1 at
            // 01:00 with an offset of 18000 gives 86400 + 18000 + 3600 = 108000. TIME_DATE uses
            // the same sum but must read its parts in the opposite order.
            e.one = day * 86400 + zone + time;
            break;
        case STAMP_TIME_DATE:
            time = nextTime();
            day = static_cast<double>(nextDate());
            e.one = day * 86400 + zone + time;
            break;
        case STAMP_DATE: e.one = static_cast<double>(nextDate()) * 86400 + zone; break;
        case STAMP_TIME: e.one = nextTime() + zone; break;
        // Left for STAMP_DELTIME: a span of time has no zone, so no offset is added.
        default: e.one = nextTime(); break;
        }
        return e;
    };
    readElements(this, value, sizes, toEnd, readOne);
    return this;
}

// Binary.

int IOPath::binaryElementSize(int encoding, int numFields) {
    switch (encoding) {
    case ENCODING_INT16: return 2;
    case ENCODING_INT32: return 4;
    case ENCODING_REAL: return 8;
    case ENCODING_COORD: return 8 * std::max(numFields, 1);
    case ENCODING_CPX:
    case ENCODING_PCX: return 16;
    case ENCODING_REAL32: return 4;
    case ENCODING_BYTE: return 1;
    default: return 0;
    }
}

// Raises unless the value's class matches the encoding. The raw bytes are later put straight into
// the value's storage, so a class with smaller elements would be overrun. For COORD the number of
// fields must agree as well.
void IOPath::checkBinaryClass(const Container* value, int encoding, int numFields) const {
    if (encoding == ENCODING_COORD && value->isCoord() && numFields != value->numExplicitFields())
        value->errorNumberWithInt(434, value->numExplicitFields());
    switch (encoding) {
    case ENCODING_STR:
        if (!value->isCString()) raiseNamed(this, NamedError::argumentOfWrongType, "text");
        break;
    case ENCODING_INT16:
    case ENCODING_INT32:
    case ENCODING_BYTE:
        if (!value->isLongInt()) raiseNamed(this, NamedError::argumentOfWrongType, "integer");
        break;
    case ENCODING_REAL:
    case ENCODING_REAL32:
        if (!value->isReal()) raiseNamed(this, NamedError::argumentOfWrongType, "real");
        break;
    case ENCODING_COORD:
        if (!value->isCoord()) raiseNamed(this, NamedError::argumentOfWrongType, "coord");
        break;
    case ENCODING_CPX:
        if (!value->isComplex()) raiseNamed(this, NamedError::argumentOfWrongType, "complex");
        break;
    case ENCODING_PCX:
        if (!value->isPComplex()) raiseNamed(this, NamedError::argumentOfWrongType, "pcomplex");
        break;
    default: raiseNamed(this, NamedError::unknownBinaryEncoding, encoding);
    }
}

// Turns n raw elements, packed at the start of the value's storage, into the value's own format in
// place. The value must already be shaped to n elements.
void IOPath::convertBinary(Container* value, int encoding, int angleUnits, std::int32_t n) {
    auto* bytes = static_cast<unsigned char*>(value->writableBits());
    auto* ints = reinterpret_cast<std::int32_t*>(bytes);
    auto* reals = reinterpret_cast<double*>(bytes);
    auto checked = [](double x) { return filterNaN ? numCheckedDouble(x) : x; };
    switch (encoding) {
    case ENCODING_INT16:
        // Widening runs from the last element to the first. Going forward, element 0 would write
        // bytes 0 to 3 and destroy raw element 1 in bytes 2 and 3. BYTE and REAL32 go backward for
        // the same reason.
        for (std::int32_t i = n - 1; i >= 0; --i) {
            std::uint16_t raw;
            std::memcpy(&raw, bytes + 2 * i, 2);
            if (needSwap_) raw = static_cast<std::uint16_t>(raw >> 8 | raw << 8);
            // The cast through a signed 16-bit type carries the sign over: 0xFFFE becomes -2. The
            // BYTE case has no such cast, so its values run from 0 to 255.
            ints[i] = static_cast<std::int16_t>(raw);
        }
        break;
    case ENCODING_INT32:
        if (needSwap_)
            for (std::int32_t i = 0; i < n; ++i) sc_swap4(ints + i);
        break;
    case ENCODING_BYTE:
        for (std::int32_t i = n - 1; i >= 0; --i) ints[i] = bytes[i];
        break;
    case ENCODING_REAL32:
        for (std::int32_t i = n - 1; i >= 0; --i) {
            std::uint32_t raw;
            std::memcpy(&raw, bytes + 4 * i, 4);
            if (needSwap_) raw = __builtin_bswap32(raw);
            float x;
            std::memcpy(&x, &raw, 4);
            reals[i] = filterNaN ? numCheckedFloat(x) : static_cast<double>(x);
        }
        break;
    default: {
        // The remaining encodings are made of whole doubles, so they are handled as one flat run:
        // 3 complex numbers are 6 doubles. The value's own field count may be used since
        // checkBinaryClass has matched it.
        const std::int64_t doubles =
            static_cast<std::int64_t>(n) * binaryElementSize(encoding, value->numExplicitFields()) / 8;
        for (std::int64_t i = 0; i < doubles; ++i) {
            // The swap has to come before the NaN check, because until then the bytes do not form
            // the number that was sent.
            if (needSwap_) sc_swap64(reals + i);
            reals[i] = checked(reals[i]);
        }
        if (encoding == ENCODING_PCX && (angleUnits == ANGLE_DEG || angleUnits == ANGLE_GRAD)) {
            const double factor = angleUnits == ANGLE_DEG ? 0.017453292519943295 : 0.015707963267948967;
            // Starts at 1 and steps by 2 to reach the phase of each pair and leave the magnitude
            // alone. A phase of 180 in degrees becomes about 3.14159.
            for (std::int64_t i = 1; i < doubles; i += 2) reals[i] *= factor;
        }
        break;
    }
    }
}

void IOPath::readBinaryShaped(Container* value, int encoding, int numFields, int angleUnits,
                              const std::vector<std::int32_t>& sizes, bool toEnd) {
    checkBinaryClass(value, encoding, numFields);
    const int size = binaryElementSize(encoding, numFields);
    if (encoding == ENCODING_STR) {
        if (!toEnd) {
            const std::int32_t n = shapeValue(value, sizes);
            // The value must take the full requested shape. If it reports another count, the
            // number of elements read would not match the number asked for.
            if (n != productOf(sizes)) raiseNamed(this, NamedError::binarySizesDiffer);
            for (std::int32_t i = 0; i < n; ++i) {
                const char* text = readBinaryStr();
                value->scalarValueAtOffset(&text, i);
            }
            return;
        }
        Gathered all;
        bool ended = false;
        while (!ended && !eofFound()) {
            escGuard(
                [&] {
                    const char* text = readBinaryStr();
                    // A read that met the end without a byte holds no text.
                    if (*text || !eofFound()) all.texts.emplace_back(text);
                },
                     [&](int code) {
                         // An end of data after at least one text finishes the read. With no text
                         // gathered it is passed on, as is any other error.
                         if (code != 701 || all.texts.empty()) propagateError();
                         clearError();
                         ended = true;
                     });
        }
        finishToEnd(this, value, all, sizes);
        return;
    }
    if (!toEnd) {
        const std::int64_t n = shapeValue(value, sizes);
        if (n != productOf(sizes)) raiseNamed(this, NamedError::binarySizesDiffer);
        // Raw elements are at most as large as the value's own, so they fit in its storage and
        // convertBinary can widen them there without a second buffer.
        readBytesIntoCount(value->writableBits(), static_cast<int>(n * size));
        convertBinary(value, encoding, angleUnits, static_cast<std::int32_t>(n));
        return;
    }
    // To the end: whatever is buffered, then the device until it has nothing more.
    std::vector<char> bytes(static_cast<std::size_t>(std::max(length_ - position_, 0)));
    if (!bytes.empty()) std::memcpy(bytes.data(), buffer_ + position_, bytes.size());
    // The buffered bytes now belong to the local copy. The buffer is emptied so that they are not
    // delivered a second time by a later read.
    position_ = length_ = 0;
    buffer_[0] = 0;
    const int hint = std::max(getSizeHint(), 1);
    // Requests alternate between the size hint and a single byte: a hint of 512 asks for 512, 1,
    // 512, 1 and so on. The first request that brings nothing ends the loop, and an error result
    // counts as nothing.
    for (int ask = hint;; ask = ask == 1 ? hint : 1) {
        // Tested on the amount asked for, before the vector grows, so the limit can be met
        // although the device would have sent less.
        if (static_cast<std::int64_t>(bytes.size()) + ask > inputLimit_) overLimit("Input size");
        const std::size_t had = bytes.size();
        bytes.resize(had + static_cast<std::size_t>(ask));
        const int got = std::max(getBytesIntoCount(bytes.data() + had, ask), 0);
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0) break;
    }
    if (bytes.empty()) errorNumber(701);
    eofFound(true);
    // The divisor is not 0: text has returned earlier, and checkBinaryClass has refused encodings
    // without a size. 14 bytes of 4-byte integers raise 708 with 14 and 4.
    if (bytes.size() % static_cast<std::size_t>(size) != 0)
        errorNumberWithIntWithInt(708, static_cast<long>(bytes.size()), size);
    const std::int64_t k = static_cast<std::int64_t>(bytes.size()) / size;
    const std::int64_t p = productOf(sizes);
    if (p == 0 ? k != 0 : k % p != 0)
        errorNumberWithIntWithInt(707, static_cast<long>(p), static_cast<long>(p ? k % p : k));
    if (value->isIndirect()) value->zeroDataBlock();
    std::vector<std::int32_t> dims{static_cast<std::int32_t>(p ? k / p : 0)};
    dims.insert(dims.end(), sizes.begin(), sizes.end());
    shapeValue(value, dims);
    if (!bytes.empty()) std::memcpy(value->writableBits(), bytes.data(), bytes.size());
    convertBinary(value, encoding, angleUnits, static_cast<std::int32_t>(k));
    eofFound(false);
}

IOPath* IOPath::readBinaryEncodingNumFieldsAngleUnitsCountToEnd(Container* value, int encoding, int numFields,
                                                                int angleUnits, List* count, bool toEnd) {
    if (!value) raiseNamed(this, NamedError::undefinedArgument);
    readBinaryShaped(value, encoding, numFields, angleUnits, countSizes(count), toEnd);
    return this;
}

IOPath* IOPath::readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(Container* value, int encoding, int numFields,
                                                                       int angleUnits, List* count, bool consumeEOL) {
    if (!value) raiseNamed(this, NamedError::undefinedArgument);
    const int size = binaryElementSize(encoding, numFields);
    // Encoding and class are checked before the header is read, so a wrong argument consumes
    // nothing of the block.
    if (size == 0) raiseNamed(this, NamedError::unknownBinaryEncoding, encoding);
    checkBinaryClass(value, encoding, numFields);
    bool definite = false;
    const std::int32_t bytes = readBlockHeader(&definite);
    const std::int64_t k = bytes / size;
    std::vector<std::int32_t> sizes = countSizes(count);
    const std::int64_t p = productOf(sizes);
    if (p == 0 ? k != 0 : k % p != 0) {
        addErrorInfo("Not enough data to fill the last dimension");
        errorNumberWithIntWithInt(707, static_cast<long>(p), static_cast<long>(p ? k % p : k));
    }
    // The header's length decides the first dimension: 48 bytes of INT32 with a count of 3 are 12
    // elements, shaped {4,3}. The sizes then cover the whole block, so the data can be read as a
    // fixed count instead of to the end.
    sizes.insert(sizes.begin(), static_cast<std::int32_t>(p ? k / p : 0));
    shapeValue(value, sizes);
    readBinaryShaped(value, encoding, numFields, angleUnits, sizes, false);
    // Only a block of definite length has its following byte taken here, and that byte is dropped
    // without being checked.
    if (definite && consumeEOL) {
        char end;
        readBytesIntoCount(&end, 1);
    }
    return this;
}

// Saved values.

Container* IOPath::readObject() {
    // The terminator setting is switched off while the type key is read, and the guard object puts
    // the earlier setting back when the function is left.
    const bool consumed = consumeFieldTerminators();
    consumeFieldTerminators(false);
    struct Restore {
        IOPath* path;
        bool on;
        ~Restore() { path->consumeFieldTerminators(on); }
    } restore{this, consumed};
    const char* key = nextKey();
    if (!key) errorNumberWithStrWithStr(405, "'(<type> ...'", "in input data");
    const std::string type = key;
    bool known = true;
    // Probes the type name first, so that an unknown one is reported as 641 with its name instead
    // of the lookup's own error. The handler just notes the failure, and the new error is raised
    // after the guard has ended.
    escGuard([&] { Container::typeForStr(type.c_str()); },
             [&](int) {
                 clearError();
                 known = false;
             });
    if (!known) errorNumberWithStrWithStr(641, "object data type ", type.c_str());
    Owned<Container> value(Container::ofTypeStr(type.c_str()));
    if (!value) errorNumberWithStrWithStr(641, "object data type ", type.c_str());
    // The value reads its saved form from a stream over the rest of its block.
    Owned<MemStream> reader(MemStream::new_());
    reader->readFromMemory(sc_strdup(restOfBlock()));
    // The value is still held by its owner while it is being filled, so an error in the saved form
    // does not leak it. After release the caller owns it.
    value->getFrom(reader.get());
    return value.release();
}

// Status of the interface.

IOPath* IOPath::getStatusPara(Container* value, std::int16_t selector) {
    if (!value) raiseNamed(this, NamedError::undefinedArgument);
    // The path is put in read mode before the status is asked for, and it stays in that mode
    // afterwards.
    if (rwMode() != ReadMode) rwMode(ReadMode);
    const auto status = static_cast<std::int16_t>(getStatus(selector));
    // The result is a single number, so an array is first reduced to a scalar.
    if (value->isArray()) value->numDims(0);
    if (value->isShortInt()) {
        value->scalarValue(&status);
        return this;
    }
    if (!value->canBe(Int::classRecord())) errorNumberWithStrWithStr(464, value->typeStr(), "integer");
    Owned<Int> held(Int::new_());
    held->shortValue(status);
    Container* converted = held->as(value->class_());
    if (!converted) errorNumberWithStrWithStr(464, value->typeStr(), "integer");
    value->scalarValue(converted->rawBits());
    return this;
}

// A null list gives no sizes, which callers read as a scalar, or as a plain vector when reading to
// the end. A null entry counts as 0, and a negative one raises 404.
std::vector<std::int32_t> IOPath::countSizes(List* count) const {
    std::vector<std::int32_t> sizes;
    if (!count) return sizes;
    for (int k = 0; k < count->size(); ++k) {
        auto* entry = static_cast<Container*>(count->at(k));
        const std::int32_t n = entry ? entry->longValue() : 0;
        if (n < 0) {
            addErrorInfo("Count transaction field");
            errorNumber(404);
        }
        sizes.push_back(n);
    }
    return sizes;
}

std::int32_t IOPath::shapeValue(Container* value, const std::vector<std::int32_t>& sizes) {
    // The number of dimensions is set before the sizes, because dimSizes receives a bare pointer
    // without a length. An empty list makes the value a scalar.
    value->numDims(static_cast<std::int16_t>(sizes.size()));
    if (!sizes.empty()) value->dimSizes(sizes.data());
    return value->curNumElements();
}

}  // namespace qel
