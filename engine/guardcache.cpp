/*
 * Allocates each guard separately and hands out a plain pointer while the vector keeps ownership.
 */
#include "engine/guardcache.h"

namespace qel {

Guard* GuardCache::make(GuardType type, Blob* source, std::int32_t pinNumber) {
    auto g = std::make_unique<Guard>();
    g->blob = source;
    g->pinNumber = pinNumber;
    g->guardType = type;
    // Growing the vector moves only the unique_ptrs, so guard pointers returned earlier stay valid
    // until clear().
    guards_.push_back(std::move(g));
    return guards_.back().get();
}

std::vector<Guard*> GuardCache::guards() const {
    std::vector<Guard*> out;
    for (auto it = guards_.rbegin(); it != guards_.rend(); ++it) out.push_back(it->get());
    return out;
}

}  // namespace qel
