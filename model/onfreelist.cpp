#include "model/onfreelist.h"

#include <algorithm>

namespace qel {

OnFreeList::OnFreeList(const OnFreeList& other)
    : first_(other.first_), more_(other.more_ ? std::make_unique<std::vector<OnFree>>(*other.more_) : nullptr) {}

OnFreeList& OnFreeList::operator=(const OnFreeList& other) {
    if (this != &other) *this = OnFreeList(other);
    return *this;
}

bool OnFreeList::has(const Object* receiver) const {
    if (first_.receiver == receiver && receiver) return true;
    return more_ && std::any_of(more_->begin(), more_->end(), [&](const OnFree& e) { return e.receiver == receiver; });
}

void OnFreeList::add(OnFree entry) {
    if (!first_.receiver) {
        first_ = entry;
        return;
    }
    if (!more_) more_ = std::make_unique<std::vector<OnFree>>();
    more_->push_back(entry);
}

void OnFreeList::remove(const Object* receiver) {
    if (more_) std::erase_if(*more_, [&](const OnFree& e) { return e.receiver == receiver; });
    if (first_.receiver == receiver && first_.receiver) {
        if (more_ && !more_->empty()) {
            first_ = more_->front();
            more_->erase(more_->begin());
        } else {
            first_ = {nullptr, 0};
        }
    }
    if (more_ && more_->empty()) more_.reset();
}

OnFreeList OnFreeList::take() {
    OnFreeList taken;
    std::swap(taken.first_, first_);
    taken.more_ = std::move(more_);
    return taken;
}

}  // namespace qel
