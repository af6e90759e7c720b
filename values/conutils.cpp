/*
 * Edits the elements of a QDC in place and copies selected parts of arrays in and out. The public
 * functions run their bodies inside qdcStatus or qdcEntry, so the helpers raise errors instead of
 * passing codes back. Edits that change the length obtain the descriptor through oneDimensional,
 * move the elements and record the new length last with setCount. Sub-array copies check the
 * subscripts first and then recurse through the dimensions, while the copy into Records also
 * recurses through the steps of a path. Throughout, a text must have exactly one owner, which
 * decides where something is freed, cleared or merely moved.
 */
#include "values/conutils.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/qdclayout.h"
#include "runtime/qdcrecord.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

using namespace qel;

namespace {

std::int32_t sizeOf(const VS* element) { return element->numBytesRequired; }

// The index is 64 bits wide, so that index times size is not computed in 32 bits and cannot wrap
// for large arrays.
unsigned char* at(void* data, std::int64_t i, std::int32_t size) { return qdcBytes(data) + i * size; }
const unsigned char* at(const void* data, std::int64_t i, std::int32_t size) { return qdcBytes(data) + i * size; }

// The descriptor of a one-dimensional array, else 442 with the number of dimensions.
VS* oneDimensional(QDC* qdc) {
    // The dimension check comes before qdcOwnDesc, so a refused array keeps its descriptor
    // untouched. Callers make their changes through the pointer returned here.
    const int16_t numDims = qdcGetNumDims(qdcRequire(qdc));
    if (numDims != 1) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", numDims);
        errNumberWithStr(442, text);
    }
    return qdcOwnDesc(qdc);
}

// Keeps the three records of the length in step: 5 elements of 8 bytes give count 5, first size 5
// and 40 bytes. It writes the first dimension alone and so suits one-dimensional arrays.
void setCount(VS* vs, std::int32_t count) {
    vs->curNumElements = count;
    vs->dimSizes[0] = count;
    vs->numBytesRequired = qdcCheckedBytes(count, sizeOf(vs->element));
}

// Copies count elements: Text elements get their own copy (the one they held is
// freed), Records a deep copy (the texts they held are freed), the rest their bytes.
void copyElements(const VS* element, void* dst, const void* src, std::int32_t count) {
    const std::int32_t size = sizeOf(element);
    if (element->kind == QEL_STRING) {
        for (std::int32_t i = 0; i < count; ++i) {
            // The new text is made before the old one is freed, so copying an element onto itself
            // still reads valid characters.
            char* copy = sc_strdup(qdcLoadText(at(src, i, size)));
            sc_free(qdcLoadText(at(dst, i, size)));
            qdcStoreText(at(dst, i, size), copy);
        }
    } else if (element->kind == QEL_RECORD && element->hasIndirect) {
        for (std::int32_t i = 0; i < count; ++i) {
            // A Record copied onto itself is skipped, because freeing its texts first would
            // destroy the source.
            if (at(dst, i, size) == at(src, i, size)) continue;
            qdcFreeValueTexts(element, at(dst, i, size));
            qdcCopyValue(at(dst, i, size), at(src, i, size), element);
        }
    } else if (count > 0 && size > 0) {
        // Plain elements may overlap between source and destination, which memmove permits.
        std::memmove(dst, src, static_cast<std::size_t>(count) * size);
    }
}

// One value of vs: an array-valued field copies all its elements.
void copyValue(const VS* vs, void* dst, const void* src) {
    if (qdcIsArrayDesc(vs))
        copyElements(vs->element, dst, src, vs->curNumElements);
    else
        copyElements(vs, dst, src, 1);
}

// Room for capacity elements (fewer when the limit allows no more), more than count.
void reserve(QDC* qdc, std::int64_t capacity, std::int32_t count) {
    const std::int32_t size = sizeOf(qdc->vs->element);
    // The request is cut down to what stays below the limit. Were the limit 1000 bytes and the
    // element 8, a request for 200 elements would become 999 / 8 = 124.
    if (capacity * size >= qdcLimit) capacity = (qdcLimit - 1) / size;
    // If even the reduced capacity leaves no place beyond the present count, the array cannot grow
    // and the error is raised before the block is touched.
    if (capacity <= count) qdcRaiseTooLarge(size);
    if (!qdcResizeData(qdc, qdc->bytesMalloced, static_cast<std::int32_t>(capacity * size))) sc_outofmemory();
}

