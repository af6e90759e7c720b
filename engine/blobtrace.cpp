/*
 * Writes a blob tree as readable text without changing it. traceBlobTree checks the debug level
 * and the trace file, then hands the tree to printBlobTree, which starts a recursion over each
 * blob's body. One call of printBlob makes one line, from the blob's kind and number and, where it
 * has them, its guards, its graph node and its links. Links are written as blob numbers, so a
 * reader can follow them to other lines.
 */
#include "engine/blobtrace.h"

#include "engine/blob.h"
#include "engine/blobkinds.h"
#include "engine/conslist.h"
#include "engine/enginesession.h"
#include "engine/graphnode.h"
#include "engine/guard.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"

namespace qel {

namespace {

const char* guardShortName(GuardType type) {
    // The names are indexed by the enum's value, so their order must follow GuardType; a value
    // past the table, or a negative one turned huge by the cast, gives "?".
    static const char* const names[] = {"cpg", "eg", "neg", "cog", "jpg", "rog", "ng", "bg", "nop"};
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(names) ? names[i] : "?";
}

// The car is cast unchecked, so the list must hold blobs only. Blobs 4 and 7 with prefix "s" come
// out as "s4 s7".
void printBlobList(std::FILE* out, const ConsCell* list, const char* prefix) {
    for (const ConsCell* c = list; c; c = c->cdr)
        std::fprintf(out, "%s%s%ld", c == list ? "" : " ", prefix, static_cast<long>(static_cast<Blob*>(c->car)->blobNumber));
}

void printPings(std::FILE* out, const Blob* b) {
    if (!b->pingDescriptor) return;
    std::fputs(" JP[", out);
    // Each element is a pair (pin, blob), printed the other way round: pin 2 pinged from blob 5
    // reads "b5->p2". A pair without a blob shows b0.
    for (const ConsCell* c = b->pingDescriptor; c; c = c->cdr) {
        auto* pair = static_cast<ConsCell*>(c->car);
        auto* from = static_cast<Blob*>(consSecond(pair));
        std::fprintf(out, "%sb%ld->p%ld", c == b->pingDescriptor ? "" : " ", static_cast<long>(from ? from->blobNumber : 0),
                     static_cast<long>(consIntOf(consFirst(pair))));
    }
    std::fputs("]", out);
}

void printNode(std::FILE* out, const Blob* b) {
    const GraphNode* n = b->deviceStruct;
    std::fprintf(out, " (%s %ld) \"%s\" ", nodeKindName(n->devType), static_cast<long>(n->number),
                 n->device ? n->device->name() : "");
    printBlobList(out, b->seqInputList, "s");
    std::fputs("[", out);
    printBlobList(out, b->dataInputList, "");
    std::fputs("] [", out);
    printBlobList(out, b->dataOutputList, "");
    std::fputs("]", out);
    printBlobList(out, b->seqOutputList, "s");
    // The opening brace waits for the first input slot with a ping blob, so a node without one
    // prints no empty braces.
    bool opened = false;
    for (int i = 0; i < n->inputCnt; ++i) {
        const Blob* p = n->slots[static_cast<std::size_t>(i)].pingBlob;
        if (!p) continue;
        std::fprintf(out, "%s%ld", opened ? " " : " AP{", static_cast<long>(p->blobNumber));
        opened = true;
    }
    if (opened) std::fputs("} ", out);
    if (b->inLoop) {
        std::fputs(" IL[", out);
        for (const ConsCell* c = b->inLoop; c; c = c->cdr) {
            auto* l = static_cast<Blob*>(c->car);
            // A junction among the enclosing loops is marked "j", other blobs "l".
            std::fprintf(out, "%s%s%ld", c == b->inLoop ? "" : " ", l->is(BlobType::jctBlob) ? "j" : "l",
                         static_cast<long>(l->blobNumber));
        }
        std::fputs("]", out);
    }
    printPings(out, b);
    if ((b->is(BlobType::iteratorBlob) || b->is(BlobType::asyncBlob)) && b->seqOutsUpstream) {
        std::fputs(" SOD[", out);
        printBlobList(out, b->seqOutsUpstream, "");
        std::fputs("]", out);
    }
}

void printBlob(std::FILE* out, const Blob* b, int depth) {
    for (int i = 0; i < depth; ++i) std::fputs("  ", out);
    const char* name = blobTypeName(b->type());
    std::fprintf(out, "%s %ld", name ? name : b->class_()->className(), static_cast<long>(b->blobNumber));
    // A call of a subroutine names its target's number and stops there; neither its node nor its
    // body is printed.
    if (b->is(BlobType::goSubBlob)) {
        std::fprintf(out, " --> subroutineBlob %ld\n", static_cast<long>(b->goSubPtr ? b->goSubPtr->blobNumber : 0));
        return;
    }
    if (b->is(BlobType::guardedBlob)) {
        for (const ConsCell* c = b->guardList; c; c = c->cdr) {
            auto* g = static_cast<Guard*>(c->car);
            // A guard reads as its short name and its blob's number, such as "cog12", with 0 when
            // it has no blob.
            std::fprintf(out, " %s%d", guardShortName(g->guardType), g->blob ? static_cast<int>(g->blob->blobNumber) : 0);
        }
    } else {
        if (b->is(BlobType::jctSetOutputBlob)) {
            // The cast relies on each blob of this type being a JunctionBlob, since inputPinPinged
            // is declared there and not in Blob.
            std::fprintf(out, " <xfer pin %ld>", static_cast<long>(static_cast<const JunctionBlob*>(b)->inputPinPinged));
            printPings(out, b);
        }
        if (b->deviceStruct) printNode(out, b);
    }
    std::fputs("\n", out);
    // The recursion goes one call deeper per level of nesting, and the body's list order is the
    // order of the lines.
    for (const ConsCell* c = b->body; c; c = c->cdr) printBlob(out, static_cast<Blob*>(c->car), depth + 1);
}

}  // namespace

void printBlobTree(std::FILE* out, const Blob* root) {
    if (root) printBlob(out, root, 0);
}

void traceBlobTree(const Blob* root, const char* heading) {
    if (errorState.debugLevel <= 0) return;
    std::FILE* f = engineSession().traces.file(Trace::Blobs);
    if (!f) return;
    if (heading) std::fputs(heading, f);
    printBlobTree(f, root);
    // Flushed at once, so the tree is out of the stream's buffer even if the compile fails soon
    // after.
    std::fflush(f);
}

}  // namespace qel
