// The write side of an I/O path: values become the text, binary and block bytes of a
// WRITE transaction, appended to the buffer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "textio/fieldformat.h"
#include "textio/iopath.h"
#include "textio/iotranscodes.h"
#include "values/complex.h"
#include "values/coord.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/trigmode.h"
#include "values/tsformat.h"

namespace qel {

namespace {

using ElementText = IOBuffer::ElementText;

// What a writer may ask of count; more than the value holds adds a line and raises 431.
void checkCount(const IOPath* path, const Container* value, std::int32_t count) {
    // Both ends are legal: a count of 0 writes nothing and a count equal to size() writes the
    // whole value. With 5 values, 6 gives "Requested count (6) > num values (5)". Writers call
    // this before they index, so element offsets below count stay inside the value.
    if (count >= 0 && count <= value->size()) return;
    char line[96];
    if (count < 0) std::snprintf(line, sizeof line, "Requested count (%ld) is below 0", static_cast<long>(count));
    else
        std::snprintf(line, sizeof line, "Requested count (%ld) > num values (%ld)", static_cast<long>(count),
                      static_cast<long>(value->size()));
    path->addErrorInfo(line);
    path->errorNumber(431);
}

// Gives back the value itself when it is already of the class or a subclass, otherwise the object
// made by as(). Callers use the result without a null test, so they depend on error 464 not
// returning here. The word is the type name shown in that error.
Container* convert(const IOPath* path, Container* value, ClassRecord* cls, const char* word) {
    if (value->isKindOf(cls)) return value;
    Container* converted = value->as(cls);
    if (!converted) path->errorNumberWithStrWithStr(464, value->typeStr(), word);
    return converted;
}

// A width or precision from the transaction: absent when not given, never negative, and
// refused when no sensible field could be that wide.
int fieldSize(const IOPath* path, bool given, int n, const char* what) {
    // -1 stands for "not given" and is distinct from 0, which is a real size. So an absent width
    // gives -1, a given -5 gives 0, a given 12 gives 12, and 2000000 raises 403.
    if (!given) return -1;
    if (n > IOPath::maxFieldWidth) path->errorNumberWithStrWithStr(403, what, "(more than 1048576)");
    return n < 0 ? 0 : n;
}

// Gives the number that a phase in radians is multiplied by to express it in the chosen unit. The
// range test relies on ANGLE_RAD and ANGLE_GRAD being the lowest and highest of the unit
// constants, so a new unit has to lie between them or the test has to change.
double phaseFactor(const IOPath* path, int units) {
    if (units < ANGLE_RAD || units > ANGLE_GRAD)
        raiseNamed(path, NamedError::unknownAngularUnit, units);
    return trigFactorFromRadians(units, path);
}

// The mark goes between the first separator and the second field and nowhere else. Fields "2" and
// "90" with parentheses, ", " and "@" give "(2, @90)"; without parentheses, with "," and no mark,
// they give "2,90".
std::string joinFields(const std::string* fields, int n, bool parens, const char* sep, const char* secondMark = "") {
    std::string out = parens ? "(" : "";
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += sep;
        if (i == 1) out += secondMark;
        out += fields[i];
    }
    if (parens) out += ")";
    return out;
}

}  // namespace

namespace {

// Elements one after another, or a whole array row by row in block layout.
class ElementWriter {
public:
    // Keeps plain pointers to the path, the value and the separator and owns none of them, so a
    // writer must not outlive the call that made it. The writers below build it as a temporary and
    // use it in the same statement.
    ElementWriter(IOPath* path, const Container* value, const char* separator)
        : path_(path), value_(value), separator_(separator) {}

    void linear(std::int32_t count, const ElementText& text) const {
        path_->writeRow(count, 0, 1, separator_, text);
    }

    // Block layout when the path asks for it and the value is an array.
    void write(std::int32_t count, const ElementText& text) const {
        // Block layout ignores count: the entire array goes out, from dimension 1 to the last. A
        // count smaller than the array therefore shortens the output only in the linear case.
        if (path_->arrayFormat() && value_->isArray())
            path_->writeArrayRows(value_, 1, value_->numDims(), 0, separator_, text);
        else linear(count, text);
    }

private:
    IOPath* path_;
    const Container* value_;
    const char* separator_;
};

}  // namespace