// Starts at 32, then doubles, and from 1024 on adds 1024 at a time: 20 gives 32, 100 gives 200,
// 5000 gives 6024. Appends thus rarely resize, and large arrays do not reserve twice their size.
std::int64_t grownCapacity(std::int64_t capacity) { return capacity < 32 ? 32 : std::min(2 * capacity, capacity + 1024); }

// Makes room for one more element of a full array; answers where the element to be
// added lies now, should it have been inside the block that moved.
const void* roomForOne(QDC* qdc, const void* element, std::int32_t count, std::int64_t firstCapacity) {
    // The addresses are taken as integers before the block can move. An element 16 bytes into the
    // old block is found again 16 bytes into the new one.
    const auto block = reinterpret_cast<std::uintptr_t>(qdc->data);
    const auto where = reinterpret_cast<std::uintptr_t>(element);
    const bool inside = qdc->bytesMalloced > 0 && where >= block && where < block + qdc->bytesMalloced;
    const std::uintptr_t offset = inside ? where - block : 0;
    if (count == 0) qdcDropPendingValue(qdc);
    // Compared in bytes: a division per append costs more than the copy of a number.
    const std::int64_t size = sizeOf(qdc->vs->element);
    // A block too small for one element gets the first capacity; one that is exactly full grows.
    // With 8-byte elements, 32 of them in 256 bytes leave less than the 264 needed, so room for 64
    // is reserved. A block with a place to spare is left alone.
    const std::int64_t room = qdc->bytesMalloced;
    if (size <= 0 || room < size)
        reserve(qdc, firstCapacity, count);
    else if (room >= count * size && room < (count + 1) * size)
        reserve(qdc, grownCapacity(count), count);
    return inside ? qdcBytes(qdc->data) + offset : element;
}

// The dimension is reported as passed, counted from 0, together with the permitted subscripts 0 to
// high.
[[noreturn]] void subscriptOutOfRange(int dim, long value, long high) {
    char line[40];
    std::snprintf(line, sizeof line, "For Dimension %d", dim);
    errAddInfo(line);
    errNumberWithIntIntInt(431, value, 0, high);
}

// Checks the subscripts against the array (named "data" or "target data" in the error)
// before anything is copied.
void checkSubscripts(const SubArraySpec* spec, const VS* vs, const char* data, int error) {
    // A null spec, a value that is no array and a wrong number of dimensions share one message, in
    // which the missing side counts as 0 dimensions. The caller chooses the error number.
    if (!spec || !qdcIsArrayDesc(vs) || spec->numDims != vs->numDims) {
        char line[100];
        std::snprintf(line, sizeof line, "Requested sub-array specifies %hd dims, %s has %hd dims",
                      spec ? spec->numDims : 0, data, qdcIsArrayDesc(vs) ? vs->numDims : 0);
        errAddInfo(line);
        errNumber(error);
    }
    for (int k = 0; k < spec->numDims; ++k) {
        const std::int32_t high = vs->dimSizes[k] - 1;
        switch (spec->kind[k]) {
        case SUBSCRIPT_INDEX:
            if (spec->first[k] < 0 || spec->first[k] > high) subscriptOutOfRange(k, spec->first[k], high);
            break;
        case SUBSCRIPT_RANGE: case SUBSCRIPT_ALL:
            // An empty range selects nothing, so its limits are not checked: 5 to 4 is accepted
            // even in an array of 3.
            if (spec->last[k] < spec->first[k]) break;
            if (spec->first[k] < 0) subscriptOutOfRange(k, spec->first[k], high);
            if (spec->last[k] > high) subscriptOutOfRange(k, spec->last[k], high);
            break;
        // An unknown subscript kind passes here; the walk that follows meets it and answers false
        // or null.
        default: break;
        }
    }
}

void checkSpec(const SubArraySpec* spec, const QDC* qdc) {
    checkSubscripts(spec, qdcRequire(qdc)->vs, "data", 432);
}

