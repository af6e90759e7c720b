#pragma once

// The kinds of blob that the sort phase and guard assignment make. Object and
// asynchronous blobs generate through the common generator; the context, loop,
// junction and guarded kinds generate their own way.

#include <cstdint>
#include <span>

#include "engine/blob.h"

namespace qel {

class NPortDevice;

class GenericBlob : public Blob {
    QEL_CLASS(GenericBlob, Blob)
public:
    Object* initialize() override;
};

// Its object is started, polled and stopped.
class AsyncBlob : public Blob {
    QEL_CLASS(AsyncBlob, Blob)
public:
    Object* initialize() override;
};

// The root: its body holds the context's independent threads.
class ContextBlob : public Blob {
    QEL_CLASS(ContextBlob, Blob)
public:
    Object* initialize() override;
    // The activation code, generated before anything else; entrants are the objects
    // that want to hear of the context's entry.
    void genContextActivatePCodeInto(PCode& code, std::span<NPortDevice* const> entrants);
    Blob* genPCodeInto(PCode& code) override;

    ConsCell* nbGuardList = nullptr;
};

// Runs its children only when every guard of its guardList is true.
class GuardedBlob : public Blob {
    QEL_CLASS(GuardedBlob, Blob)
public:
    Object* initialize() override;
    Blob* genPCodeInto(PCode& code) override;
};

// A loop: its body is the loop body.
class IteratorBlob : public Blob {
    QEL_CLASS(IteratorBlob, Blob)
public:
    Object* initialize() override;
    Blob* genPCodeInto(PCode& code) override;

    Guard* ranOnceGrd = nullptr;
    // The loop's next and break guards.
    ConsCell* nbGuardList = nullptr;
};

// A junction (type 14) and, after expansion, its start (15) and transfer (16) parts.
class JunctionBlob : public Blob {
    QEL_CLASS(JunctionBlob, Blob)
public:
    Object* initialize() override;
    Blob* genPCodeInto(PCode& code) override;
    // Whether the guard holds any input pin of pinGuardList.
    bool guardListContains(const Guard* g) const override;
    JunctionBlob* addToInnerNextList(Guard* g);
    JunctionBlob* addToInnerBreakList(Guard* g);
    std::int32_t numPings() const;

    // Input pin number -> guards, as lists (pin, guard, guard ...) with the pin stored as
    // an integer in the car word.
    ConsCell* pinGuardList = nullptr;
    Guard* ranOnceGrd = nullptr;
    Blob* jctBlob = nullptr;
    std::int32_t inputPinPinged = 0;
    bool isSorted = false;
    ConsCell* innerNextList = nullptr;
    ConsCell* innerBreakList = nullptr;
    Guard* outerNextGuard = nullptr;
    Guard* outerBreakGuard = nullptr;
};

}  // namespace qel
