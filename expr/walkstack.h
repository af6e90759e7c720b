#pragma once

// The stack of a walk over a tree without recursion (long operator chains nest
// deeply): its first entries live in the stack itself, so a walk of a small tree, which
// most expressions are, allocates nothing.

#include <array>
#include <cstddef>
#include <vector>

namespace qel {

template <class T, std::size_t Inline = 16>
class WalkStack {
public:
    WalkStack() = default;
    explicit WalkStack(const T& first) { push(first); }

    bool empty() const { return size_ == 0; }
    void push(const T& v) {
        if (size_ < Inline)
            inline_[size_] = v;
        else
            spilled_.push_back(v);
        ++size_;
    }
    T pop() {
        --size_;
        if (size_ < Inline) return inline_[size_];
        T v = spilled_.back();
        spilled_.pop_back();
        return v;
    }

private:
    std::array<T, Inline> inline_{};
    std::vector<T> spilled_;
    std::size_t size_ = 0;
};

}  // namespace qel
