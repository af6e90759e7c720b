/*
 * Writes values as nested name and value blocks and reads them back, steered by the descriptor
 * that gives kind, shape and offsets. The shape goes out through conWriteDefinition and the
 * contents through conWriteValueData; both recurse through record fields. On the way in,
 * conReadRecordSchema builds a descriptor, while conReadValueData stores straight into memory that
 * must already match one. Single elements pass through conElementText, which may answer static
 * storage, so a result has to be used before the next element is converted.
 */
#include "values/conutilstext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <cstdio>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "runtime/owned.h"
#include "runtime/qdclayout.h"
#include "runtime/qdcrecord.h"
#include "values/container.h"
#include "values/objectdecltext.h"

namespace qel {

namespace {

// Kinds whose values come with their own issues: refused plainly rather than half-written.
[[noreturn]] void noSavedText(const VS* vs) {
    char line[80];
    std::snprintf(line, sizeof line, "No saved text for %s values", qdcTypeName(vs));
    errAddInfo(line);
    errNumberWithStr(997, "Sorry, feature is under construction");
}

std::int16_t enumIndexOf(const void* element) {
    std::int16_t index;
    std::memcpy(&index, element, sizeof index);
    return index;
}

const unsigned char* bytes(const void* p) { return static_cast<const unsigned char*>(p); }
unsigned char* bytes(void* p) { return static_cast<unsigned char*>(p); }

// The record of a Record value or of an array of Records; null for other values.
const VS* recordOf(const VS* vs) {
    const VS* e = vs && qdcIsArrayKind(vs->kind) ? vs->element : vs;
    return e && e->kind == QEL_RECORD ? e : nullptr;
}

std::int32_t recordCount(const VS* vs) { return qdcIsArrayKind(vs->kind) ? vs->curNumElements : 1; }

// The count goes out before the first field because conReadRecordSchema refuses a 'fieldName' that
// precedes 'numFields'. Nested records come back here through conWriteDefinition, two levels
// deeper.
void writeSchema(Stream* s, std::int16_t level, const VS* record) {
    const auto next = static_cast<std::int16_t>(level + 1);
    const auto inner = static_cast<std::int16_t>(level + 2);
    s->atPutName(level, "schema")->newLine();
    s->atPutName(next, "numFields")->putShort(record->curNumPairs)->closeBlock();
    for (int i = 0; i < record->curNumPairs; ++i) {
        const QdcField& f = record->fields[i];
        s->atPutName(next, "fieldName")->putStr(f.name)->newLine();
        // An array field is named by its element type; that it is an array shows from the
        // 'numDims' and 'size' lines conWriteDefinition adds next.
        s->atPutNameValue(inner, "type", qdcTypeName(qdcIsArrayKind(f.vs->kind) ? f.vs->element : f.vs));
        conWriteDefinition(s, inner, f.vs);
        s->closeBlockAt(next);
    }
    s->closeBlockAt(level);
}

void writeRecords(Stream* s, std::int16_t level, const VS* vs, const VS* record, const void* data) {
    const auto next = static_cast<std::int16_t>(level + 1);
    s->newLine();
    for (std::int32_t k = 0; k < recordCount(vs); ++k) {
        // Records lie back to back, numBytesRequired apart: with 24-byte records, the one at k = 2
        // starts at byte 48.
        const unsigned char* element = bytes(data) + std::int64_t{k} * record->numBytesRequired;
        s->atPutName(level, "record")->newLine();
        for (int i = 0; i < record->curNumPairs; ++i) {
            const QdcField& f = record->fields[i];
            s->openBlockAt(next)->putStr(f.name);
            conWriteValueData(s, static_cast<std::int16_t>(level + 2), f.vs, element + f.offset);
            if (qdcIsArrayKind(f.vs->kind) || f.vs->kind == QEL_RECORD)
                s->closeBlockAt(next);
            else
                s->closeBlock();
        }
        s->closeBlockAt(level);
    }
}

// Fields are matched by name, so their order in the text is free, and a field the text leaves out
// keeps what its memory held. When the keys run out before recordCount blocks were found, the
// remaining records stay as they were.
void readRecords(Stream* s, const VS* vs, const VS* record, void* data) {
    for (std::int32_t k = 0; k < recordCount(vs); ++k) {
        unsigned char* element = bytes(data) + std::int64_t{k} * record->numBytesRequired;
        const char* key = s->nextKey();
        if (!key) return;
        if (std::strcmp(key, "record") != 0)
            errNumberWithStrStrStr(640, "keyword 'record'", key, " while reading record from file");
        while (const char* name = s->nextKey()) {
            const std::int16_t i = qdcFieldIndex(record, name);
            if (i < 0) {
                Container::classRecord()->cautionWithStr("Field '%s' does not exist in this record", name);
            } else {
                conReadValueData(s, record->fields[i].vs, element + record->fields[i].offset);
            }
            // Runs for unknown fields too: it takes the reader past the field's block, so that the
            // next key is a field name again.
            s->findClosure();
        }
        s->findClosure();
    }
}

}  // namespace

void conWriteDefinition(Stream* s, std::int16_t level, const VS* vs) {
    if (!vs) return;
    const auto next = static_cast<std::int16_t>(level + 1);
    if (qdcIsArrayKind(vs->kind) && vs->numDims > 0) {
        s->atPutName(level, "numDims")->putShort(vs->numDims)->closeBlock();
        s->atPutName(level, "size");
        for (int k = 0; k < vs->numDims; ++k) s->putLong(vs->dimSizes[k]);
        s->closeBlock();
    }
    if (qdcIsArrayKind(vs->kind) && vs->mappings) {
        for (int k = 0; k < vs->numDims; ++k) {
            const QdcMapping& m = vs->mappings[k];
            // NaN limits count as equal: such a dimension is not mapped.
            if (m.lowerLimit == m.upperLimit || std::isnan(m.lowerLimit) || std::isnan(m.upperLimit)) continue;
            if (m.type != QDC_LINEAR && m.type != QDC_LOG) errNamed(NamedError::unknownMapping);
            // Dimensions are numbered from 1 in the text, so index 0 is saved as dim 1. Linear is
            // the unnamed default; a 'mapping' entry appears for logarithmic dimensions.
            s->atPutName(level, "dim")->putShort(static_cast<std::int16_t>(k + 1))->newLine();
            if (m.type == QDC_LOG) s->atPutNameValue(next, "mapping", "log");
            s->atPutName(next, "extent")->putReal(m.lowerLimit)->putReal(m.upperLimit)->closeBlock();
            s->closeBlockAt(level);
        }
    }
    // A plain array is replaced by its element here; a waveform or spectrum keeps its own kind and
    // falls to the default, adding nothing to its shape and mappings.
    const VS* e = vs->kind == QEL_ARRAY ? vs->element : vs;
    if (!e) return;
    switch (e->kind) {
    case QEL_ENUM:
        if (e->curNumPairs < 1) break;
        s->atPutName(level, "values")->newLine();
        for (int i = 0; i < e->curNumPairs; ++i)
            s->openBlockAt(next)->putStr(e->strings[i])->putInt(e->ordinals[i])->closeBlock();
        s->closeBlockAt(level);
        break;
    case QEL_RECORD: writeSchema(s, level, e); break;
    case QEL_COORD: s->atPutName(level, "numCoordDims")->putInt(e->numCoordDims)->closeBlock(); break;
    default: break;
    }
}

const char* conElementText(const VS* vs, const void* element) {
    static char text[64];
    switch (vs->kind) {
    case QEL_SHORT: {
        std::int16_t v;
        std::memcpy(&v, element, sizeof v);
        std::snprintf(text, sizeof text, "%hd", v);
        return text;
    }
    case QEL_LONG: {
        std::int32_t v;
        std::memcpy(&v, element, sizeof v);
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(v));
        return text;
    }
    case QEL_DOUBLE: {
        double v;
        std::memcpy(&v, element, sizeof v);
        std::snprintf(text, sizeof text, "%.16G", v);
        return text;
    }
    case QEL_COMPLEX:
    case QEL_PCOMPLEX: {
        // A polar phase is saved in radians, whatever the angle unit.
        double v[2];
        std::memcpy(v, element, sizeof v);
        // The pair 1 and 2 is saved as (1, 2) for a complex and as (1, @2) for a polar value. The
        // reader skips the @ unchecked and relies on the descriptor for the form.
        std::snprintf(text, sizeof text, vs->kind == QEL_COMPLEX ? "(%.16G, %.16G)" : "(%.16G, @%.16G)", v[0], v[1]);
        return text;
    }
    case QEL_STRING: return sc_strquote(qdcLoadText(element));
    case QEL_COORD: {
        // A growing string, since the length depends on numCoordDims; it is static so that the
        // answered pointer outlives the call. For 1 and 2.5 it goes from ( to (1 to (1, 2.5 and is
        // closed last.
        static std::string tuple;
        tuple = "(";
        for (int i = 0; i < vs->numCoordDims; ++i) {
            double v;
            std::memcpy(&v, bytes(element) + sizeof(double) * static_cast<std::size_t>(i), sizeof v);
            std::snprintf(text, sizeof text, i == 0 ? "%.16G" : ", %.16G", v);
            tuple += text;
        }
        return (tuple += ")").c_str();
    }
    case QEL_ENUM: {
        const std::int16_t index = enumIndexOf(element);
        // An enumeration without pairs has only the index 0, saved as an empty text.
        if (vs->curNumPairs == 0 && index == 0) return sc_strquote("");
        if (index < 0 || index >= vs->curNumPairs) errNumberWithIntIntInt(401, index, 0, vs->curNumPairs - 1);
        return sc_strquote(vs->strings[index]);
    }
    case QEL_LIBRARY: return "Library";
    case QEL_OBJECT: return sc_strquote(objectDeclarationText(static_cast<const ComObjRec*>(element)).c_str());
    case QEL_FLOAT: case QEL_NIL: case QEL_NOPING: errNamed(NamedError::noTextForType);
    default: noSavedText(vs);
    }
}