// Default encoding

IOPath* IOPath::writeValueCount(Container* value, std::int32_t count) {
    checkCount(this, value, count);
    // An enum is replaced by its text before the class tests below, so from here on it is laid out
    // exactly as a text value is, separator included. The count has already been checked against
    // the enum itself.
    if (value->isEnum()) {
        Container* text = value->as(CString::classRecord());
        if (!text) raiseNamed(this, NamedError::enumWithoutText);
        value = text;
    }
    // The class is compared exactly, so a subclass of Real takes the general route below. Block
    // layout of two or more dimensions goes there too, because the fast route can write just one
    // row.
    if (value->class_() == Real::classRecord() && (!value->isArray() || !arrayFormat() || value->numDims() == 1)) {
        // With block layout on, a one-dimensional array goes out whole, as in
        // ElementWriter::write: asking for 3 of 10 elements still writes 10. Otherwise count
        // decides.
        writeRealRow(value, arrayFormat() && value->isArray() ? value->dimSizeAt(1) : count, arraySep());
        return this;
    }
    const bool dressed = multiFieldSyntax();
    const Container* v = value;
    const bool plainText = value->class_() == CString::classRecord();
    const ElementText text = [v, dressed, plainText](std::int32_t i) -> std::string {
        const void* element = v->scalarValueAtOffset(i);
        // A text's own format ("%s") prints it as it is: no formatting call per element.
        if (plainText) return v->convertToStr(element);
        // Complex kinds are told whether to use parentheses while the text is made, whereas a
        // coord's text is made first and trimmed afterwards.
        if (const auto* c = dynamic_cast<const Complex*>(v))
            return c->convertToStrUsingParenthesised(element, v->defaultFormatStr(), v->maxStrWidth(), dressed);
        if (const auto* p = dynamic_cast<const PComplex*>(v))
            return p->convertToStrUsingParenthesised(element, v->defaultFormatStr(), v->maxStrWidth(), dressed);
        std::string t = v->convertToStrUsing(element, v->defaultFormatStr(), v->maxStrWidth());
        // Without multi-field syntax the outer parentheses come off, so "(1, 2)" becomes "1, 2".
        // The size test leaves an empty "()" as it is, since stripping it would leave no text for
        // the element.
        if (v->isCoord() && !dressed && t.size() > 2 && t.front() == '(' && t.back() == ')')
            t = t.substr(1, t.size() - 2);
        return t;
    };
    // Texts have a separator of their own; an enum turned into text above uses that one too.
    ElementWriter(this, value, value->isCString() ? strArraySep() : arraySep()).write(count, text);
    return this;
}

// The elements go straight into the buffer: no text is made per element.
void IOPath::writeRealRow(const Container* value, std::int32_t n, const char* separator) {
    // This test must come before the first element is looked up, as an empty row has none.
    if (n <= 0) return;
    const std::size_t gap = std::strlen(separator);
    // The elements of a Real lie one after another.
    const auto* first = static_cast<const char*>(value->scalarValueAtOffset(0));
    // A long row goes to the device a chunk at a time (no end of message), so the
    // buffer stays small however many numbers there are.
    // Each number is formatted in place, in room kept free after the position.
    constexpr std::int32_t chunk = 1 << 20;
    // The most one pass of the loop can add: the text of one number plus one separator. Checking
    // for this much once per pass covers both copies below.
    const auto room = static_cast<std::int32_t>(Real::defaultTextRoom + gap);
    if (gap > 4096) errorNumberWithStrWithStr(403, "Array separator", "(longer than a path writes)");
    // The loop stores into buffer_ and moves position_ itself, so write mode has to be in force
    // before either is used.
    toWriteMode();
    for (std::int32_t k = 0; k < n; ++k) {
        // Doubling keeps the number of reallocations low on a long row, and the second term covers
        // a buffer so small that its double is still too short. The address buffer_ + position_ is
        // formed only after this line, because growing may move the buffer.
        if (position_ + room > capacity_) ioBufferCapacity(std::max(2 * capacity_, position_ + room));
        double x = 0;
        std::memcpy(&x, first + static_cast<std::size_t>(k) * sizeof x, sizeof x);
        // The text is written straight to the address given, and the returned length moves the
        // position on.
        position_ += Real::defaultText(x, buffer_ + position_);
        // Separators stand between numbers only: three numbers get two of them, so a later write
        // to the same buffer starts right after the last digit.
        if (k + 1 < n) {
            std::memcpy(buffer_ + position_, separator, gap);
            position_ += static_cast<std::int32_t>(gap);
        }
        // Tested after a whole element, so a number is never split by this test and the buffer
        // passes the chunk size by less than one room. What is left under the limit stays in the
        // buffer with position_ marking its end.
        if (position_ >= chunk) {
            writeDataLengthEnd(buffer_, position_, false);
            position_ = 0;
        }
    }
}

