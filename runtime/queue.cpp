#include "runtime/queue.h"

#include <algorithm>

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Queue, nullptr,
                 QEL_METHOD("push:", &Queue::push),
                 QEL_METHOD("pop", &Queue::pop));

namespace {
// Free slots kept before the first element for pushes; also the fewest popped slots
// worth moving the elements down for instead of growing.
constexpr int frontRoom = 8;
}  // namespace

void Queue::makeRoom() {
    if (start_ >= frontRoom) {
        std::copy(elements_ + start_, elements_ + end_, elements_);
        std::fill(elements_ + end_ - start_, elements_ + end_, nullptr);
        // A walk in progress stays on its element.
        cursor_ = std::max(cursor_ - start_, -1);
        end_ -= start_;
        start_ = 0;
    } else {
        resize(std::max(2 * capacity_, frontRoom));
    }
}

Queue* Queue::push(Object* x) {
    if (start_ == 0) {
        if (capacity_ < end_ + frontRoom) resize(2 * std::max(capacity_, frontRoom));
        std::copy_backward(elements_, elements_ + end_, elements_ + end_ + frontRoom);
        std::fill(elements_, elements_ + frontRoom, nullptr);
        start_ += frontRoom;
        end_ += frontRoom;
        cursor_ += frontRoom;
    }
    elements_[--start_] = x;
    return this;
}

}  // namespace qel