// Walks the selected elements of data from dimension i; transfer(selected, count)
// moves count consecutive selected elements and answers false for a subscript kind
// it does not know.
template <class Transfer>
bool walkSelection(const SubArraySpec* spec, const VS* vs, void* data, int i, Transfer& transfer) {
    // Each level fixes one dimension and passes the address reached so far to the next, so the
    // elements are visited in storage order with the last dimension fastest.
    const std::int32_t size = sizeOf(vs->element);
    const std::int32_t first = spec->first[i];
    const std::int32_t last = spec->last[i];
    // The offsets count elements and the stride bytes: an offset of 3 with 8-byte elements makes
    // 24 bytes per subscript, so subscript 2 begins at byte 48.
    const std::int64_t stride = std::int64_t{vs->dimOffsets[i]} * size;
    unsigned char* selected = qdcBytes(data) + first * stride;
    const bool lastDim = i == vs->numDims - 1;
    switch (spec->kind[i]) {
    case SUBSCRIPT_INDEX:
        return lastDim ? transfer(selected, 1) : walkSelection(spec, vs, selected, i + 1, transfer);
    case SUBSCRIPT_RANGE: case SUBSCRIPT_ALL:
        // In the last dimension the range goes over as a single run, 2 to 5 as 4 elements, which
        // relies on neighbours there being adjacent. An empty range counts as success without a
        // transfer.
        if (lastDim) return last < first || transfer(selected, last - first + 1);
        for (std::int32_t k = first; k <= last; ++k, selected += stride)
            if (!walkSelection(spec, vs, selected, i + 1, transfer)) return false;
        return true;
    default:
        return false;
    }
}

// Declared ahead because the field and subscript steps call it and it calls them.
const void* recordPathIn(const AccessPathElement* path, int16_t count, const void* src, void* dst, int16_t p, int16_t i,
                         const VS* vs);

const void* fieldStepIn(const AccessPathElement* path, int16_t count, const void* src, void* dst, int16_t p,
                        const VS* vs) {
    const char* name = path[p].fieldName;
    // A value that is no Record is treated like an unknown field name and raises 628.
    const int16_t index = vs->kind == QEL_RECORD ? qdcFieldIndex(vs, name) : -1;
    if (index < 0) errNumberWithStr(628, name ? name : "''");
    const QdcField& field = vs->fields[index];
    unsigned char* place = qdcBytes(dst) + field.offset;
    // With steps left in the path, the field's place becomes the new destination and its
    // descriptor the new type, starting again at dimension 0.
    if (p < count - 1) return recordPathIn(path, count, src, place, p + 1, 0, field.vs);
    copyValue(field.vs, place, src);
    // The answer is the source moved past what was used, so that the next copy continues from
    // there; the source values lie packed one after another.
    return qdcBytes(src) + field.vs->numBytesRequired;
}

const void* subscriptStepIn(const AccessPathElement* path, int16_t count, const void* src, void* dst, int16_t p,
                            int16_t i, const VS* vs) {
    const SubArraySpec& spec = path[p].spec;
    // The check at dimension 0 covers the whole spec, so the deeper levels of the recursion do not
    // repeat it.
    if (i == 0)
        checkSubscripts(&spec, vs, "target data", 416);
    const VS* element = vs->element;
    const std::int32_t size = sizeOf(element);
    const std::int32_t first = spec.first[i];
    const std::int32_t last = spec.last[i];
    const std::int64_t stride = std::int64_t{vs->dimOffsets[i]} * size;
    unsigned char* selected = qdcBytes(dst) + first * stride;
    const bool lastDim = i == vs->numDims - 1;
    const bool lastStep = p == count - 1;
    switch (spec.kind[i]) {
    case SUBSCRIPT_INDEX:
        // An index leads on in one of three ways: to the next dimension, to the next step of the
        // path once the dimensions are used up, or to the copy of one element at the end of both.
        if (!lastDim) return recordPathIn(path, count, src, selected, p, i + 1, vs);
        if (!lastStep) return recordPathIn(path, count, src, selected, p + 1, 0, element);
        copyElements(element, selected, src, 1);
        return qdcBytes(src) + size;
    case SUBSCRIPT_RANGE: case SUBSCRIPT_ALL:
        if (lastDim && lastStep) {
            const std::int32_t n = last < first ? 0 : last - first + 1;
            copyElements(element, selected, src, n);
            return qdcBytes(src) + std::int64_t{n} * size;
        }
        // The source returned by one round feeds the next, so the selected places take successive
        // values: three Records with an 8-byte field selected consume 24 bytes. A null from below
        // ends the loop and is passed up.
        for (std::int32_t k = first; k <= last && src; ++k, selected += stride)
            src = lastDim ? recordPathIn(path, count, src, selected, p + 1, 0, element)
                          : recordPathIn(path, count, src, selected, p, i + 1, vs);
        return src;
    default:
        return nullptr;
    }
}

