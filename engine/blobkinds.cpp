/*
 * Gives six kinds of blob their identity. Each initialize runs the base Blob's first and then
 * stamps its own blobType, so the stamp is the last write to that field; code that handles plain
 * Blob pointers tells the kinds apart by it. The junction kind also keeps lists of guards, built
 * from cons cells.
 */
#include "engine/blobkinds.h"

#include "engine/conslist.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(GenericBlob, nullptr);
QEL_DEFINE_CLASS(AsyncBlob, nullptr);
QEL_DEFINE_CLASS(ContextBlob, nullptr);
QEL_DEFINE_CLASS(GuardedBlob, nullptr);
QEL_DEFINE_CLASS(IteratorBlob, nullptr);
QEL_DEFINE_CLASS(JunctionBlob, nullptr);

Object* GenericBlob::initialize() {
    Blob::initialize();
    blobType = BlobType::objectBlob;
    return this;
}

Object* AsyncBlob::initialize() {
    Blob::initialize();
    blobType = BlobType::asyncBlob;
    return this;
}

Object* ContextBlob::initialize() {
    Blob::initialize();
    blobType = BlobType::contextBlob;
    return this;
}

Object* GuardedBlob::initialize() {
    Blob::initialize();
    blobType = BlobType::guardedBlob;
    return this;
}

Object* IteratorBlob::initialize() {
    Blob::initialize();
    blobType = BlobType::iteratorBlob;
    return this;
}

Object* JunctionBlob::initialize() {
    Blob::initialize();
    blobType = BlobType::jctBlob;
    return this;
}

bool JunctionBlob::guardListContains(const Guard* g) const {
    // An entry's car is itself a list whose first word is a pin number, so the search starts at
    // its cdr and never compares that number with a guard pointer.
    for (const ConsCell* entry = pinGuardList; entry; entry = entry->cdr)
        if (consMember(g, consCdr(static_cast<const ConsCell*>(entry->car)))) return true;
    return false;
}

JunctionBlob* JunctionBlob::addToInnerNextList(Guard* g) {
    // Membership is tested first, so adding a guard twice leaves one cell; new guards go to the
    // front.
    if (!consMember(g, innerNextList)) innerNextList = cons(g, innerNextList);
    return this;
}

JunctionBlob* JunctionBlob::addToInnerBreakList(Guard* g) {
    if (!consMember(g, innerBreakList)) innerBreakList = cons(g, innerBreakList);
    return this;
}

std::int32_t JunctionBlob::numPings() const { return consLength(pingDescriptor); }

}  // namespace qel