void conWriteValueData(Stream* s, std::int16_t level, const VS* vs, const void* data) {
    if (!vs) return;
    // Records go first: an array of records would otherwise reach conWriteArrayData, and
    // conElementText has no text for a record element.
    if (const VS* record = recordOf(vs)) {
        writeRecords(s, level, vs, record, data);
        return;
    }
    if (!qdcIsArrayKind(vs->kind)) {
        s->putValue(conElementText(vs, data));
        return;
    }
    s->newLine();
    conWriteArrayData(s, static_cast<std::int16_t>(level + 1), vs, data, 0);
}

// Recurses from the outermost dimension inwards, with brackets around each one. dimOffsets counts
// elements, so it is scaled by the element size: 2 rows of 3 Doubles with an offset of 3 start at
// bytes 0 and 24. The innermost elements have to be adjacent. A size of 0 leaves empty brackets.
void conWriteArrayData(Stream* s, std::int16_t level, const VS* vs, const void* data, std::int16_t dim) {
    const VS* e = vs->element;
    const std::int32_t size = e->numBytesRequired;
    const unsigned char* p = bytes(data);
    if (dim + 1 < vs->numDims) {
        s->indent(level)->putToken("[")->newLine();
        const std::int64_t step = std::int64_t{size} * vs->dimOffsets[dim];
        for (std::int32_t i = 0; i < vs->dimSizes[dim]; ++i, p += step)
            conWriteArrayData(s, static_cast<std::int16_t>(level + 1), vs, p, static_cast<std::int16_t>(dim + 1));
        s->indent(level)->putToken("]")->newLine();
        return;
    }
    s->indent(level)->putToken("[");
    for (std::int32_t i = 0; i < vs->dimSizes[dim]; ++i, p += size) s->putValue(conElementText(e, p));
    s->putToken(" ]")->newLine();
}