// Texts

IOPath* IOPath::writeStrValueEncodeFieldWidthPrecisionJustifyCount(Container* value, int encoding, bool widthGiven,
                                                                   int width, bool precisionGiven, int maxChars,
                                                                   int justify, std::int32_t count) {
    // The test accepts a contiguous run of constants, so it depends on the order in which the text
    // encodings are declared.
    if (encoding < ENCODING_CHAR || encoding > ENCODING_QSTR) raiseNamed(this, NamedError::dataTypeUnknown);
    checkCount(this, value, count);
    // The cast holds on both branches: the value is either a CString already or the result of a
    // conversion to that class.
    auto* text =
        static_cast<CString*>(value->isCString() ? value : convert(this, value, CString::classRecord(), "text"));
    FieldFormat field;
    field.left = justify == JUSTIFY_LEFT;
    field.width = fieldSize(this, widthGiven, width, "Field width");
    const int most = fieldSize(this, precisionGiven, maxChars, "Maximum characters");
    // The maximum applies at different points. For plain text formatText cuts through the
    // precision; for quoted text the limit concerns the quoted form, so the precision is switched
    // off and cutQuoted does the cutting before the field is padded.
    const bool quoted = encoding == ENCODING_QSTR;
    // A CHAR write lays its texts out as STR does.
    field.precision = quoted ? -1 : most;
    const ElementText element = [text, field, quoted, most](std::int32_t i) {
        if (!quoted) return formatText(text->textAt(i), field);
        const std::string q = CString::convertToQStr(text->textAt(i));
        // A maximum of 0 is a real limit and still goes through cutQuoted; only -1, meaning none
        // was given, leaves the quoted text whole.
        return formatText(most >= 0 ? cutQuoted(q, static_cast<std::size_t>(most)) : q, field);
    };
    ElementWriter(this, text, quoted ? arraySep() : strArraySep()).write(count, element);
    return this;
}

// Integers