const void* recordPathIn(const AccessPathElement* path, int16_t count, const void* src, void* dst, int16_t p, int16_t i,
                         const VS* vs) {
    // Here p is the step within the path and i the dimension within that step; i matters for
    // subscripts alone.
    switch (path[p].kind) {
    case PATH_FIELD: return fieldStepIn(path, count, src, dst, p, vs);
    case PATH_SUBSCRIPTS:
        if (!qdcIsArrayDesc(vs)) errNumber(416);
        return subscriptStepIn(path, count, src, dst, p, i, vs);
    default: qdcInternal(NamedError::subArrayCopyOfFunction);
    }
}

}  // namespace

int32_t conCopyShape(QDC* dst, const QDC* src) {
    return qdcStatus([&] {
        // Nothing to copy from, or a value copied onto itself, counts as success and changes
        // nothing.
        if (!src || src == dst) return 0;
        qdcRequire(dst);
        const int16_t numDims = qdcGetNumDims(src);
        // The number of dimensions is matched first, because the mappings and sizes that follow
        // are given per dimension.
        if (qdcGetNumDims(dst) != numDims) qdcSetNumDims(dst, numDims);
        if (numDims > 0 && src->vs->mappings) qdcMakeMappingsSame(dst, src);
        if (numDims > 0) qdcSetDimSizes(dst, src->vs->dimSizes);
        return 0;
    });
}

int32_t conShift(QDC* qdc, int32_t n) {
    return qdcStatus([&] {
        VS* vs = oneDimensional(qdc);
        const std::int32_t count = vs->curNumElements;
        // Widened before the sign is dropped, since the smallest 32-bit number has no positive
        // counterpart in 32 bits.
        const std::int64_t by = std::llabs(std::int64_t{n});
        // A shift by the full count is allowed: nothing is kept and the array is cleared.
        if (by > count) errNumberWithStr(431, "Shift increment is greater than container size");
        if (by == 0) return 0;
        const std::int32_t size = sizeOf(vs->element);
        const std::int32_t kept = count - static_cast<std::int32_t>(by);
        // Positive shifts move towards the end and fill with zero: [1 2 3 4] by 1 gives [0 1 2 3],
        // by -1 it gives [2 3 4 0].
        if (n > 0) {
            // Texts pushed off the end are freed before the move overwrites their pointers. The
            // vacated front must then be cleared, because its pointers now also stand in the moved
            // elements.
            qdcFreeElementTexts(vs, qdc->data, kept, count - 1);
            std::memmove(at(qdc->data, by, size), qdc->data, std::size_t(kept) * size);
            std::memset(qdc->data, 0, by * size);
        } else {
            qdcFreeElementTexts(vs, qdc->data, 0, static_cast<std::int32_t>(by) - 1);
            std::memmove(qdc->data, at(qdc->data, by, size), std::size_t(kept) * size);
            std::memset(at(qdc->data, kept, size), 0, by * size);
        }
        return 0;
    });
}

int32_t conRotate(QDC* qdc, int32_t n) {
    return qdcStatus([&] {
        const std::int32_t count = qdcCurNumElements(qdcRequire(qdc));
        if (count <= 0) errNumber(400);
        // Whole turns are dropped: 7 places in an array of 5 are 2 places. The empty array was
        // refused above, as the remainder needs a count that is not zero.
        const std::int64_t by = std::llabs(std::int64_t{n}) % count;
        if (by == 0) return 0;
        const std::int32_t size = qdcElementSize(qdc->vs);
        const std::int64_t kept = count - by;
        // Only the part that wraps round is set aside. For [1 2 3 4 5] by 2 that is [4 5]; the
        // rest moves up and the result is [4 5 1 2 3]. Text pointers merely change places, so
        // nothing is freed or duplicated.
        void* moved = sc_malloc(by * size);
        if (n > 0) {
            std::memcpy(moved, at(qdc->data, kept, size), by * size);
            std::memmove(at(qdc->data, by, size), qdc->data, kept * size);
            std::memcpy(qdc->data, moved, by * size);
        } else {
            std::memcpy(moved, qdc->data, by * size);
            std::memmove(qdc->data, at(qdc->data, by, size), kept * size);
            std::memcpy(at(qdc->data, kept, size), moved, by * size);
        }
        sc_free(moved);
        return 0;
    });
}

