/*
 * Caps an array of texts by dropping its oldest entries. Adding a text goes through addStrLength,
 * which appends first and then drops one text from the front if the count has passed the limit.
 * Setting a limit below the current count trims at once and calls changed().
 */
#include "runtime/strfifo.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(StrFifo, "i",
                 QEL_METHOD("maxElements", static_cast<int (StrFifo::*)() const>(&StrFifo::maxElements)),
                 QEL_METHOD("maxElements:", static_cast<StrFifo* (StrFifo::*)(int)>(&StrFifo::maxElements)));

namespace {
constexpr int defaultMaxElements = 50;
}  // namespace

Object* StrFifo::initialize() {
    StrArray::initialize();
    maxElements_ = defaultMaxElements;
    return this;
}

StrFifo* StrFifo::maxElements(int n) {
    maxElements_ = n;
    if (count_ > n) {
        keepNewest(n);
        changed();
    }
    return this;
}

StrArray* StrFifo::addStr(const char* text) { return addStrLength(text, static_cast<int>(sc_strlen(text))); }

StrArray* StrFifo::addStrLength(const char* text, int n) {
    StrArray::addStrLength(text, n);
    if (count_ > maxElements_) keepNewest(count_ - 1);
    return this;
}

void StrFifo::keepNewest(int n) {
    // A negative n counts as zero. With five texts and n = 3, dropped is 2: slots 0 and 1 are
    // freed, 2 to 4 move to 0 to 2, and the two slots left behind become null.
    const int dropped = count_ - std::max(n, 0);
    for (int i = 0; i < dropped; ++i) sc_free(texts_[i]);
    std::copy(texts_ + dropped, texts_ + count_, texts_);
    std::fill(texts_ + count_ - dropped, texts_ + count_, nullptr);
    count_ -= dropped;
}

}  // namespace qel
