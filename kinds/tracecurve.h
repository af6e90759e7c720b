#pragma once

// One curve of a graph's trace: its values in arrival order. They live in a room
// (curveroom.h) used as a ring, so that appending costs amortised constant time and
// dropping the oldest values (a strip chart's history bound) moves nothing.

#include <cstdint>

namespace qel {

class Real;

class TraceCurve {
public:
    TraceCurve() = default;
    ~TraceCurve();
    TraceCurve(const TraceCurve&) = delete;
    TraceCurve& operator=(const TraceCurve&) = delete;

    std::int32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Value k counted from the oldest; k must be below size().
    double at(std::int32_t k) const { return data_[slot(k)]; }
    void setAt(std::int32_t k, double v) { data_[slot(k)] = v; }
    double last() const { return at(size_ - 1); }
    // Starts fetching value k's memory ahead of a read that would wait for it; k out of
    // range is left alone.
    void prefetch(std::int32_t k) const {
        if (k >= 0 && k < size_) __builtin_prefetch(data_ + slot(k));
    }

    void append(double v);
    // Room for n more values without another allocation.
    void reserveMore(std::int32_t n);
    // Room for exactly n values in all, when it has less. The room is written once now,
    // so that the memory's first touch is not paid by the values that land there later.
    void reserve(std::int32_t n);
    void dropFirst(std::int32_t n);
    void clear();
    // A new one-dimensional Real array of the values, oldest first; the caller frees it.
    Real* toReal() const;

private:
    std::int32_t slot(std::int32_t k) const {
        const std::int32_t s = head_ + k;
        return s < capacity_ ? s : s - capacity_;
    }
    std::int32_t doubledFor(std::int32_t wanted) const;
    void grow(std::int32_t capacity);

    double* data_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t head_ = 0;
    std::int32_t size_ = 0;
};

}  // namespace qel