int32_t conTranspose2D(QDC* qdc) {
    return qdcStatus([&] {
        if (qdcGetNumDims(qdcRequire(qdc)) != 2) errNumber(420);
        const VS* vs = qdc->vs;
        const std::int32_t rows = vs->dimSizes[0];
        const std::int32_t columns = vs->dimSizes[1];
        const std::int32_t size = sizeOf(vs->element);
        if (vs->numBytesRequired == 0) return 0;
        void* transposed = sc_malloc(vs->numBytesRequired);
        // Element i of row j goes to place i * rows + j. In a 2 by 3 array a b c d e f, d has j =
        // 1 and i = 0 and lands at place 1, giving a d b e c f. The sizes in the descriptor are
        // left for the caller to exchange.
        for (std::int32_t j = 0; j < rows; ++j)
            for (std::int32_t i = 0; i < columns; ++i)
                std::memcpy(at(transposed, std::int64_t{i} * rows + j, size),
                            at(qdc->data, std::int64_t{j} * columns + i, size), size);
        std::memcpy(qdc->data, transposed, vs->numBytesRequired);
        sc_free(transposed);
        return 0;
    });
}

int32_t conDeleteFirstValues(QDC* qdc, int32_t n) {
    return qdcStatus([&] {
        VS* vs = oneDimensional(qdc);
        const std::int32_t count = vs->curNumElements;
        if (n > count) errNamed(NamedError::deleteMoreThanHeld);
        if (n < 0) errNumber(404);
        if (n == 0) return 0;
        const std::int32_t size = sizeOf(vs->element);
        // The deleted elements' texts are freed and the vacated tail cleared, so that no
        // text is owned twice and the bytes past the count stay zero.
        qdcFreeElementTexts(vs, qdc->data, 0, n - 1);
        std::memmove(qdc->data, at(qdc->data, n, size), std::size_t(count - n) * size);
        std::memset(at(qdc->data, count - n, size), 0, std::size_t(n) * size);
        // The lower limit moves up with the deleted elements so that the survivors keep their
        // positions: 10 elements over 0 to 10 less the first 3 cover 3 to 10. This uses the old
        // count, which is not zero here because n is at least 1 and at most the count.
        if (vs->mappings) {
            QdcMapping& m = vs->mappings[0];
            m.lowerLimit += (m.upperLimit - m.lowerLimit) * n / count;
        }
        setCount(vs, count - n);
        return 0;
    });
}

int32_t conAppendScalarValue(QDC* qdc, const void* element) {
    return qdcStatus([&] {
        VS* vs = oneDimensional(qdc);
        if (!element) qdcInvalid("QDC element value is nil");
        const std::int32_t count = vs->curNumElements;
        const std::int32_t size = sizeOf(vs->element);
        // The pointer must be taken from the answer, since growing can move the block that holds
        // the element. Elements above 16 bytes start with room for 8, smaller ones with 32.
        element = roomForOne(qdc, element, count, size > 16 ? 8 : 32);
        qdcCopyValue(at(qdc->data, count, size), element, vs->element);
        // The count is raised after the copy, so the new element becomes part of the array once it
        // is complete.
        setCount(vs, count + 1);
        return 0;
    });
}

int32_t conInsertScalarValue(QDC* qdc, const void* element, int32_t index) {
    return qdcStatus([&] {
        VS* vs = oneDimensional(qdc);
        if (!element) qdcInvalid("QDC element value is nil");
        const std::int32_t count = vs->curNumElements;
        // An index equal to the count is accepted and appends; removal, by contrast, stops at
        // count - 1.
        if (index < 0 || index > count) errNumberWithIntIntInt(431, index, 0, count);
        const std::int32_t size = sizeOf(vs->element);
        element = roomForOne(qdc, element, count, 32);
        const auto where = reinterpret_cast<std::uintptr_t>(element);
        // Inserting a copy of the array's own element 2 at index 1 moves that element to place 3,
        // so the source pointer must follow by one element.
        if (where >= reinterpret_cast<std::uintptr_t>(at(qdc->data, index, size)) &&
            where < reinterpret_cast<std::uintptr_t>(at(qdc->data, count, size)))
            element = qdcBytes(element) + size;  // it moves up with the elements after the index
        std::memmove(at(qdc->data, index + 1, size), at(qdc->data, index, size), std::size_t(count - index) * size);
        // The bytes still in the opened slot belong to the element now one place higher, so the
        // new value is written without freeing their texts first.
        qdcCopyValue(at(qdc->data, index, size), element, vs->element);
        setCount(vs, count + 1);
        return 0;
    });
}