IOPath* IOPath::writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(Container* value, int encoding, int signPrefix,
                                                                         int prefixKind, const char* prefixText,
                                                                         bool widthGiven, int width,
                                                                         bool precisionGiven, int minDigits,
                                                                         int justify, std::int32_t count) {
    if (encoding < ENCODING_INT32 || encoding > ENCODING_HEX) raiseNamed(this, NamedError::dataTypeUnknown);
    checkCount(this, value, count);
    // Whatever the value was, the elements are 32-bit integers after this, which is what the
    // four-byte copy in the element function needs.
    const Container* ints = convert(this, value, LongInt::classRecord(), "integer");
    FieldFormat field;
    field.conversion = encoding == ENCODING_INT32 ? 'd' : encoding == ENCODING_OCT ? 'o' : 'x';
    field.sign = signPrefix == SIGN_BLANK ? ' ' : signPrefix == SIGN_PLUS ? '+' : 0;
    field.left = justify == JUSTIFY_LEFT;
    // The prefix kind is checked only for octal and hex, and only they can get the alternate form.
    // A prefix text chosen by PREFIX_TEXT is still put in front of decimal numbers, because that
    // is decided further down for all encodings.
    if (encoding != ENCODING_INT32) {
        if (prefixKind < PREFIX_NONE || prefixKind > PREFIX_TEXT)
            raiseNamed(this, NamedError::unknownNumberPrefix);
        field.alternate = prefixKind == PREFIX_DEFAULT;
    }
    field.width = fieldSize(this, widthGiven, width, "Field width");
    field.precision = fieldSize(this, precisionGiven, minDigits, "Minimum digits");
    // The user's prefix is text in front of each number, never part of a format.
    const std::string prefix = prefixKind == PREFIX_TEXT && prefixText ? prefixText : "";
    const ElementText element = [ints, field, prefix](std::int32_t i) {
        std::int32_t v = 0;
        std::memcpy(&v, ints->scalarValueAtOffset(i), sizeof v);
        // The prefix is added after the number has been padded, so it does not count towards the
        // width: a two-character prefix and a field width of 6 give at least 8 characters.
        return prefix + formatInteger(v, field);
    };
    ElementWriter(this, ints, arraySep()).write(count, element);
    return this;
}

// Reals

IOPath* IOPath::writeRealValueEncodePrefixAngleUnitsFieldWidthPrecisionJustifyCount(
    Container* value, int encoding, int notation, int signPrefix, int angleUnits, bool widthGiven, int width,
    bool precisionGiven, int digits, int justify, std::int32_t count) {
    if (encoding < ENCODING_REAL || encoding > ENCODING_PCX) raiseNamed(this, NamedError::dataTypeUnknown);
    checkCount(this, value, count);
    FieldFormat field;
    field.conversion = notation == NOTATION_FIXED ? 'f' : notation == NOTATION_SCIENTIFIC ? 'E' : 'G';
    field.sign = signPrefix == SIGN_BLANK ? ' ' : signPrefix == SIGN_PLUS ? '+' : 0;
    field.left = justify == JUSTIFY_LEFT;
    field.width = fieldSize(this, widthGiven, width, "Field width");
    // Only the standard notation has a default, 16 digits. Fixed and scientific use digits even
    // when precisionGiven is false, which is why true is passed: digits 3 gives 3, and -2 becomes
    // 0.
    field.precision = notation == NOTATION_STANDARD && !precisionGiven ? 16 : fieldSize(this, true, digits, "Digits");
    const bool dressed = multiFieldSyntax();
    const Container* v = nullptr;
    ElementText element;
    switch (encoding) {
    case ENCODING_REAL:
        v = convert(this, value, Real::classRecord(), "real");
        element = [v, field](std::int32_t i) {
            return formatReal(*static_cast<const double*>(v->scalarValueAtOffset(i)), field);
        };
        break;
    case ENCODING_COORD:
        v = convert(this, value, Coord::classRecord(), "coord");
        element = [v, field, dressed](std::int32_t i) {
            const auto* tuple = static_cast<const double*>(v->scalarValueAtOffset(i));
            // An element with no tuple is written as "()" whether or not multi-field syntax is on.
            if (!tuple) return std::string("()");
            std::string fields[16];
            const int n = v->numExplicitFields();
            for (int k = 0; k < n; ++k) fields[k] = formatReal(tuple[k], field);
            return joinFields(fields, n, dressed, ", ");
        };
        break;
    case ENCODING_CPX:
        v = convert(this, value, Complex::classRecord(), "complex");
        element = [v, field, dressed](std::int32_t i) {
            const auto* pair = static_cast<const double*>(v->scalarValueAtOffset(i));
            const std::string fields[2] = {formatReal(pair[0], field), formatReal(pair[1], field)};
            // Bare pairs are joined by a comma without a blank, unlike coords, which keep ", " in
            // both forms: 1 and 2 give "(1, 2)" or "1,2".
            return joinFields(fields, 2, dressed, dressed ? ", " : ",");
        };
        break;
    default: {
        v = convert(this, value, PComplex::classRecord(), "pcomplex");
        // The factor is worked out once, before anything is written, so an unknown unit stops the
        // write without partial output. Units are not looked at for the other encodings. With
        // degrees, magnitude 2 and phase pi come out as "(2, @180)".
        const double factor = phaseFactor(this, angleUnits);
        element = [v, field, dressed, factor](std::int32_t i) {
            const auto* pair = static_cast<const double*>(v->scalarValueAtOffset(i));
            const std::string fields[2] = {formatReal(pair[0], field), formatReal(pair[1] * factor, field)};
            return joinFields(fields, 2, dressed, dressed ? ", " : ",", dressed ? "@" : "");
        };
    }
    }
    ElementWriter(this, v, arraySep()).write(count, element);
    return this;
}

