#pragma once

// An alternate of a waveform or spectrum is filled by its owner's transform, which
// resizes and maps it: it is writable for that while this lives, and refuses changes
// again afterwards, also when the transform raises.

#include "values/container.h"

namespace qel {

class WritableAlternate {
public:
    explicit WritableAlternate(Container* value) : value_(value), was_(value->isAlternate()) {
        value_->isAlternate(false);
    }
    ~WritableAlternate() { value_->isAlternate(was_); }
    WritableAlternate(const WritableAlternate&) = delete;
    WritableAlternate& operator=(const WritableAlternate&) = delete;

private:
    Container* value_;
    bool was_;
};

}  // namespace qel