int32_t conRemoveValueAt(QDC* qdc, int32_t index) {
    return qdcStatus([&] {
        VS* vs = oneDimensional(qdc);
        const std::int32_t count = vs->curNumElements;
        if (index < 0 || index >= count) errNumberWithIntIntInt(431, index, 0, count - 1);
        const std::int32_t size = sizeOf(vs->element);
        // The text is freed while its pointer is still in place. After the move the last slot
        // duplicates its neighbour, so it is cleared to leave one owner.
        qdcFreeElementTexts(vs, qdc->data, index, index);
        std::memmove(at(qdc->data, index, size), at(qdc->data, index + 1, size), std::size_t(count - index - 1) * size);
        std::memset(at(qdc->data, count - 1, size), 0, size);
        setCount(vs, count - 1);
        return 0;
    });
}

int32_t conRemoveValuesAt(QDC* qdc, const int32_t* indices, int32_t n) {
    return qdcStatus([&] {
        VS* vs = oneDimensional(qdc);
        const std::int32_t count = vs->curNumElements;
        if (n <= 0) return 0;
        // The indices must ascend without repeats: the bounds check looks at the first and last
        // alone, and a repeated index would make the run below -1.
        if (indices[0] < 0 || indices[n - 1] >= count) errNumberWithIntIntInt(431, indices[0], 0, count - 1);
        const std::int32_t size = sizeOf(vs->element);
        std::int32_t kept = indices[0];
        for (std::int32_t i = 0; i < n; ++i) {
            qdcFreeElementTexts(vs, qdc->data, indices[i], indices[i]);
            // Each run between two removed elements slides down to the end of what is kept. With 6
            // elements and indices 1 and 3, element 2 moves to place 1, then 4 and 5 move to 2 and
            // 3, which leaves 4. Elements are thus moved at most once.
            const std::int32_t next = i + 1 < n ? indices[i + 1] : count;
            const std::int32_t run = next - indices[i] - 1;
            std::memmove(at(qdc->data, kept, size), at(qdc->data, indices[i] + 1, size), std::size_t(run) * size);
            kept += run;
        }
        std::memset(at(qdc->data, kept, size), 0, std::size_t(count - kept) * size);
        setCount(vs, kept);
        return 0;
    });
}

// Packs the selected elements one after another into dst and answers the position behind the last,
// or null on failure. Where the elements are texts, dst must already hold valid or null pointers,
// because copyElements frees what it replaces.
void* conCopySubArrayOut(const SubArraySpec* spec, const void* src, void* dst, int16_t dim, const QDC* source) {
    return qdcEntry<void*>(nullptr, [&]() -> void* {
        checkSpec(spec, source);
        const VS* vs = source->vs;
        unsigned char* next = qdcBytes(dst);
        const std::int32_t size = sizeOf(vs->element);
        auto out = [&](unsigned char* selected, std::int32_t n) {
            copyElements(vs->element, next, selected, n);
            next += std::int64_t{n} * size;
            return true;
        };
        // The walk takes a writable pointer because both directions share it; this transfer just
        // reads from the source.
        return walkSelection(spec, vs, const_cast<void*>(src), dim, out) ? next : nullptr;
    });
}

// The reverse of conCopySubArrayOut: src is read as a packed sequence and spread over the
// selection, visited in the same order, so what one packs the other puts back. The descriptor
// comes from target, the memory from dst.
const void* conCopySubArrayIn(const SubArraySpec* spec, const void* src, void* dst, int16_t dim, const QDC* target) {
    return qdcEntry<const void*>(nullptr, [&]() -> const void* {
        checkSpec(spec, target);
        const VS* vs = target->vs;
        const unsigned char* next = qdcBytes(src);
        const std::int32_t size = sizeOf(vs->element);
        auto in = [&](unsigned char* selected, std::int32_t n) {
            copyElements(vs->element, selected, next, n);
            next += std::int64_t{n} * size;
            return true;
        };
        return walkSelection(spec, vs, dst, dim, in) ? next : nullptr;
    });
}

// Follows a path of fields and subscripts, such as one field in a range of Records, starting at
// the given step and dimension. The answer is the source position behind the values used, or null
// on failure.
const void* conCopySubArrayRecordIn(const AccessPathElement* path, int16_t count, const void* src, void* dst,
                                    int16_t position, int16_t dim, const VS* vs) {
    return qdcEntry<const void*>(nullptr, [&] {
        if (!path || position < 0 || position >= count || !vs) errNumber(416);
        return recordPathIn(path, count, src, dst, position, dim, vs);
    });
}
