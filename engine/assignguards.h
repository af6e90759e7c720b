#pragma once

// Guard assignment, run between sorting and code generation: decides for every blob of
// the sorted tree which guards hold it off and which guards its own run sets, makes the
// loop and junction guards, and after junction expansion wraps guarded blobs in guarded
// groups, merging neighbours that wait on the same guards so they are tested once.
// The byte registers themselves are handed out while the code is generated.

#include <cstdint>
#include <cstdio>

#include "engine/guard.h"
#include "runtime/object.h"

namespace qel {

class Blob;
class IteratorBlob;
class JunctionBlob;
class PCode;
struct ConsCell;

class AssignGuards : public Object {
    QEL_CLASS(AssignGuards, Object)
public:
    // The guards it makes go to the code's guard cache.
    void assignGuardsForContext(Blob* root, PCode* code);
    void createGuardedBlobs(Blob* x);
    void coalesceGuards(Blob* x);

    // The guard trace.
    void printGuards(Blob* x);
    void printGuardCache();
    static void printGuardInfoToFile(const Guard* guard, std::FILE* f);

    // The guard phases of the pipeline, each traced while debugLevel is above 0: guards
    // assigned to the sorted tree; after junction expansion, guarded blobs made and
    // coalesced.
    static void assignPhase(Blob* root, PCode* code);
    static void guardedBlobsPhase(Blob* root, PCode* code);

private:
    void propagateGuards(Blob* x);
    void markAsyncBody(Blob* c);
    void inheritParentGuards(Blob* c);
    void mergeParentGuardsForBlob(Blob* c);
    void mergeParentGuardsFromParents(Blob* c, ConsCell* parents, bool loopersToo);
    bool needsRanOnceGuardParentBlob(Blob* c, Blob* p);
    Guard* getOrCreateRanOnceGuardParentBlob(Blob* c, Blob* p);
    Guard* createRanOnceGuard(IteratorBlob* loop);
    Guard* createJunctionRanOnceGuard(Blob* junction);
    void createGuardsForBlob(Blob* b);
    void createErrorGuardForBlobForPin(Blob* b, std::int32_t errorPin);
    void createNewGuardForBlobOfTypeErrorPinIndex(Blob* b, GuardType type, std::int32_t errorPin);
    void createJunctionPinMapChildJunction(Blob* b, Blob* c);
    void createJunctionPinGuards(Blob* j);
    void createNopGuardForBlob(Blob* b);
    void getOrCreateNBGuardForBlob(Blob* b);
    void createNBGuardForBlob(Blob* b);
    static IteratorBlob* findParentLooper(Blob* b);
    static JunctionBlob* isInJunction(Blob* b);
    void propagateNbGuardFromBodyWithLooper(Guard* g, Blob* looper);
    void propagateNbGuardFollowingStartingWith(Guard* g, Blob* x);
    void propagateNbGuardFromJctFromNbBlob(JunctionBlob* j, Blob* b);
    void propagateJctNbGuardFromBody(JunctionBlob* j);
    void createGuardedBlobForBlobInList(Blob* c, ConsCell* cell);
    static void setNextBreakBlobType(Blob* c);
    static void setJunctionRanOnceGuard(Blob* c);
    static void coalesceSiblingGuardsForBlobParentBlob(Blob* g, Blob* x);

    Guard* makeGuard(GuardType type, Blob* source, std::int32_t pin);
    Guard* findOrMakeGuard(GuardType type, Blob* source, std::int32_t pin);

    PCode* pcode_ = nullptr;
    Blob* root_ = nullptr;
    ConsCell* rest_ = nullptr;
    bool started_ = false;
};

}  // namespace qel
