/*
 * Writes a container to the standard output as text, first its descriptor and then its value,
 * without changing either. qdcPrint starts both steps: qdcPrintDesc walks the descriptor and calls
 * itself for array elements and record fields, and printValue picks a printer by the descriptor's
 * kind. Numbers and texts are read from the raw data through at and textAt, at byte offsets taken
 * from the descriptor. The layout must therefore be up to date before anything is printed.
 */
#include "runtime/qdcprint.h"

#include <cstdio>
#include <cstring>

#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"

using namespace qel;

namespace {

// Indexed by kind, so the order must follow the numeric values of the QEL_ constants. Entry 0 is
// null and stays unused, because qdcPrintDesc checks the range from QEL_SHORT to QEL_SPECTRUM
// before it looks a name up.
const char* const enumerators[] = {nullptr,      "QEL_SHORT", "QEL_LONG",   "QEL_FLOAT",    "QEL_DOUBLE",
                                   "QEL_COMPLEX", "QEL_PCOMPLEX", "QEL_STRING", "QEL_NIL",      "QEL_NOPING",
                                   "QEL_COORD",  "QEL_ENUM",  "QEL_RECORD", "QEL_ARRAY",    "QEL_WAVEFORM",
                                   "QEL_SPECTRUM"};

// Copies the bytes out instead of casting the pointer, since a field may start at an offset that
// is not aligned for T.
template <class T>
T at(const void* base, std::int64_t offset) {
    T v;
    std::memcpy(&v, qdcBytes(base) + offset, sizeof v);
    return v;
}

// A null pointer is how an unset text is stored; it prints as an empty one, because %s needs a
// real string.
const char* textAt(const void* base, std::int64_t offset) {
    const char* text = qdcLoadText(qdcBytes(base) + offset);
    return text ? text : "";
}

// Pads an empty string to the given width, so an indent of 0 prints nothing.
void indentBy(int indent) { std::printf("%*s", indent, ""); }

void printCoord(const void* value, int fields) {
    // The parts are doubles 8 bytes apart. The first and last are printed outside the loop because
    // they carry the brackets: three fields read offsets 0, 8 and 16 and give "(1, 2, 3)".
    std::printf("value = (%g, ", at<double>(value, 0));
    for (int f = 1; f < fields - 1; ++f) std::printf("%g, ", at<double>(value, 8 * f));
    std::printf("%g)\n", at<double>(value, 8 * (fields - 1)));
}

void printEnum(const VS* vs, const void* value) {
    const auto index = at<std::int16_t>(value, 0);
    // The stored value is a position in the pair table, not the ordinal. With ordinals 10 and 20,
    // a stored 1 prints ordinal 20; a position outside the table prints an empty string and 0
    // instead of reading past the arrays.
    const bool selected = index >= 0 && index < vs->curNumPairs;
    std::printf("value = %d, string = '%s', ordinal value = %d\n", index,
                selected && vs->strings[index] ? vs->strings[index] : "", selected ? vs->ordinals[index] : 0);
}

void printRecord(const VS* vs, const void* value) {
    std::printf("\n");
    for (int i = 0; i < vs->curNumPairs; ++i) {
        const QdcField& f = vs->fields[i];
        std::printf("  Field '%s' at offset = %d ", f.name ? f.name : "", f.offset);
        // The field's own descriptor decides how its bytes are read. Kinds without a case here
        // show just their name and offset, so nested records and arrays are not followed.
        switch (f.vs->kind) {
        case QEL_SHORT: std::printf("value = %d\n", at<std::int16_t>(value, f.offset)); break;
        case QEL_LONG: std::printf("value = %ld\n", static_cast<long>(at<std::int32_t>(value, f.offset))); break;
        case QEL_FLOAT: std::printf("value = %g\n", static_cast<double>(at<float>(value, f.offset))); break;
        case QEL_DOUBLE: std::printf("value = %g\n", at<double>(value, f.offset)); break;
        case QEL_STRING: std::printf("value = '%s'\n", textAt(value, f.offset)); break;
        default: break;
        }
    }
}

void printElements(const VS* vs, const void* data) {
    std::printf("\n");
    const VS* element = vs->element;
    const int size = element->numBytesRequired;
    // Long arrays are cut off after ten elements. Elements lie back to back, so number i starts at
    // i times the element size; the product is taken in 64 bits.
    for (int i = 0; i < vs->curNumElements && i < 10; ++i) {
        const std::int64_t o = static_cast<std::int64_t>(i) * size;
        switch (element->kind) {
        case QEL_SHORT: std::printf("  value[%d] = %d\n", i, at<std::int16_t>(data, o)); break;
        case QEL_LONG: std::printf("  value[%d] = %ld\n", i, static_cast<long>(at<std::int32_t>(data, o))); break;
        case QEL_FLOAT: std::printf("value[%d] = %g\n", i, static_cast<double>(at<float>(data, o))); break;
        case QEL_DOUBLE: std::printf("value[%d] = %g\n", i, at<double>(data, o)); break;
        case QEL_COMPLEX: std::printf("value[%d] = (%g, %g)\n", i, at<double>(data, o), at<double>(data, o + 8)); break;
        case QEL_PCOMPLEX:
            std::printf("value[%d] = (%g, @%g)\n", i, at<double>(data, o), at<double>(data, o + 8));
            break;
        case QEL_STRING: std::printf("value[%d] = '%s'\n", i, textAt(data, o)); break;
        case QEL_COORD: printCoord(qdcBytes(data) + o, element->numCoordDims); break;
        default: break;
        }
    }
}

void printValue(const VS* vs, const void* value) {
    switch (vs->kind) {
    case QEL_SHORT: std::printf("value = %hd\n", at<std::int16_t>(value, 0)); break;
    case QEL_LONG: std::printf("value = %ld\n", static_cast<long>(at<std::int32_t>(value, 0))); break;
    case QEL_FLOAT: std::printf("value = %f\n", static_cast<double>(at<float>(value, 0))); break;
    case QEL_DOUBLE: std::printf("value = %G\n", at<double>(value, 0)); break;
    case QEL_COMPLEX: std::printf("value = (%g, %g)\n", at<double>(value, 0), at<double>(value, 8)); break;
    case QEL_PCOMPLEX: std::printf("value = (%g, @%g)\n", at<double>(value, 0), at<double>(value, 8)); break;
    case QEL_STRING: std::printf("value = '%s'\n", textAt(value, 0)); break;
    case QEL_COORD: printCoord(value, vs->numCoordDims); break;
    case QEL_ENUM: printEnum(vs, value); break;
    case QEL_RECORD: printRecord(vs, value); break;
    case QEL_ARRAY: printElements(vs, value); break;
    default: break;
    }
}

}  // namespace

