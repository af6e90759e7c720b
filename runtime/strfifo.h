#pragma once

// History of texts that keeps only the newest ones.

#include "runtime/strarray.h"

namespace qel {

class StrFifo : public StrArray {
    QEL_CLASS(StrFifo, StrArray)
public:
    Object* initialize() override;
    int maxElements() const { return maxElements_; }
    StrFifo* maxElements(int n);
    StrArray* addStr(const char* text) override;
    StrArray* addStrLength(const char* text, int n) override;

private:
    // Frees the oldest texts until at most n remain, moving the others to the front.
    void keepNewest(int n);

    int maxElements_ = 0;
};

}  // namespace qel