// Time stamps

IOPath* IOPath::writeTimeStampEncodeDateFormatTimeFormatFieldWidthJustifyCount(Container* value, int kind,
                                                                               int dateFormat, int timeFormat,
                                                                               int hourMode, bool widthGiven, int width,
                                                                               int justify, std::int32_t count) {
    checkCount(this, value, count);
    if (kind < STAMP_DATE_TIME || kind > STAMP_DELTIME) raiseNamed(this, NamedError::unknownTimeStampFormat);
    const Container* seconds = convert(this, value, Real::classRecord(), "real");
    FieldFormat field;
    field.left = justify == JUSTIFY_LEFT;
    field.width = fieldSize(this, widthGiven, width, "Field width");
    const IOPath* self = this;
    const ElementText element = [=](std::int32_t i) {
        const double t = *static_cast<const double*>(seconds->scalarValueAtOffset(i));
        // Date and time are functions rather than values, so a stamp formats only the parts its
        // kind asks for; a date-only stamp never uses timeFormat or hourMode.
        const auto date = [&] { return std::string(tsFormatDate(t, dateFormat, self)); };
        const auto time = [&] { return std::string(tsFormatTime(t, "", timeFormat, hourMode, self)); };
        std::string text;
        switch (kind) {
        case STAMP_DATE_TIME: text = date() + " " + time(); break;
        case STAMP_TIME_DATE: text = time() + " " + date(); break;
        case STAMP_DATE: text = date(); break;
        case STAMP_TIME: text = time(); break;
        default: text = tsFormatDelTime(t, timeFormat, self); break;
        }
        return formatText(text, field);
    };
    // Time stamps go out in one run even when the path asks for block layout, so count applies to
    // arrays as well.
    ElementWriter(this, seconds, arraySep()).linear(count, element);
    return this;
}

// CASE

IOPath* IOPath::writeEnumValuesCount(Container* value, Container* cases, std::int32_t count) {
    checkCount(this, value, count);
    const auto* texts = static_cast<const CString*>(convert(this, cases, CString::classRecord(), "text"));
    const std::int32_t n = texts->size();
    char line[96];
    // The whole result is gathered here and written at the end, so a bad index at a later element
    // leaves none of the earlier texts in the buffer.
    std::string out;
    if (const auto* e = dynamic_cast<const Enum*>(value)) {
        for (std::int32_t i = 0; i < count; ++i) {
            // The ordinal comes from the enum itself and does not depend on i. It counts from 0,
            // so it is valid from 0 to n - 1.
            const std::int32_t ordinal = e->enumValue();
            if (ordinal < 0 || ordinal >= n) {
                // The message counts from 1 although the ordinal counts from 0: ordinal 3 with 3
                // cases reads "Enum ordinal position 4 > number of cases 3".
                std::snprintf(line, sizeof line, "Enum ordinal position %ld > number of cases %ld",
                              static_cast<long>(ordinal) + 1, static_cast<long>(n));
                addErrorInfo(line);
                errorNumber(431);
            }
            if (i > 0) out += arraySep();
            out += texts->textAt(ordinal);
        }
    } else {
        // Converting to Int makes each element 16 bits wide, which the two-byte copy below
        // requires. Here the message shows the index as it is, counted from 0: index 3 with 3
        // cases reads "Zero based index position 3 > number of cases 3".
        const Container* ints = convert(this, value, Int::classRecord(), "integer");
        for (std::int32_t i = 0; i < count; ++i) {
            std::int16_t index = 0;
            std::memcpy(&index, ints->scalarValueAtOffset(i), sizeof index);
            if (index < 0 || index >= n) {
                std::snprintf(line, sizeof line, "Zero based index position %hd > number of cases %hd", index,
                              static_cast<std::int16_t>(n));
                addErrorInfo(line);
                errorNumber(431);
            }
            if (i > 0) out += arraySep();
            out += texts->textAt(index);
        }
    }
    writeBytesCount(out.data(), static_cast<int>(out.size()));
    return this;
}