// Each nested level is indented further: an array's element by 2 more, a record field's descriptor
// by 4 more, which puts it 2 beyond the field's own line. A null descriptor, also a nested one,
// prints a line of its own and ends the descent there.
void qdcPrintDesc(const VS* vs, int indent) {
    if (!vs) {
        std::printf("nil VS\n");
        return;
    }
    indentBy(indent);
    if (vs->kind >= QEL_SHORT && vs->kind <= QEL_SPECTRUM) std::printf("%s, qelType enum = %d", enumerators[vs->kind], vs->kind);
    std::printf(", numBytesRequired = %d, refCount = %d\n", vs->numBytesRequired, vs->refCount);
    const int inner = indent + 2;
    switch (vs->kind) {
    case QEL_ARRAY: case QEL_WAVEFORM: case QEL_SPECTRUM:
        qdcPrintDesc(vs->element, inner);
        indentBy(inner);
        std::printf("numDims = %d, curNumElements = %d\n", vs->numDims, vs->curNumElements);
        for (int k = 0; k < vs->numDims; ++k) {
            indentBy(inner);
            std::printf("dimSizes[%d] = %d, dimOffsets[%d] = %d", k, vs->dimSizes[k], k, vs->dimOffsets[k]);
            // Equal limits count as no mapping, so a zeroed entry adds nothing to the line.
            if (vs->mappings && vs->mappings[k].lowerLimit != vs->mappings[k].upperLimit)
                std::printf(", mapped: [%g .. %g] %s", vs->mappings[k].lowerLimit, vs->mappings[k].upperLimit,
                            vs->mappings[k].type == QDC_LOG ? "LOG" : "LINEAR");
            std::printf("\n");
        }
        break;
    case QEL_COORD:
        indentBy(inner);
        std::printf("numCoordDims = %d\n", vs->numCoordDims);
        break;
    case QEL_ENUM:
        indentBy(inner);
        std::printf("curNumPairs size = %d\n", vs->curNumPairs);
        for (int i = 0; i < vs->curNumPairs; ++i) {
            indentBy(inner);
            std::printf("strings[%d] = '%s', ordinals[%d] = %d\n", i, vs->strings[i] ? vs->strings[i] : "", i,
                        vs->ordinals[i]);
        }
        break;
    case QEL_RECORD:
        for (int i = 0; i < vs->curNumPairs; ++i) {
            indentBy(inner);
            std::printf("Field '%s' at offset = %ld\n", vs->fields[i].name ? vs->fields[i].name : "",
                        static_cast<long>(vs->fields[i].offset));
            qdcPrintDesc(vs->fields[i].vs, indent + 4);
        }
        break;
    default: break;
    }
}

void qdcPrint(const QDC* qdc) {
    // A missing handle or descriptor prints nothing at all, rather than raising an error as
    // qdcRequire does.
    if (!qdc || !qdc->vs) return;
    qdcPrintDesc(qdc->vs, 0);
    std::printf("  ");
    // A container may have a descriptor but no data, as Nil does; then the descriptor alone is
    // shown.
    if (qdc->data) printValue(qdc->vs, qdc->data);
}
