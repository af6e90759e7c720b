// Text forms of records: one element's fields joined, the nested ones the same way.

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/sctext.h"
#include "values/complex.h"
#include "values/container.h"
#include "values/conutilstext.h"
#include "values/coord.h"
#include "values/longint.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/record.h"

namespace qel {

namespace {

// Copies the bytes out rather than dereferencing a cast pointer, because a field's offset inside
// an element need not suit T's alignment. T must be a plain type that can be copied byte by byte.
template <class T>
T unalignedLoad(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One scalar field under the formatter; without one, its saved-text form.
std::string elementText(const VS* vs, const void* p, Formatter* format) {
    // Each field is formatted with this fixed width. The caller's own width is applied later, by
    // formatRecordText, to the joined text.
    constexpr int width = 1000;
    // An object field gives empty text, but its separator is still written, so such a field
    // between 1 and 2 reads "1, , 2".
    if (vs->kind == QEL_OBJECT) return "";
    // Strings and enums take the saved-text form even when a formatter is given; the switch below
    // has no case for them.
    if (!format || vs->kind == QEL_STRING || vs->kind == QEL_ENUM) return conElementText(vs, p);
    switch (vs->kind) {
    case QEL_SHORT: return LongInt::formatIntUsingWidth(unalignedLoad<std::int16_t>(p), format, width);
    case QEL_LONG: return LongInt::formatIntUsingWidth(unalignedLoad<std::int32_t>(p), format, width);
    case QEL_DOUBLE: return Real::formatRealUsingWidth(unalignedLoad<double>(p), format, width);
    case QEL_COMPLEX: return Complex::formatComplexUsingWidth(static_cast<const double*>(p), format, width);
    case QEL_PCOMPLEX: return PComplex::formatPComplexUsingWidth(static_cast<const double*>(p), format, width);
    case QEL_COORD:
        return Coord::formatCoordNumDimsUsingWidth(static_cast<const double*>(p), vs->numCoordDims, format, width);
    default: raiseNamed(Record::classRecord(), NamedError::noTextForType);
    }
}

}  // namespace

// Fields are joined until the text passes the width, then the last one is replaced by dots. With
// undressed fields 12, 345 and 6 and width 6, the text after the second field is "12, 345"; its 7
// characters exceed 5, so it is cut back to 4 and becomes "12, ...". The dots and the closing
// brace are added on top of the cut.
std::string Record::formatRecordText(const VS* record, const void* element, Formatter* format, int width, bool dressed) {
    std::string text = dressed ? "{" : "";
    const auto* base = static_cast<const unsigned char*>(element);
    std::size_t before = text.size();
    for (std::int16_t i = 0; i < record->curNumPairs; ++i) {
        const QdcField& f = record->fields[i];
        if (i > 0) text += ", ";
        // A nested record gets the same width, so it may shorten itself before the outer check
        // sees it.
        if (f.vs->kind == QEL_RECORD) {
            text += formatRecordText(f.vs, base + f.offset, format, width, dressed);
        } else if (qdcIsArrayKind(f.vs->kind)) {
            // An array field shows only its element type and shape, not its values.
            const VS* e = f.vs->kind == QEL_ARRAY ? f.vs->element : f.vs;
            text += std::string("<") + qdcTypeName(e) + " " + shapeStrClass(f.vs->numDims) + ">";
        } else {
            text += elementText(f.vs, base + f.offset, format);
        }
        // The first field is kept whole whatever its length. Both sides are signed, so a width of
        // zero does not wrap round to a huge limit.
        if (i > 0 && static_cast<long>(text.size()) > static_cast<long>(width) - 1) {
            text.resize(before);
            text += "...";
            break;
        }
        // Where a cut after the next field goes back to: past this field and its ", ".
        before = text.size() + 2;
    }
    if (dressed) text += "}";
    return text;
}

Container* Record::formatRecord(const VS* record, const void* element, Formatter* format, int width, bool dressed) {
    const std::string text = formatRecordText(record, element, format, width, dressed);
    // The owner frees the new value if storing the text fails; release then hands it to the
    // caller.
    Owned<Container> value(Container::ofType(EVAL_TEXT));
    qdcSetStringScalar(value->writableQdp(), text.c_str());
    return value.release();
}

const char* Record::convertToStr(const void* value) const { return convertToStrUsing(value, nullptr, maxStrWidth()); }

// The text lives in one static buffer shared by all records, so the pointer holds only until the
// next call; a caller that keeps it must copy it. The format string and width arguments have no
// effect here.
const char* Record::convertToStrUsing(const void* value, const char*, int) const {
    static std::string text;
    const VS* vs = vsp();
    // For an array of records, value points at a single element, so the element's description is
    // the one to use.
    text = formatRecordText(vs->kind == QEL_ARRAY ? vs->element : vs, value, nullptr, 32767, true);
    return text.c_str();
}

// Uses a static buffer of its own, so its answer survives a call of convertToStrUsing but not
// another call of this method.
const char* Record::formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const {
    static std::string text;
    const VS* vs = vsp();
    text = formatRecordText(vs->kind == QEL_ARRAY ? vs->element : vs, scalarValueAt(indices), format, width, true);
    return text.c_str();
}

}  // namespace qel
