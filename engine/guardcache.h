#pragma once

// The guards one compile makes, kept with its code. Blobs point at them until the code
// is generated; the cache owns them and frees them together.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/guard.h"

namespace qel {

class GuardCache {
public:
    GuardCache() = default;
    GuardCache(const GuardCache&) = delete;
    GuardCache& operator=(const GuardCache&) = delete;

    Guard* make(GuardType type, Blob* source, std::int32_t pinNumber);
    // Newest first, as the cache trace lists them.
    std::vector<Guard*> guards() const;
    std::size_t size() const { return guards_.size(); }
    void clear() { guards_.clear(); }

private:
    std::vector<std::unique_ptr<Guard>> guards_;
};

}  // namespace qel
