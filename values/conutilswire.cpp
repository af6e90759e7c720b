/*
 * Packs a value into the bytes of a message and rebuilds it at the other end. The type tree and
 * the data are written separately, and the data carries no markers, so readData must walk an equal
 * descriptor in the same order as writeData did. conDeserializeHandle joins both steps: it
 * rebuilds the descriptor, compares its demands with the bytes that are left, allocates the block
 * and fills it. Counts read from a message are checked before memory is sized by them, and the
 * nesting depth is limited.
 */
#include "values/conutilswire.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/qdclayout.h"
#include "runtime/qdcrecord.h"
#include "runtime/scmemory.h"
#include "values/netmsg.h"

namespace qel {

namespace {

struct DescRelease {
    void operator()(VS* vs) const { qdcReleaseDesc(vs); }
};
using DescPtr = std::unique_ptr<VS, DescRelease>;

// Answers the pointer it tested, so the test can stand inside a call, as in conDeserializeType.
NetMsg* requireMsg(NetMsg* msg) {
    if (!msg) errNamed(NamedError::undefinedBuffer);
    return msg;
}

[[noreturn]] void badItem(const char* what, long value) {
    char number[24];
    std::snprintf(number, sizeof number, "%ld", value);
    errNumberWithStrStrStr(630, what, number, " in a received value");
}

[[noreturn]] void outOfBufferSpace() { errNamed(NamedError::outOfBufferSpace); }

// The element descriptor of an array, the descriptor itself otherwise.

[[noreturn]] void objectsNotTransferable() {
    errAddInfo("No support for Interface Marshalling");
    errNumberWithStr(997, "Sorry, feature is under construction");
}

// Writing the type tree

void writeType(NetMsg* msg, const VS* vs) {
    // Follows the chain from array to element in a loop; record fields recurse. An array level
    // gives kind, dimension count, sizes, a mapped flag and the mappings if there are some. A 2 by
    // 3 array of Doubles comes out as its kind, 2, the sizes 2 and 3, flag 0, then the Double kind
    // with a dimension count of 0.
    for (;;) {
        const VS* element = qdcIsArrayKind(vs->kind) ? vs->element : nullptr;
        // An array without a usable element shrinks to the single Nil byte, with no dimension
        // count behind it. This has to be decided before the kind byte goes out, as readType stops
        // after a Nil byte.
        if (vs->kind == QEL_NIL || (qdcIsArrayKind(vs->kind) && (!element || element->kind == QEL_NIL))) {
            msg->appendByte(QEL_NIL);
            return;
        }
        msg->appendByte(static_cast<unsigned char>(vs->kind));
        const std::int16_t numDims = qdcIsArrayKind(vs->kind) ? vs->numDims : 0;
        msg->appendInt16(numDims);
        if (numDims == 0) break;
        msg->appendInt32Count(vs->dimSizes, numDims);
        const bool mapped = qdcIsMapped(vs);
        msg->appendByte(mapped ? 1 : 0);
        for (int k = 0; mapped && k < numDims; ++k) {
            msg->appendByte(static_cast<unsigned char>(vs->mappings[k].type));
            msg->appendReal(vs->mappings[k].lowerLimit);
            msg->appendReal(vs->mappings[k].upperLimit);
        }
        vs = element;
    }
    switch (vs->kind) {
    case QEL_COORD: msg->appendInt16(vs->numCoordDims); break;
    case QEL_ENUM:
        msg->appendInt16(vs->curNumPairs);
        for (int i = 0; i < vs->curNumPairs; ++i) msg->appendInt32(vs->ordinals[i])->appendText(vs->strings[i]);
        break;
    case QEL_RECORD:
        msg->appendInt16(vs->curNumPairs);
        for (int i = 0; i < vs->curNumPairs; ++i) {
            msg->appendText(vs->fields[i].name);
            writeType(msg, vs->fields[i].vs);
        }
        break;
    default: break;
    }
}

// Reading the type tree

VS* readType(NetMsg* msg, int depth);

// A scalar descriptor of the kind; null for the kinds that carry no value.
VS* readScalarType(NetMsg* msg, std::int32_t kind, int depth) {
    switch (kind) {
    case QEL_SHORT: return qdcInt16Desc();
    case QEL_LONG: return qdcInt32Desc();
    case QEL_FLOAT: return qdcFloatDesc();
    case QEL_DOUBLE: return qdcRealDesc();
    case QEL_COMPLEX: return qdcComplexDesc();
    case QEL_PCOMPLEX: return qdcPComplexDesc();
    case QEL_STRING: return qdcTextDesc();
    case QEL_NOPING: return qdcNoPingDesc();
    case QEL_OBJECT: return qdcObjectDesc();
    case QEL_COORD: {
        const std::int16_t n = msg->nextInt16();
        if (n < 2 || n > QDC_MAX_DIMS) errNumberWithIntIntInt(401, n, 2, QDC_MAX_DIMS);
        return qdcCoordDesc(n);
    }
    case QEL_ENUM: {
        const std::int16_t n = msg->nextInt16();
        // Each pair takes at least an ordinal and a NUL.
        if (n < 0) badItem("enumeration pair count ", n);
        // Tested before the descriptor is allocated: with 4000 bytes left at most 800 pairs can
        // follow, so a count of 1000 is refused.
        if (n > msg->remaining() / 5) outOfBufferSpace();
        DescPtr vs(qdcNewEnumDesc(n));
        for (int i = 0; i < n; ++i) {
            vs->ordinals[i] = msg->nextInt32();
            vs->strings[i] = msg->nextText();
            // Raised pair by pair, so releasing a partly read descriptor covers just the filled
            // entries.
            vs->curNumPairs = static_cast<std::int16_t>(i + 1);
        }
        return vs.release();
    }
    case QEL_RECORD: {
        const std::int16_t n = msg->nextInt16();
        // Each field takes at least a NUL, a kind byte and a dimension count.
        if (n < 0) badItem("record field count ", n);
        if (n > msg->remaining() / 4) outOfBufferSpace();
        DescPtr vs(qdcNewRecordDesc(n));
        for (int i = 0; i < n; ++i) {
            QdcField& field = vs->fields[i];
            field.name = msg->nextText();
            // Counted as soon as the name is in, so the name belongs to the descriptor should
            // readType fail on the field's type.
            vs->curNumPairs = static_cast<std::int16_t>(i + 1);
            field.vs = readType(msg, depth + 1);
            const std::int32_t kind = field.vs ? qdcDescKind(field.vs) : QEL_NIL;
            if (kind == QEL_NIL || kind == QEL_OBJECT || kind == QEL_LIBRARY) badItem("record field kind ", kind);
        }
        std::vector<const char*> names(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) names[static_cast<std::size_t>(i)] = vs->fields[i].name;
        // The answered position counts from 1, with 0 for no duplicate, hence the subtraction
        // below.
        if (const std::int16_t repeated = qdcFindDuplicateName(n, names.data()))
            errNumberWithStr(626, names[static_cast<std::size_t>(repeated - 1)]);
        qdcLayoutRecord(vs.get());
        return vs.release();
    }
    default: return nullptr;
    }
}

// Reads in the order writeType wrote: sizes, mapped flag, mappings, element type. The dimension
// count is checked first because it sizes the arrays allocated here.
VS* readArrayType(NetMsg* msg, std::int32_t kind, std::int16_t numDims, int depth) {
    if (!qdcIsArrayKind(kind)) badItem("dimension count of a scalar kind ", numDims);
    if (numDims > QDC_MAX_DIMS) errNumberWithIntIntInt(401, numDims, 1, QDC_MAX_DIMS);
    DescPtr vs(qdcNewDesc());
    vs->kind = kind;
    vs->numDims = numDims;
    vs->dimSizes = static_cast<std::int32_t*>(sc_calloc(static_cast<std::size_t>(numDims), sizeof(std::int32_t)));
    vs->dimOffsets = static_cast<std::int32_t*>(sc_calloc(static_cast<std::size_t>(numDims), sizeof(std::int32_t)));
    msg->nextInt32Count(vs->dimSizes, numDims);
    for (int k = 0; k < numDims; ++k)
        if (vs->dimSizes[k] < 0) errNumberWithIntIntInt(401, vs->dimSizes[k], 0, 2147483647);
    if (msg->nextByte() != 0) {
        vs->mappings = static_cast<QdcMapping*>(sc_calloc(static_cast<std::size_t>(numDims), sizeof(QdcMapping)));
        for (int k = 0; k < numDims; ++k) {
            QdcMapping& m = vs->mappings[k];
            m.type = msg->nextByte();
            if (m.type > QDC_LOG) badItem("mapping type ", m.type);
            m.lowerLimit = msg->nextReal();
            m.upperLimit = msg->nextReal();
        }
        // A waveform's time range starts at 0; its value class relies on it.
        if (kind == QEL_WAVEFORM && numDims > 0 && vs->mappings[0].lowerLimit != 0.0)
            errNumberWithStrStrStr(630, "waveform start ", "other than 0", " in a received value");
    }
    vs->element = readType(msg, depth + 1);
    const VS* element = vs->element;
    const std::int32_t elementKind = element ? element->kind : QEL_NIL;
    // A waveform must hold Doubles and a spectrum polar complex numbers; other arrays take an
    // element that is not itself an array. Arrays nest through records instead: an array of
    // records with array fields passes.
    const bool fits = kind == QEL_WAVEFORM   ? elementKind == QEL_DOUBLE
                      : kind == QEL_SPECTRUM ? elementKind == QEL_PCOMPLEX
                                             : element && !qdcIsArrayKind(elementKind);
    if (!fits) badItem("array element kind ", elementKind);
    if (numDims > qdcMaxNumDims(vs.get())) errNumberWithIntIntInt(401, numDims, 1, qdcMaxNumDims(vs.get()));
    // The layout fails when the block would exceed 2147483647 bytes: 2000 by 2000 by 2000 Doubles
    // would need 64000000000.
    if (!qdcComputeLayout(vs.get())) {
        char limit[80];
        std::snprintf(limit, sizeof limit, "This data Container is limited to %ld bytes", 2147483647L);
        errAddInfo(limit);
        errNumberWithStrStr(403, "Int32", "for number of bytes to allocate");
    }
    return vs.release();
}

// Depth grows with each step into an element or a field and is tested before another byte is read,
// which bounds the recursion. A dimension count below 1, negative ones included, means a scalar.
VS* readType(NetMsg* msg, int depth) {
    if (depth > conMaxWireDepth) badItem("nesting depth ", depth);
    const std::int32_t kind = msg->nextByte();
    if (kind == QEL_NIL) return nullptr;
    const std::int16_t numDims = msg->nextInt16();
    if (numDims < 1) return readScalarType(msg, kind, depth);
    return readArrayType(msg, kind, numDims, depth);
}

// Elements the core visits one at a time for this descriptor (saturating).
std::int64_t elementVisits(const VS* vs) {
    // Counts 1 for the descriptor itself plus what lies below it in records; an array of plain
    // elements counts 1 whatever its size. An array of 1000 records with three Short fields gives
    // 1 + 1000 * 4 = 4001.
    constexpr std::int64_t most = std::int64_t{1} << 40;
    std::int64_t visits = 1;
    if (vs->kind == QEL_RECORD) {
        for (int i = 0; i < vs->curNumPairs && visits < most; ++i) visits += elementVisits(vs->fields[i].vs);
    } else if (qdcIsArrayKind(vs->kind) && vs->element->kind == QEL_RECORD) {
        const std::int64_t each = elementVisits(vs->element);
        const std::int64_t n = vs->curNumElements;
        visits += n > 0 && each > most / n ? most : n * each;
    }
    return std::min(visits, most);
}

// Data

// Bytes the data of one element takes on the wire at least.
std::int64_t minWireBytes(const VS* e) {
    // A record with a Long and an array of 10 Shorts needs 4 + 10 * 2 = 24. A Text counts 1 for
    // its NUL alone. An answer of 0 makes writeData and readData skip the value, Objects excepted.
    switch (e->kind) {
    case QEL_SHORT: case QEL_ENUM: return 2;
    case QEL_LONG: return 4;
    case QEL_DOUBLE: return 8;
    case QEL_COMPLEX: case QEL_PCOMPLEX: return 16;
    case QEL_STRING: return 1;
    case QEL_COORD: return 8 * std::int64_t{e->numCoordDims};
    case QEL_RECORD: {
        std::int64_t sum = 0;
        for (int i = 0; i < e->curNumPairs; ++i)
            sum += qdcDescCurNumElements(e->fields[i].vs) * minWireBytes(qdcElementDesc(e->fields[i].vs));
        return sum;
    }
    default: return 0;
    }
}

void writeData(NetMsg* msg, const unsigned char* data, const VS* vs) {
    const VS* e = qdcElementDesc(vs);
    // Kinds without wire bytes are dropped here, but an Object is let through so that it raises
    // the error below instead of vanishing silently.
    if (!e || (e->kind != QEL_OBJECT && minWireBytes(e) == 0)) return;
    const std::int32_t n = qdcDescCurNumElements(vs);
    switch (e->kind) {
    case QEL_SHORT: case QEL_ENUM: msg->appendInt16Count(data, n); break;
    case QEL_LONG: msg->appendInt32Count(data, n); break;
    case QEL_DOUBLE: msg->appendRealCount(data, n); break;
    case QEL_COMPLEX: case QEL_PCOMPLEX: msg->appendRealCount(data, 2 * n); break;
    case QEL_COORD: msg->appendRealCount(data, n * e->numCoordDims); break;
    case QEL_STRING:
        for (std::int32_t i = 0; i < n; ++i) msg->appendText(qdcLoadText(data + i * sizeof(char*)));
        break;
    case QEL_RECORD:
        // Fields are sent one by one from their offsets, so padding between them stays out of the
        // message. With 24-byte records, the field at offset 8 of record 2 is taken from byte 56.
        for (std::int32_t k = 0; k < n; ++k)
            for (int f = 0; f < e->curNumPairs; ++f)
                writeData(msg, data + std::int64_t{k} * e->numBytesRequired + e->fields[f].offset, e->fields[f].vs);
        break;
    case QEL_OBJECT: objectsNotTransferable();
    default: break;
    }
}

// Mirror of writeData: a kind handled differently in one of them would shift what follows in the
// message. The block must be sized by vs and its text slots initialised, as their old texts are
// freed.
void readData(NetMsg* msg, unsigned char* data, const VS* vs) {
    const VS* e = qdcElementDesc(vs);
    // Nothing travels for these: however many elements, there is nothing to read.
    if (!e || (e->kind != QEL_OBJECT && minWireBytes(e) == 0)) return;
    const std::int32_t n = qdcDescCurNumElements(vs);
    switch (e->kind) {
    case QEL_SHORT: msg->nextInt16Count(data, n); break;
    case QEL_ENUM:
        msg->nextInt16Count(data, n);
        // Indices arrive in bulk and are checked afterwards, so that later lookups in the name
        // table stay inside it.
        for (std::int32_t i = 0; i < n; ++i) {
            std::int16_t index;
            std::memcpy(&index, data + 2 * i, sizeof index);
            // An enumeration without pairs has only the index 0.
            if (index < 0 || (index > 0 && index >= e->curNumPairs))
                errNumberWithIntIntInt(401, index, 0, e->curNumPairs - 1);
        }
        break;
    case QEL_LONG: msg->nextInt32Count(data, n); break;
    case QEL_DOUBLE: msg->nextRealCount(data, n); break;
    case QEL_COMPLEX: case QEL_PCOMPLEX: msg->nextRealCount(data, 2 * n); break;
    case QEL_COORD: msg->nextRealCount(data, n * e->numCoordDims); break;
    case QEL_STRING:
        for (std::int32_t i = 0; i < n; ++i) {
            unsigned char* slot = data + i * sizeof(char*);
            char* text = msg->nextText();
            sc_free(qdcLoadText(slot));
            qdcStoreText(slot, text);
        }
        break;
    case QEL_RECORD:
        for (std::int32_t k = 0; k < n; ++k)
            for (int f = 0; f < e->curNumPairs; ++f)
                readData(msg, data + std::int64_t{k} * e->numBytesRequired + e->fields[f].offset, e->fields[f].vs);
        break;
    case QEL_OBJECT: objectsNotTransferable();
    default: break;
    }
}

// Bytes the value's data takes on the wire at least.
std::int64_t wireBytes(const VS* vs) {
    const VS* e = qdcElementDesc(vs);
    return e ? qdcDescCurNumElements(vs) * minWireBytes(e) : 0;
}

void checkWireRoom(const NetMsg* msg, const VS* vs) {
    if (!qdcElementDesc(vs)) return;
    const std::int64_t wire = wireBytes(vs);
    // Elements that carry nothing on the wire still take memory: keep them in proportion
    // to the value's own bytes, never to what follows it, so what was received can be sent.
    const std::int64_t memoryAllowed = (std::int64_t{1} << 20) + 64 * wire;
    // Two limits: the data must be there in the message, and the block may take 1048576 bytes plus
    // 64 per wire byte. An array of 1000 Texts needs at least 1000 wire bytes, so it is allowed
    // 1112576 bytes of memory.
    if (wire > msg->remaining() || vs->numBytesRequired > memoryAllowed) outOfBufferSpace();
}

}  // namespace

// A null descriptor becomes a Nil byte, which conDeserializeType answers as null again.
void conSerializeType(NetMsg* msg, const VS* vs) {
    requireMsg(msg);
    if (!vs) {
        msg->appendByte(QEL_NIL);
        return;
    }
    writeType(msg, vs);
}

void conSerializeData(NetMsg* msg, const void* data, const VS* vs) {
    requireMsg(msg);
    if (vs) writeData(msg, static_cast<const unsigned char*>(data), vs);
}

VS* conDeserializeType(NetMsg* msg) {
    // Two million records without fields carry no data, so their limit is 1048576 visits; they
    // count 2000001 and are refused, although their type takes just a few bytes.
    DescPtr vs(readType(requireMsg(msg), 0));
    // Copying and freeing visit records inside arrays one by one, whether or not they hold
    // data: a tree may not ask for more visits than the rest of the message could fill.
    // The value's own bytes count, not what follows it: a received value can be sent back.
    if (vs && elementVisits(vs.get()) >
                  (std::int64_t{1} << 20) + 16 * std::min<std::int64_t>(msg->remaining(), wireBytes(vs.get())))
        outOfBufferSpace();
    return vs.release();
}

void conDeserializeData(NetMsg* msg, void* data, const VS* vs) {
    requireMsg(msg);
    if (vs) readData(msg, static_cast<unsigned char*>(data), vs);
}

QDC* conDeserializeHandle(NetMsg* msg) {
    VS* vs = conDeserializeType(msg);
    if (!vs) return nullptr;
    QdcPtr qdc = qdcNewBare(vs);
    // Has to come before the allocation below, which takes its size from the received type.
    checkWireRoom(msg, vs);
    // Arrays and records keep their elements in a block of their own, as the core makes
    // them; a small scalar lives in the handle; objects and libraries have no value here.
    if (qdcIsArrayKind(vs->kind) || vs->kind == QEL_RECORD || vs->numBytesRequired > std::int32_t{sizeof qdc->value}) {
        // Zeroed, because readData frees what a text slot held before it stores the new text.
        qdc->data = sc_calloc(1, static_cast<std::size_t>(vs->numBytesRequired));
        qdc->bytesMalloced = vs->numBytesRequired;
    } else if (vs->kind != QEL_OBJECT && vs->kind != QEL_LIBRARY && vs->kind != QEL_NOPING) {
        qdc->data = &qdc->value;
    }
    // An Object was given no data pointer above, but readData raises its error before touching
    // data; kinds that carry no bytes return at once.
    readData(msg, static_cast<unsigned char*>(qdc->data), vs);
    return qdc.release();
}

}  // namespace qel