// CONTAINER

IOPath* IOPath::writeObjectEncodePrecision(Container* value, int, bool, int) {
    // The object is saved to memory first, so if saving raises, no half-written block is left on
    // the path. Level 1 is one below the block opened at level 0 further down.
    Owned<MemStream> saved(MemStream::new_());
    // The saved text holds polar phases in radians whatever the unit in force.
    value->saveToLevel(saved.get(), 1);
    const char* body = saved->readBuffer();
    atPutName(0, value->typeStr());
    newLine();
    // With no saved text the block is still opened and closed, holding just its type name.
    if (body) writeBytesCount(body, static_cast<int>(std::strlen(body)));
    closeBlockAt(0);
    return this;
}

// BINARY and BINBLOCK

namespace {

// Reverses the bytes of one number: 01 02 03 04 becomes 04 03 02 01. It must be called for one
// number at a time, since handing it a whole coord would also reverse the order of the fields.
void appendSwapped(std::string& out, const void* bytes, std::size_t n, bool swap) {
    const auto* p = static_cast<const char*>(bytes);
    if (!swap) {
        out.append(p, n);
        return;
    }
    for (std::size_t k = n; k > 0; --k) out.push_back(p[k - 1]);
}

// The 64-bit result lets the caller multiply by a 32-bit count without overflow. Only a coord
// needs the converted value: with 3 fields it takes 24 bytes, so 100 of them take 2400.
std::int64_t bytesPerElement(int encoding, const Container* converted) {
    switch (encoding) {
    case ENCODING_INT16: return 2;
    case ENCODING_INT32:
    case ENCODING_REAL32: return 4;
    case ENCODING_REAL: return 8;
    case ENCODING_COORD: return 8 * converted->numExplicitFields();
    case ENCODING_CPX:
    case ENCODING_PCX: return 16;
    default: return 1;
    }
}

// The bytes of count elements; every check is made before anything is encoded.
std::string binaryImage(const IOPath* path, Container* value, int encoding, int angleUnits, std::int32_t count,
                        bool inBlock) {
    checkCount(path, value, count);
    const bool swap = path->needSwap();
    std::string out;
    // Each text is followed by a zero byte, which is the only thing that separates it from the
    // next: "ab" and "c" give 5 bytes. Byte order plays no part here.
    if (encoding == ENCODING_STR && !inBlock) {
        for (std::int32_t i = 0; i < count; ++i) {
            const char* text = value->isCString() ? static_cast<const CString*>(value)->textAt(i)
                                                  : value->convertToStr(value->scalarValueAtOffset(i));
            out += text ? text : "";
            out.push_back('\0');
        }
        return out;
    }
    const Container* v = nullptr;
    switch (encoding) {
    case ENCODING_INT16:
    case ENCODING_INT32:
    case ENCODING_BYTE: v = convert(path, value, LongInt::classRecord(), "integer"); break;
    case ENCODING_REAL:
    case ENCODING_REAL32: v = convert(path, value, Real::classRecord(), "real"); break;
    case ENCODING_COORD: v = convert(path, value, Coord::classRecord(), "coord"); break;
    case ENCODING_CPX: v = convert(path, value, Complex::classRecord(), "complex"); break;
    case ENCODING_PCX: v = convert(path, value, PComplex::classRecord(), "pcomplex"); break;
    default: raiseNamed(path, NamedError::unknownBinaryEncoding, encoding);
    }
    // Only polar values use the angle unit, so it is neither checked nor applied for the others.
    const double factor = encoding == ENCODING_PCX ? phaseFactor(path, angleUnits) : 1;
    // Each element has the same size, so the total is known and can be refused before memory is
    // reserved or a byte encoded.
    const std::int64_t total = bytesPerElement(encoding, v) * count;
    if (total > IOBuffer::defaultInputLimit * 16)
        path->errorNumberWithStrWithStr(403, "Binary data size", "(too large to send)");
    out.reserve(static_cast<std::size_t>(total));
    for (std::int32_t i = 0; i < count; ++i) {
        const void* element = v->scalarValueAtOffset(i);
        switch (encoding) {
        case ENCODING_INT16:
        case ENCODING_INT32:
        case ENCODING_BYTE: {
            std::int32_t n = 0;
            std::memcpy(&n, element, sizeof n);
            // The narrower copies keep the low-order bits and raise no error: 300 sent as a byte
            // becomes 44. Each is a variable of its own, so its address gives the right bytes on a
            // host of either byte order.
            const auto low16 = static_cast<std::uint16_t>(n);
            const auto low8 = static_cast<std::uint8_t>(n);
            if (encoding == ENCODING_INT16) appendSwapped(out, &low16, 2, swap);
            else if (encoding == ENCODING_INT32) appendSwapped(out, &n, 4, swap);
            else out.push_back(static_cast<char>(low8));
            break;
        }
        case ENCODING_REAL32: {
            // The value is narrowed to single precision before swapping, because the reversal has
            // to work on the four bytes that are sent.
            const auto single = static_cast<float>(*static_cast<const double*>(element));
            appendSwapped(out, &single, 4, swap);
            break;
        }
        // Reals, coords and both complex kinds are runs of doubles: 1, the number of fields, or 2.
        // Each double is swapped separately, so the fields keep their order.
        default: {
            const auto* doubles = static_cast<const double*>(element);
            const int n = static_cast<int>(bytesPerElement(encoding, v) / 8);
            for (int k = 0; k < n; ++k) {
                // In a polar pair only the second double is the phase; the magnitude goes out
                // unscaled.
                const double d = encoding == ENCODING_PCX && k == 1 ? doubles[k] * factor : doubles[k];
                appendSwapped(out, &d, 8, swap);
            }
        }
        }
    }
    return out;
}

}  // namespace

