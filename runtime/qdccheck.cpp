/*
 * Walks a container and its descriptor tree and raises an error at the first inconsistency.
 * qdcCheck compares the block size with what the descriptor asks for, then hands the descriptor to
 * qdcCheckDesc, which recurses through checkRecord and checkArray into fields and elements. Layout
 * values such as offsets, strides and counts are recomputed and compared with the stored ones.
 * qdcAllocatedSize stands apart: it checks nothing and only adds up bytes for statistics.
 */
#include "runtime/qdccheck.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcentry.h"
#include "runtime/qdchandle.h"
#include "runtime/qdclayout.h"
#include "runtime/qdctext.h"

using namespace qel;

namespace {

// Text beyond 99 characters is cut off: vsnprintf stays within the buffer and terminates it.
[[noreturn, gnu::format(printf, 1, 2)]] void finding(const char* format, ...) {
    char text[100];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    errInternal(text);
}

// Fields must lie in order, the first at 0 and each later one at the previous end rounded up to
// its own alignment.
void checkRecord(const VS* vs) {
    if (vs->curNumPairs < 0 || vs->curNumPairs > vs->capacity) qdcInternal(NamedError::recordPairCountInvalid);
    // Kept in 64 bits so that offset plus size cannot overflow.
    std::int64_t end = 0;
    for (int i = 0; i < vs->curNumPairs; ++i) {
        const QdcField& f = vs->fields[i];
        if (!f.name || !*f.name) finding("name for field number '%d' is invalid", i);
        // The field's descriptor is checked before its alignment and size are read below.
        qdcCheckDesc(f.vs);
        if (i == 0) {
            if (f.offset != 0) errNamed(NamedError::firstFieldOffsetInvalid, f.name);
        } else {
            const std::int64_t align = qdcFieldAlignment(f.vs);
            // With a previous end of 4 and an alignment of 8 this gives (4 + 7) / 8 * 8 = 8; an
            // end of 8 stays 8.
            if (f.offset != (end + align - 1) / align * align)
                errNamed(NamedError::fieldOffsetInvalid, f.name);
        }
        end = static_cast<std::int64_t>(f.offset) + f.vs->numBytesRequired;
    }
    if (vs->curNumPairs > 0 && vs->numBytesRequired % 8 != 0)
        finding("numBytesRequired = %d, not a multiple of 8", vs->numBytesRequired);
    if (vs->curNumPairs == 0 && vs->numBytesRequired != 0)
        finding("no fields defined, but numBytesRequired = %d", vs->numBytesRequired);
}

void checkArray(const VS* vs) {
    std::int64_t count = 1;
    // The last dimension varies fastest, so strides are rebuilt from the back: sizes 2, 3, 4 need
    // offsets 12, 4, 1 and give a count of 24.
    for (int k = vs->numDims - 1; k >= 0; --k) {
        if (vs->dimOffsets[k] != count) qdcInternal(NamedError::dimOffsetInvalid);
        count *= vs->dimSizes[k];
        // Capping after each factor keeps the product from overflowing over many large dimensions.
        count = std::min<std::int64_t>(count, qdcLimit);
    }
    if (count != vs->curNumElements) qdcInternal(NamedError::dimSizesOutOfSync);
    if (vs->curNumElements > 0) {
        // Records without fields take no bytes, so an array of them takes none either.
        if (vs->numBytesRequired <= 0 && qdcElementSize(vs) > 0)
            finding("numBytesRequired = %d -- an illegal value", vs->numBytesRequired);
        if (vs->numBytesRequired != static_cast<std::int64_t>(vs->curNumElements) * qdcElementSize(vs))
            qdcInternal(NamedError::byteCountOutOfSync);
    }
    if (!vs->mappings) return;
    if (vs->kind == QEL_WAVEFORM && vs->mappings[0].lowerLimit != 0.0)
        qdcInternal(NamedError::waveformMappingNotFromZero);
    for (int k = 0; k < vs->numDims; ++k) {
        const QdcMapping& m = vs->mappings[k];
        // The limits of an unmapped dimension are not looked at.
        if (m.type == QDC_NOT_MAPPED) continue;
        if (m.type != QDC_LINEAR && m.type != QDC_LOG) qdcInternal(NamedError::unknownMappingType);
        if (qdcBadMappingLimit(m.lowerLimit)) qdcInternal(NamedError::mappingStartBad);
        if (qdcBadMappingLimit(m.upperLimit)) qdcInternal(NamedError::mappingEndBad);
    }
}

// The request plus 8 bytes, rounded up to a multiple of 8 and at least 16: 0 gives 16, 9 gives 24,
// 20 gives 32.
std::int32_t blockBytes(std::int64_t bytes) { return static_cast<std::int32_t>(std::max<std::int64_t>(16, 8 * ((bytes + 15) / 8))); }

}  // namespace

