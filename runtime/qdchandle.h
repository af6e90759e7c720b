#pragma once

// Helpers that every module of the data-container core shares: refusing a missing
// handle, copying a descriptor on write, the size limit, and reading and writing
// text pointers wherever they sit in a value.

#include <cstdint>
#include <cstring>

#include "runtime/qdc.h"

namespace qel {

// Containers hold fewer elements and bytes than this.
inline constexpr std::int32_t qdcLimit = 2147483647;

// Raises 630 "QDC is nil" for a missing handle.
QDC* qdcRequire(QDC* qdc);
const QDC* qdcRequire(const QDC* qdc);

// The value lives in the handle's own value area.
inline bool qdcIsInline(const QDC* qdc) { return qdc->bytesMalloced == 0 && qdc->data == &qdc->value; }

// Gives the handle a descriptor of its own when it shares one.
VS* qdcOwnDesc(QDC* qdc);

// An array with no elements can still hold the value it had as a scalar, which
// becomes element 0 when room is made (qdcSetNumDims). Where that room is given up
// instead, this frees the texts of that value and clears it.
void qdcDropPendingValue(QDC* qdc);

// Raises 403 for a container past the limit, with the element count the limit allows.
[[noreturn]] void qdcRaiseTooLarge(std::int32_t elementSize);

// count x size, or 403 when it reaches the limit.
std::int32_t qdcCheckedBytes(std::int64_t count, std::int32_t size);

// The capacity of a pair or field table after doubling until needed entries fit;
// 401 past the 16-bit count.
std::int16_t qdcGrownCapacity(std::int16_t capacity, std::int32_t needed);

inline char* qdcLoadText(const void* slot) {
    char* text;
    std::memcpy(&text, slot, sizeof text);
    return text;
}

inline void qdcStoreText(void* slot, char* text) { std::memcpy(slot, &text, sizeof text); }

inline unsigned char* qdcBytes(void* p) { return static_cast<unsigned char*>(p); }
inline const unsigned char* qdcBytes(const void* p) { return static_cast<const unsigned char*>(p); }

}  // namespace qel

#include <memory>

namespace qel {

// Frees a handle under construction when a raise leaves the function that builds it.
struct QdcDeleter {
    void operator()(QDC* qdc) const;
};
using QdcPtr = std::unique_ptr<QDC, QdcDeleter>;

// A new handle over vs (whose reference it takes) without data.
QdcPtr qdcNewBare(VS* vs);

// A new handle over vs (whose reference it takes) holding a zero value: in the value
// area, or in a heap block for records and values of more than 16 bytes. Kinds whose
// data is not a value (Nil, NoPing, Object, Library) get no data.
QdcPtr qdcNewValue(VS* vs);

// The same, except that a heap block of elements without texts is left unfilled: for a
// caller that writes every element before the value is seen or frees it.
QdcPtr qdcNewUnfilledValue(VS* vs);

}  // namespace qel
