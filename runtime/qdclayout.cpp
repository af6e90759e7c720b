/*
 * Works out byte positions in descriptors and keeps a container's data block in step with them. A
 * caller writes new dimSizes first; qdcApplyDimSizes then has qdcComputeLayout turn them into
 * strides, and either grows the block through qdcResizeData or frees the texts of the elements cut
 * off. Both ways zero the bytes gained or given up. Records take a separate path, qdcLayoutRecord,
 * which relies on each field's descriptor already having its size.
 */
#include "runtime/qdclayout.h"

#include <algorithm>
#include <cstring>

#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"

using namespace qel;

namespace {

// Leaves the strides that qdcComputeLayout would give for sizes of zero: 1 for the last dimension,
// 0 for those before it.
void clearSizes(VS* vs) {
    for (int k = 0; k < vs->numDims; ++k) {
        vs->dimSizes[k] = 0;
        vs->dimOffsets[k] = k == vs->numDims - 1 ? 1 : 0;
    }
    vs->curNumElements = 0;
    vs->numBytesRequired = 0;
}

// Gives up the block and every element after a failed layout or allocation.
void dropAllElements(QDC* qdc, std::int32_t oldCount) {
    // Texts go first, while the data holding their pointers still exists; oldCount is passed in
    // because the descriptor's own count may already be new or cleared.
    if (oldCount > 0)
        qdcFreeElementTexts(qdc->vs, qdc->data, 0, oldCount - 1);
    else
        qdcDropPendingValue(qdc);
    if (qdc->bytesMalloced > 0) {
        qdc->data = sc_free(qdc->data);
        qdc->bytesMalloced = 0;
    }
    clearSizes(qdc->vs);
}

}  // namespace

bool qdcComputeLayout(VS* vs) {
    if (!qdcIsArrayDesc(vs)) return true;
    const std::int32_t size = qdcElementSize(vs);
    // Strides are products of the later sizes; each, the count and the bytes must fit.
    std::int64_t stride = 1;
    bool fits = true;
    // Sizes 2, 3, 4 give strides 12, 4, 1 and a count of 24. Stopping once the product reaches the
    // limit keeps the next multiplication within 64 bits.
    for (int k = vs->numDims - 1; k >= 0 && fits; --k) {
        if (vs->dimSizes[k] < 0) fits = false;
        vs->dimOffsets[k] = static_cast<std::int32_t>(stride);
        stride *= vs->dimSizes[k];
        fits = fits && stride < qdcLimit;
    }
    const std::int64_t count = vs->numDims > 0 ? stride : 0;
    if (!fits || count * size >= qdcLimit) {
        clearSizes(vs);
        return false;
    }
    vs->curNumElements = static_cast<std::int32_t>(count);
    vs->numBytesRequired = static_cast<std::int32_t>(count * size);
    vs->hasIndirect = qdcHoldsText(vs);
    return true;
}

int32_t qdcApplyDimSizes(QDC* qdc) {
    return qdcStatus([&] {
        VS* vs = qdcRequire(qdc)->vs;
        const std::int32_t oldCount = vs->curNumElements;
        if (!qdcComputeLayout(vs)) {
            dropAllElements(qdc, oldCount);
            qdcRaiseTooLarge(qdcElementSize(vs));
        }
        const std::int32_t required = vs->numBytesRequired;
        if (qdc->bytesMalloced < required) {
            if (!qdcResizeData(qdc, qdc->bytesMalloced, required)) {
                dropAllElements(qdc, oldCount);
                sc_outofmemory();
            }
        } else if (required < qdc->bytesMalloced) {
            if (vs->curNumElements == 0 && oldCount == 0)
                qdcDropPendingValue(qdc);
            else
                qdcFreeElementTexts(vs, qdc->data, vs->curNumElements, oldCount - 1);
            // The block keeps its size, so a later growth within it finds zeros: cutting a 40-byte
            // block from 10 elements of 4 bytes to 4 clears bytes 16 to 39.
            std::memset(qdcBytes(qdc->data) + required, 0, qdc->bytesMalloced - required);
        }
        return 0;
    });
}

void* qdcResizeData(QDC* qdc, int32_t oldSize, int32_t newSize) {
    newSize = std::max(newSize, 16);
    void* block;
    if (qdcIsInline(qdc)) {
        block = sc_rawcalloc(1, newSize);
        if (!block) return nullptr;
        std::memcpy(block, &qdc->value, std::min<std::int32_t>(qdcElementSize(qdc->vs), sizeof qdc->value));
        // The block now owns any text the value held; a pointer left in the handle would be a
        // second owner.
        std::memset(&qdc->value, 0, sizeof qdc->value);
    } else {
        block = sc_rawrealloc(qdc->bytesMalloced > 0 ? qdc->data : nullptr, newSize);
        if (!block) return nullptr;
        oldSize = std::clamp(oldSize, 0, newSize);
        std::memset(qdcBytes(block) + oldSize, 0, newSize - oldSize);
    }
    qdc->data = block;
    qdc->bytesMalloced = newSize;
    return block;
}

int32_t qdcFieldAlignment(const VS* vs) {
    const std::int32_t kind = qdcDescKind(vs);
    if (qdcNeedsAlign8(vs) || kind == QEL_RECORD) return 8;
    if (kind == QEL_STRING || kind == QEL_OBJECT || kind == QEL_LIBRARY) return alignof(void*);
    return qdcElementSize(vs) == 4 ? 4 : 1;
}

int32_t qdcLayoutRecord(VS* vs) {
    return qdcStatus([&] {
        VS* record = qdcIsArrayDesc(vs) ? vs->element : vs;
        if (!record || record->kind != QEL_RECORD) return 0;
        std::int64_t end = 0;
        for (int i = 0; i < record->curNumPairs; ++i) {
            QdcField& f = record->fields[i];
            const std::int64_t align = qdcFieldAlignment(f.vs);
            // Rounds up to a multiple of align: with end 5 and align 8, (5 + 7) / 8 * 8 is 8.
            const std::int64_t offset = i == 0 ? 0 : (end + align - 1) / align * align;
            end = offset + f.vs->numBytesRequired;
            if (end >= qdcLimit) qdcRaiseTooLarge(1);
            f.offset = static_cast<std::int32_t>(offset);
        }
        // Padding to whole 8 bytes keeps the field alignment in the next record of an array; an
        // end of 13 gives 16.
        record->numBytesRequired = qdcCheckedBytes((end + 7) / 8, 8);
        record->hasIndirect = qdcHoldsText(record);
        if (record != vs) {
            vs->numBytesRequired = qdcCheckedBytes(vs->curNumElements, record->numBytesRequired);
            vs->hasIndirect = record->hasIndirect;
        }
        return 0;
    });
}
