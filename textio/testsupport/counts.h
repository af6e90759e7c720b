#pragma once

// A transaction's count list for the reads' tests and fuzz target: values whose
// longValue gives each size; no sizes, no list (a scalar).

#include <cstdint>
#include <vector>

#include "runtime/list.h"
#include "runtime/qdc.h"
#include "values/container.h"

namespace qel {

using Sizes = std::vector<std::int32_t>;

class Counts {
public:
    explicit Counts(const Sizes& sizes) {
        if (sizes.empty()) return;
        list_ = List::new_();
        for (std::int32_t n : sizes) list_->add(Container::makeContainerWrapperFor(qdcCreateLongScalar(n)));
    }
    ~Counts() {
        if (list_) list_->freeContents()->free();
    }
    Counts(const Counts&) = delete;
    Counts& operator=(const Counts&) = delete;
    List* get() const { return list_; }

private:
    List* list_ = nullptr;
};

}  // namespace qel
