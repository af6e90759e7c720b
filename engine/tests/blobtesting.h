#pragma once

// Blob trees made by hand, linked the way the sort links them, for the guard and code
// generation tests: nodes with data pins by count, lines that join their slots and
// their blobs, and a root whose one thread holds the given blobs.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/blob.h"
#include "engine/blobkinds.h"
#include "engine/conslist.h"
#include "engine/graphnode.h"
#include "engine/tests/graphtesting.h"

namespace qel {

class BlobTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        engineSession().consPool.init(64);
    }
    void TearDown() override {
        Blob::freeAllBlobs();
        engineSession().consPool.release();
        GraphTest::TearDown();
    }
    // A node of the kind with data inputs and outputs, and its blob. An error pin, when
    // asked for, is the last output.
    Blob* blob(NodeKind kind, int inputs, int outputs, std::uint16_t flags = 0,
               BlobType type = BlobType::objectBlob, NPortDevice* object = nullptr) {
        auto node = GraphNode::make(kind, static_cast<std::int16_t>(inputs + 1),
                                    static_cast<std::int16_t>(outputs + 1));
        node->flags = flags;
        node->device = object;
        node->number = static_cast<std::int32_t>(nodes.size());
        if (flags & nodeflag::hasErrorPin) node->outputSlot(outputs).kind = SlotKind::error;
        Blob* b = Blob::make(type, node.get());
        node->blobs = cons(b, node->blobs);
        nodes.push_back(std::move(node));
        return b;
    }
    Blob* plain(int inputs = 1, int outputs = 1) { return blob(NodeKind::normalDevice, inputs, outputs); }
    // A line from output `out` of p to input `in` of c; out 0 is the sequence output.
    void line(Blob* p, int out, Blob* c, int in) {
        GraphNode* from = p->deviceStruct;
        const int slot = from->inputCnt + out;
        joinSlots(from, slot, c->deviceStruct, in);
        if (out == 0) {
            c->seqInputs(p);
            p->seqOutputs(c);
        } else {
            c->dataInputs(p);
            p->dataOutputs(c);
        }
        if (from->has(nodeflag::isConditional) || from->has(nodeflag::hasErrorPin)) c->setConditionalPinMap(p, out);
    }
    // A line into junction input `in` through a pusher, pinged by p.
    void lineToJunction(Blob* p, int out, Blob* junction, int in) {
        auto pusher = GraphNode::make(NodeKind::jctPusherDevice, 2, 2);
        pusher->flags = nodeflag::isSynthetic;
        joinSlots(p->deviceStruct, p->deviceStruct->inputCnt + out, pusher.get(), 1);
        joinSlots(pusher.get(), 3, junction->deviceStruct, in);
        nodes.push_back(std::move(pusher));
        junction->pingDescriptor =
            consAppend(junction->pingDescriptor, consList1(consList2(consInt(in), p)));
        junction->dataInputs(p);
        p->dataOutputs(junction);
    }
    static void setBody(Blob* b, std::initializer_list<Blob*> children) {
        b->body = nullptr;
        for (Blob* c : children) b->addToBodyAtEnd(c);
    }
    static void inLoop(std::initializer_list<Blob*> blobs, Blob* loop) {
        for (Blob* b : blobs) b->inLoop = consAppend(b->inLoop, consList1(loop));
    }
    // The context root with one independent thread holding the children.
    Blob* root(std::initializer_list<Blob*> children) {
        Blob* r = Blob::make(BlobType::contextBlob);
        Blob* thread = Blob::make(BlobType::independentThreadBlob);
        setBody(thread, children);
        setBody(r, {thread});
        return r;
    }
    static std::vector<Blob*> bodyOf(const Blob* b) {
        std::vector<Blob*> out;
        for (const ConsCell* c = b->body; c; c = c->cdr) out.push_back(static_cast<Blob*>(c->car));
        return out;
    }
    template <class T>
    static std::vector<T*> listOf(const ConsCell* l) {
        std::vector<T*> out;
        for (; l; l = l->cdr) out.push_back(static_cast<T*>(l->car));
        return out;
    }

    std::vector<std::unique_ptr<GraphNode>> nodes;
};

}  // namespace qel