// The block must be laid out by vs and initialised beforehand, because a text slot is freed when
// it is overwritten.
void conReadValueData(Stream* s, const VS* vs, void* data) {
    if (!vs) return;
    if (const VS* record = recordOf(vs)) {
        readRecords(s, vs, record, data);
        return;
    }
    if (qdcIsArrayKind(vs->kind)) {
        conReadArrayData(s, 0, vs, data);
        return;
    }
    switch (vs->kind) {
    case QEL_SHORT: {
        const std::int16_t v = s->nextInt16();
        std::memcpy(data, &v, sizeof v);
        return;
    }
    case QEL_LONG: {
        const std::int32_t v = s->nextInt32();
        std::memcpy(data, &v, sizeof v);
        return;
    }
    case QEL_DOUBLE: {
        const double v = s->nextReal();
        std::memcpy(data, &v, sizeof v);
        return;
    }
    case QEL_STRING: {
        // The new text is copied before the old one is released, so if reading the argument fails
        // the slot still holds its old text.
        char* text = sc_strdup(s->nextArg());
        sc_free(qdcLoadText(data));
        qdcStoreText(data, text);
        return;
    }
    case QEL_ENUM: {
        const char* text = s->nextArg();
        // Names are compared, not ordinals, and of equal names the first wins. With the names A, B
        // and C, B gives 1, while D runs on to 3, which equals curNumPairs and is refused.
        std::int16_t index = 0;
        while (index < vs->curNumPairs && std::strcmp(vs->strings[index], text) != 0) ++index;
        if (index == vs->curNumPairs && !(index == 0 && *text == '\0')) errNumberWithStr(405, text);
        std::memcpy(data, &index, sizeof index);
        return;
    }
    case QEL_COMPLEX:
    case QEL_PCOMPLEX: {
        // "(a, b)" or "(m, @p)": the reader of reals starts at the first sign, point or digit.
        s->findChar('(');
        double v[2];
        v[0] = s->nextReal();
        v[1] = s->nextReal();
        s->findChar(')');
        std::memcpy(data, v, sizeof v);
        return;
    }
    case QEL_COORD: {
        s->findChar('(');
        for (int i = 0; i < vs->numCoordDims; ++i) {
            const double v = s->nextReal();
            std::memcpy(bytes(data) + sizeof(double) * static_cast<std::size_t>(i), &v, sizeof v);
        }
        s->findChar(')');
        return;
    }
    case QEL_OBJECT: readObjectDeclaration(static_cast<ComObjRec*>(data), s->nextArg()); return;
    default: errNamed(NamedError::unknownTypeForText);
    }
}

