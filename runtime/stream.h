#pragma once

// Reader and writer of parenthesised keyword-block text. The block-text reader
// implements the reading side; what DepObject's keyword protocol relies on is here.

#include "runtime/depobject.h"

namespace qel {

class Stream : public DepObject {
    QEL_CLASS(Stream, DepObject)
public:
    // The next block's keyword, the reader standing after it; nil at the end of the
    // enclosing block or of the text.
    virtual const char* nextKey();
    // Moves past the closing parenthesis of the current block, skipping what is left.
    virtual void findClosure();
};

}  // namespace qel
