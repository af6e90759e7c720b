#pragma once

// Test helper: objects a test makes along the way, freed when the test ends.

#include <vector>

#include "runtime/object.h"

namespace qel {

class KeptObjects {
public:
    KeptObjects() = default;
    KeptObjects(const KeptObjects&) = delete;
    KeptObjects& operator=(const KeptObjects&) = delete;
    ~KeptObjects() { freeAll(); }

    template <class X>
    X* keep(X* obj) {
        owned_.push_back(obj);
        return obj;
    }
    void freeAll() {
        for (Object* obj : owned_) obj->free();
        owned_.clear();
    }

private:
    std::vector<Object*> owned_;
};

}  // namespace qel