IOPath* IOPath::writeBinaryEncodingAngleUnitsCount(Container* value, int encoding, int angleUnits, std::int32_t count) {
    const std::string bytes = binaryImage(this, value, encoding, angleUnits, count, false);
    writeBytesCount(bytes.data(), static_cast<int>(bytes.size()));
    return this;
}

IOPath* IOPath::writeBinBlockEncodingAngleUnitsCount(Container* value, int encoding, int angleUnits,
                                                     std::int32_t count) {
    // Texts are refused in a block before any of them is looked at; the other encodings have a
    // fixed size per element.
    if (encoding == ENCODING_STR) raiseNamed(this, NamedError::unknownBinaryEncoding, encoding);
    // The image has to be complete before the header is written, because the header carries its
    // length in bytes.
    const std::string bytes = binaryImage(this, value, encoding, angleUnits, count, true);
    writeBlockHeader(static_cast<std::int64_t>(bytes.size()));
    writeBytesCount(bytes.data(), static_cast<int>(bytes.size()));
    return this;
}

// IOCONTROL

IOPath* IOPath::assertValue(int control, long value) {
    if (rwMode() != ExecuteMode) rwMode(ExecuteMode);
    // The channel is tested after the switch to execute mode, so a path without one is already in
    // that mode when error 800 is raised.
    if (!ioChannel()) errorNumberWithStr(800, name());
    msgSend(ioChannel(), "assert:value:", static_cast<std::int16_t>(control), value);
    return this;
}

}  // namespace qel