// Brackets are optional at each level, and a closing one is consumed just where an opening one
// was. A 2 by 2 array is filled alike from [ [ 1 2 ] [ 3 4 ] ] and from 1 2 3 4. The number of
// elements comes from dimSizes, not from the text.
void conReadArrayData(Stream* s, std::int16_t dim, const VS* vs, void* data) {
    const bool bracketed = s->findNextText() == '[';
    if (bracketed) s->nextArg();
    const VS* e = vs->element;
    const std::int32_t size = e->numBytesRequired;
    unsigned char* p = bytes(data);
    if (dim + 1 < vs->numDims) {
        const std::int64_t step = std::int64_t{size} * vs->dimOffsets[dim];
        for (std::int32_t i = 0; i < vs->dimSizes[dim]; ++i, p += step)
            conReadArrayData(s, static_cast<std::int16_t>(dim + 1), vs, p);
    } else {
        for (std::int32_t i = 0; i < vs->dimSizes[dim]; ++i, p += size) conReadValueData(s, e, p);
    }
    if (bracketed) s->nextArg();
}

// Works in one pass: the count, then the fields. The descriptor stays in the smart pointer until
// the end, so an error thrown midway frees the fields gathered so far.
VS* conReadRecordSchema(Stream* s) {
    std::unique_ptr<VS, void (*)(VS*)> vs(qdcNewRecordDesc(8), &qdcReleaseDesc);
    std::int32_t declared = -1;
    while (const char* key = s->nextKey()) {
        if (std::strcmp(key, "numFields") == 0) {
            if (declared >= 0) errNumberWithStrStrStr(640, "one 'numFields'", "another", " while reading record schema");
            declared = s->nextInt32();
            // Field counts are 16-bit, so larger ones are refused before the cast. Replacing the
            // empty descriptor below loses nothing, because no field is accepted until the count
            // is known. A count of 3 gets room for 8 entries, 20 for 20.
            if (declared < 0 || declared > INT16_MAX) errNumberWithIntIntInt(401, declared, 0, INT16_MAX);
            // Room for the declared fields, at least 8 entries.
            std::unique_ptr<VS, void (*)(VS*)> sized(qdcNewRecordDesc(static_cast<std::int16_t>(std::max(declared, 8))),
                                                     &qdcReleaseDesc);
            vs = std::move(sized);
            s->findClosure();
        } else if (std::strcmp(key, "fieldName") == 0) {
            if (declared < 0) errNumberWithStrStrStr(640, "'numFields'", "'fieldName'", " while reading record schema");
            if (vs->curNumPairs >= declared)
                errNumberWithStrStrStr(640, "no more fields", "'fieldName'", " while reading record schema");
            // Copied at once because more is read from the stream before the field is stored. A
            // repeated name is refused, since readRecords finds fields by name alone.
            OwnedBlock<char> name(sc_strdup(s->nextArg()));
            if (!*name || qdcFieldIndex(vs.get(), name.get()) >= 0) errNumberWithStr(626, name.get());
            s->nextKey();
            const char* typeName = s->nextArg();
            const std::int16_t type = Container::typeForStr(typeName);
            Owned<Container> value(Container::ofType(type));
            if (!value) errNumberWithStrStr(641, "data type: ", typeName);
            s->findClosure();
            // The rest of the field's block is left to the value object; its descriptor is copied
            // because the object goes away with this branch.
            value->getFrom(s);
            QdcField& f = vs->fields[vs->curNumPairs];
            f.vs = qdcCopyDesc(value->vsp());
            f.name = name.release();
            // Counted last, so curNumPairs covers just the entries that have both a name and a
            // descriptor.
            ++vs->curNumPairs;
            s->findClosure();
        } else {
            Container::classRecord()->cautionWithStrWithInt("ignoring unknown keyword '%s' at line %d", key,
                                                            s->lineNumber());
            s->findClosure();
        }
    }
    // A surplus was refused field by field above, so this catches a shortfall: 3 declared and 2
    // read is an error. Without 'numFields' the expected number is 0, which gives a record with no
    // fields.
    if (vs->curNumPairs != std::max(declared, std::int32_t{0}))
        errNumberWithStrStrStr(640, "the declared fields", "fewer", " while reading record schema");
    qdcLayoutRecord(vs.get());
    return vs.release();
}

}  // namespace qel
