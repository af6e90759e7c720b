/*
 * Keeps a curve in a ring: head_ is the slot of the oldest value, and slot() wraps positions past
 * capacity_ to the front. Appending grows the room when it is full, and grow rearranges a wrapped
 * ring so that slot() stays right for the larger capacity.
 */
#include "kinds/tracecurve.h"

#include <algorithm>
#include <cstring>

#include "kinds/curveroom.h"
#include "values/real.h"

namespace qel {

TraceCurve::~TraceCurve() { curveRoomFree(data_, static_cast<std::size_t>(capacity_)); }

void TraceCurve::append(double v) {
    if (size_ == capacity_) grow(doubledFor(size_ + 1));
    data_[slot(size_)] = v;
    ++size_;
}

void TraceCurve::reserveMore(std::int32_t n) {
    if (size_ + n > capacity_) grow(doubledFor(size_ + n));
}

void TraceCurve::reserve(std::int32_t n) {
    if (n <= capacity_) return;
    grow(n);
    const std::int32_t end = head_ + size_;
    // The values wrap, so the free slots are one piece before the head. With head 14, size 12 and
    // capacity 20, end is 26 and slots 6 to 13 are cleared.
    if (end >= capacity_) {
        std::memset(data_ + end - capacity_, 0, static_cast<std::size_t>(capacity_ - size_) * sizeof(double));
        return;
    }
    std::memset(data_ + end, 0, static_cast<std::size_t>(capacity_ - end) * sizeof(double));
    std::memset(data_, 0, static_cast<std::size_t>(head_) * sizeof(double));
}

void TraceCurve::dropFirst(std::int32_t n) {
    n = std::min(n, size_);
    head_ = size_ == n ? 0 : slot(n);
    size_ -= n;
}

void TraceCurve::clear() {
    head_ = 0;
    size_ = 0;
}

// Doubling keeps appending amortised constant.
std::int32_t TraceCurve::doubledFor(std::int32_t wanted) const {
    // Starts at 16 and doubles; above 2^29 it jumps to the wanted size, since doubling 2^30 would
    // overflow.
    std::int32_t capacity = std::max<std::int32_t>(16, capacity_);
    while (capacity < wanted) capacity = capacity > (1 << 29) ? wanted : capacity * 2;
    return capacity;
}

// The wrapped part moves once, to the new room behind the old end.
void TraceCurve::grow(std::int32_t capacity) {
    const std::int32_t old = capacity_;
    data_ = curveRoomGrown(data_, static_cast<std::size_t>(old), static_cast<std::size_t>(capacity));
    capacity_ = capacity;
    const std::int32_t wrapped = head_ + size_ - old;
    if (wrapped > 0) {
        // The piece before the head moves behind the old end when it fits, else the
        // piece from the head moves to the new end.
        if (wrapped <= capacity - old) {
            std::memmove(data_ + old, data_, static_cast<std::size_t>(wrapped) * sizeof(double));
        } else {
            // Capacity 16 to 20 with head 10 and size 12: 6 wrapped values do not fit in 4 new
            // slots, so slots 10 to 15 move to 14 to 19 and the head becomes 14. The ranges
            // overlap, hence memmove.
            const std::int32_t tail = old - head_;
            std::memmove(data_ + capacity - tail, data_ + head_, static_cast<std::size_t>(tail) * sizeof(double));
            head_ = capacity - tail;
        }
    }
}

Real* TraceCurve::toReal() const {
    auto* r = static_cast<Real*>(Real::new_());
    r->numDims(1);
    r->curNumElements(size_);
    auto* out = static_cast<double*>(r->writableBits());
    for (std::int32_t k = 0; k < size_; ++k) out[k] = at(k);
    return r;
}

}  // namespace qel
