/*
 * Provides the checks, descriptor ownership, size arithmetic and construction that other container
 * functions build on. Descriptors are counted and may be shared, so qdcOwnDesc must come before a
 * change meant for one handle. Errors are raised directly here, without a qdcStatus wrapper. The
 * constructors take over the caller's reference to the descriptor.
 */
#include "runtime/qdchandle.h"

#include <algorithm>
#include <cstdio>

#include "runtime/errors.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"

namespace qel {

QDC* qdcRequire(QDC* qdc) {
    if (!qdc || !qdc->vs) qdcInvalid("QDC is nil");
    return qdc;
}

const QDC* qdcRequire(const QDC* qdc) { return qdcRequire(const_cast<QDC*>(qdc)); }

VS* qdcOwnDesc(QDC* qdc) {
    if (qdc->vs->refCount > 1) {
        // Copying before releasing keeps the old descriptor in place if the copy raises.
        VS* own = qdcCopyDesc(qdc->vs);
        qdcReleaseDesc(qdc->vs);
        qdc->vs = own;
    }
    return qdc->vs;
}

// An array without elements can still hold one value, as after a scalar was given dimensions. Its
// texts are freed and its bytes zeroed, provided the storage is large enough for one element.
void qdcDropPendingValue(QDC* qdc) {
    const VS* vs = qdc->vs;
    if (!qdcIsArrayDesc(vs) || vs->curNumElements != 0 || !qdc->data || !vs->element) return;
    const std::int32_t size = vs->element->numBytesRequired;
    const bool held = qdcIsInline(qdc) ? size <= static_cast<std::int32_t>(sizeof qdc->value) : qdc->bytesMalloced >= size;
    if (!held || size <= 0) return;
    qdcFreeValueTexts(vs->element, qdc->data);
    std::memset(qdc->data, 0, size);
}

void qdcRaiseTooLarge(std::int32_t elementSize) {
    char limit[80];
    std::snprintf(limit, sizeof limit, "This data Container is limited to %ld elements",
                  static_cast<long>(qdcLimit / std::max(elementSize, 1)));
    errNumberWithStrStrStr(403, "Int32", "for number of bytes to allocate. ", limit);
}

std::int16_t qdcGrownCapacity(std::int16_t capacity, std::int32_t needed) {
    if (needed > INT16_MAX) errNumberWithIntIntInt(401, needed, 0, INT16_MAX);
    // Starting from at least 1 matters, as doubling 0 would never end. Capacity 20000 with 20001
    // needed doubles to 40000 and is capped at 32767.
    std::int32_t grown = std::max<std::int32_t>(capacity, 1);
    while (grown < needed) grown *= 2;
    return static_cast<std::int16_t>(std::min<std::int32_t>(grown, INT16_MAX));
}

std::int32_t qdcCheckedBytes(std::int64_t count, std::int32_t size) {
    if (count < 0 || count * size >= qdcLimit) qdcRaiseTooLarge(size);
    return static_cast<std::int32_t>(count * size);
}

}  // namespace qel

namespace qel {

void QdcDeleter::operator()(QDC* qdc) const { qdcFree(qdc); }

QdcPtr qdcNewBare(VS* vs) {
    QDC* qdc;
    try {
        qdc = qdcNewHandle();
    } catch (...) {
        // The reference is consumed on failure too, so callers must not release it again.
        qdcReleaseDesc(vs);
        throw;
    }
    qdc->vs = vs;
    return QdcPtr(qdc);
}

QdcPtr qdcNewValue(VS* vs) {
    QdcPtr qdc = qdcNewBare(vs);
    switch (vs->kind) {
    case QEL_NIL: case QEL_NOPING: case QEL_OBJECT: case QEL_LIBRARY: break;
    default:
        // Records get a zeroed block even when they would fit into the handle.
        if (vs->kind != QEL_RECORD && vs->numBytesRequired <= static_cast<std::int32_t>(sizeof qdc->value)) {
            qdc->data = &qdc->value;
        } else {
            qdc->data = sc_calloc(1, vs->numBytesRequired);
            qdc->bytesMalloced = vs->numBytesRequired;
        }
        break;
    }
    return qdc;
}

QdcPtr qdcNewUnfilledValue(VS* vs) {
    // Only larger arrays without hasIndirect skip the zeroing; their caller must write the
    // elements before they are read.
    if (vs->kind != QEL_ARRAY || vs->hasIndirect || vs->numBytesRequired <= static_cast<std::int32_t>(sizeof(QDC::value)))
        return qdcNewValue(vs);
    QdcPtr qdc = qdcNewBare(vs);
    qdc->data = sc_malloc(vs->numBytesRequired);
    qdc->bytesMalloced = vs->numBytesRequired;
    return qdc;
}

}  // namespace qel
