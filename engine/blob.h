#pragma once

// A blob is the unit of compiled code: the run of one object, a thread, a fork, a
// subroutine and its calls, a junction's parts, a loop, a guarded group, or the context
// itself at the root. Blobs form a tree in code order; generation walks it depth first.
// Every list a blob holds is made of cells of the compile's cons pool and dies with it.

#include <cstdint>
#include <vector>

#include "runtime/object.h"

namespace qel {

class PCode;
struct ConsCell;
struct Guard;
struct GraphNode;

// The names are those the blob trace prints (blobTypeName).
enum class BlobType : std::int32_t {
    objectBlob = 1,
    iteratorBlob = 2,
    independentThreadBlob = 4,
    contextBlob = 6,
    asyncBlob = 7,
    goSubBlob = 8,
    subroutineBlob = 9,
    guardedBlob = 10,
    nextBlob = 11,
    breakBlob = 12,
    exitThreadBlob = 13,
    jctBlob = 14,
    jctStartBlob = 15,
    jctSetOutputBlob = 16,
    jctBodyHeaderBlob = 17,
    forkBlob = 18,
    dependentThreadBlob = 19,
    fireSeqOutBlob = 20,
    resyncBlob = 21,
    resyncSeqOutBlob = 22,
};

// Nil for the types that print their class name instead.
const char* blobTypeName(BlobType type);

class Blob : public Object {
    QEL_CLASS(Blob, Object)
public:
    // Frees every blob made and not yet freed; the pipeline sends it after each compile.
    static void freeAllBlobs();
    static std::size_t numLiveBlobs();
    // A sequence-out firing for the blob's node.
    static Blob* makeSeqOutBlob(Blob* of);
    // A blob of the given type, plain or of a kind that sets the type itself.
    static Blob* make(BlobType type, GraphNode* node = nullptr);

    Object* initialize() override;
    Object* free() override;

    BlobType type() const { return blobType; }
    bool is(BlobType t) const { return blobType == t; }

    // Adders keep their list free of duplicates, putting a new member in front.
    Blob* dataInputs(Blob* b);
    Blob* dataOutputs(Blob* b);
    Blob* seqInputs(Blob* b);
    Blob* seqOutputs(Blob* b);
    Blob* addGuard(Guard* g);
    Blob* addDataOutGuard(Guard* g);
    Blob* addErrorOutGuard(Guard* g) { outErrorGuard = g; return this; }
    Blob* addNoErrorOutGuard(Guard* g) { outNoErrorGuard = g; return this; }
    // Front of the body, no test; and the end of the body.
    Blob* addToBody(Blob* child);
    Blob* addToBodyAtEnd(Blob* child);
    // Adds the producer's output pin to its entry of conditionalPinMap.
    Blob* setConditionalPinMap(Blob* producer, std::int32_t pin);
    void markForRemoval() { markedForRemoval = true; }
    bool isMarkedForRemoval() const { return markedForRemoval; }
    void removeMarkedChildren();
    virtual bool guardListContains(const Guard* g) const;

    // The dataInputs (copied) followed by the seqInputs.
    ConsCell* allParents() const;
    bool isLooperClass() const { return blobType == BlobType::iteratorBlob || blobType == BlobType::jctBlob; }
    const char* nPortName() const;
    const char* deviceName() const;
    void setDeviceSorted();
    // The receiver or its nearest ancestor that is a thread; nil when none is.
    Blob* nearestParentThreadBlob();
    // Whether the argument is the receiver or one of its ancestors.
    bool isChildBlobOf(const Blob* b) const;
    void setSeqOutProperty();
    void setInLoopProperty();
    // The objects of this blob and its descendants other than fan-outs, once each; the
    // descent stops below loops.
    void collectNonSweepersInto(std::vector<Object*>& into) const;
    static void assignVarToGuard(Guard* g, PCode& code);

    // Appends the code of this blob and its children at the code's emit position.
    virtual Blob* genPCodeInto(PCode& code);
    Blob* genPCodeFromChildrenInto(PCode& code);

    // Steps of the generator, shared with the kinds that generate their own way.
    void genDebugPrologInto(PCode& code);
    void genDebugEpilogInto(PCode& code);
    void genClearExecutionTrailInto(PCode& code);
    void genContainerSetupInto(PCode& code);
    void genContainerCleanupInto(PCode& code);
    void genFanOutInto(PCode& code);
    void killAllOtherDepThreadsInThisJctOrLooperSweepInto(PCode& code);
    void genCallInto(PCode& code, const std::vector<std::int32_t>& guardVars, std::int32_t numOutputPins);
    void updateInputQdcRegisters();
    void updateOutputQdcRegisters();
    void updateNPortQdcRegisters();
    void propagateQDCs();

    GraphNode* deviceStruct = nullptr;
    std::int32_t blobNumber = 0;
    BlobType blobType = BlobType::objectBlob;
    Blob* parentBlob = nullptr;
    Blob* closestSweeper = nullptr;
    ConsCell* inLoop = nullptr;
    std::uint8_t loopMark = 0;
    Blob* goSubPtr = nullptr;
    std::int32_t codeStart = -1;  // -1 until the subroutine's code is generated
    ConsCell* body = nullptr;
    ConsCell* dataInputList = nullptr;
    ConsCell* dataOutputList = nullptr;
    ConsCell* seqInputList = nullptr;
    ConsCell* seqOutputList = nullptr;
    // Producer blob -> the producer's output pin numbers (1-based, as a guard's pinNumber)
    // whose data reaches this blob: entries are lists (producer, pin, pin ...) with the
    // pins stored as integers (consInt) in the car words.
    ConsCell* conditionalPinMap = nullptr;
    // Pairs (pin number, pinging blob), as two-element lists.
    ConsCell* pingDescriptor = nullptr;
    ConsCell* guardList = nullptr;
    ConsCell* outGuardList = nullptr;
    Guard* outErrorGuard = nullptr;
    Guard* outNoErrorGuard = nullptr;
    Guard* nextBreakGuard = nullptr;
    bool guardsCreated = false;
    bool markedForRemoval = false;
    bool intersectMark = false;
    bool isCollectingSweeper = false;
    bool isForeignSweeper = false;
    ConsCell* seqOutsUpstream = nullptr;
    bool seqOutFired = false;
    Blob* containingAsync = nullptr;

protected:
    // The code of a blob that runs one object.
    void genObjectCodeInto(PCode& code);
    void genGeneralObjectCodeInto(PCode& code);
    void genErrorPinCompletionInto(PCode& code, std::int32_t handlerAt);
    // Waits for the thread that made the producer's newest blob, unless this blob is in it.
    void genWaitFor(PCode& code, GraphNode* producer);
};

// Integers stored in list cells.
inline void* consInt(std::int32_t n) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(n)); }
inline std::int32_t consIntOf(void* p) { return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p)); }

}  // namespace qel