// Zero passes, but a nonzero value nearer to zero than 1e-100 is refused. NaN needs its own test
// because it fails both magnitude comparisons.
int qdcBadMappingLimit(double v) { return std::isnan(v) || std::fabs(v) > 1e100 || (v != 0 && std::fabs(v) < 1e-100); }

int32_t qdcCheckDesc(const VS* vs) {
    return qdcStatus([&] {
        if (!vs) qdcInternal(NamedError::nilDescriptor);
        // The flag must agree both ways with what the descriptor tree really holds.
        const bool holdsText = qdcHoldsText(vs);
        if (holdsText && !vs->hasIndirect) qdcInternal(NamedError::indirectFlagMissing);
        if (!holdsText && vs->hasIndirect) qdcInternal(NamedError::indirectFlagStray);
        switch (vs->kind) {
        case QEL_COORD:
            if (vs->numCoordDims < 2 || vs->numCoordDims > 10) qdcInternal(NamedError::coordDimCountInvalid);
            break;
        case QEL_ENUM:
            if (vs->curNumPairs < 0 || vs->curNumPairs > vs->capacity) qdcInternal(NamedError::enumPairCountInvalid);
            break;
        case QEL_RECORD: checkRecord(vs); break;
        case QEL_ARRAY: case QEL_WAVEFORM: case QEL_SPECTRUM:
            checkArray(vs);
            qdcCheckDesc(vs->element);
            break;
        default: break;
        }
        return 0;
    });
}

int32_t qdcCheck(const QDC* qdc) {
    return qdcStatus([&] {
        const VS* vs = qdcRequire(qdc)->vs;
        const std::int32_t required = vs->numBytesRequired;
        // Up to 16 bytes may live in the handle itself, so 16 required with 0 malloced passes,
        // while 24 with 0 or 16 with 8 fails.
        if ((required > 16 && qdc->bytesMalloced < required) || (qdc->bytesMalloced > 0 && qdc->bytesMalloced < required))
            finding("bytes malloced (%d) != bytes req (%d)", qdc->bytesMalloced, required);
        // Records need a block even when small: 8 bytes required with 0 malloced passes the test
        // above and fails here. qdcDescKind looks through arrays, so arrays of records are held to
        // this too.
        if (qdcDescKind(vs) == QEL_RECORD && qdc->bytesMalloced < required)
            finding("Record bytes malloced (%d) != bytes req (%d)", qdc->bytesMalloced, required);
        return qdcCheckDesc(vs);
    });
}

int32_t qdcAllocatedSize(const QDC* qdc) {
    if (!qdc || !qdc->vs || qdc->refCount > 1) return 0;
    const VS* vs = qdc->vs;
    const std::int32_t handle = sizeof(QDC);
    const std::int32_t block = blockBytes(qdc->bytesMalloced);
    switch (vs->kind) {
    case QEL_STRING: return qdcTextBytes(vs, qdc->data) + handle;
    case QEL_RECORD: case QEL_ARRAY: case QEL_WAVEFORM: case QEL_SPECTRUM:
        return qdc->bytesMalloced > 0 ? block + qdcTextBytes(vs, qdc->data) : handle;
    case QEL_OBJECT: return block + 44;
    default: return block + handle;
    }
}
