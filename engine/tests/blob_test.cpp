/*
 * Generates p-code from small hand-made blob trees and compares the listing with exact text. Each
 * tree passes through generate(), which finishes the tree, emits the code and lists it. The
 * numbers for registers, booleans and threads come out of the generation itself, so the expected
 * texts hold only for a fresh session. In the listings a branch operand counts from the address of
 * its own instruction: a branch at 003 with br:5 goes to 008.
 */
#include "engine/blob.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/blobkinds.h"
#include "engine/codelister.h"
#include "engine/conslist.h"
#include "engine/graphnode.h"
#include "engine/guard.h"
#include "engine/pcode.h"
#include "engine/sortgraph.h"
#include "engine/tests/graphtesting.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"

namespace qel {

namespace {

class BlobPCodeTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        engineSession().consPool.init(64);
    }
    // A node for a new object with data pins made by count.
    GraphNode* node(const char* name, NodeKind kind, int inputs, int outputs) {
        GraphKind* o = object(name, inputs, outputs);
        // Each side gets one slot more than it has data pins, because data pins are numbered from
        // 1.
        nodes.push_back(GraphNode::make(kind, static_cast<std::int16_t>(inputs + 1),
                                        static_cast<std::int16_t>(outputs + 1)));
        GraphNode* n = nodes.back().get();
        n->device = o;
        for (int i = 1; i <= inputs; ++i) n->inputSlot(i).pin = o->inputAt(static_cast<std::int16_t>(i));
        for (int j = 1; j <= outputs; ++j) n->outputSlot(j).pin = o->outputAt(static_cast<std::int16_t>(j));
        return n;
    }
    static Blob* blob(BlobType type, GraphNode* n = nullptr, std::initializer_list<Blob*> children = {}) {
        Blob* b = Blob::make(type, n);
        for (Blob* c : children) b->addToBodyAtEnd(c);
        return b;
    }
    static std::string generate(Blob* b, bool debug = false) {
        // Set on every call, so a case run with debugging does not leave it on for the next.
        engineSession().debuggingEnabledForCompiler = debug;
        Owned<PCode> code(PCode::new_());
        SortGraph::finalTreeModifications(b);
        b->genPCodeInto(*code);
        return listCode(code->words(), code->refs());
    }
    // The fixture owns the nodes through pointers, so those handed out by node() stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<GraphNode>> nodes;
};

}  // namespace

TEST_F(BlobPCodeTest, GeneratedCodeOfSingleBlobs) {
    struct Case {
        const char* what;
        // The tree is a function, not a finished blob, so that it is built after the session reset
        // of its own case and not while the table is being filled.
        std::function<Blob*()> tree;
        bool debug;
        const char* code;
    };
    const Case cases[] = {
        {"an object without pins",
         [&] { return blob(BlobType::objectBlob, node("O", NodeKind::normalDevice, 0, 0)); }, false,
         "    000: exec_device <O>\n"},
        {"the same with debugging",
         [&] { return blob(BlobType::objectBlob, node("O", NodeKind::normalDevice, 0, 0)); }, true,
         "\n    000: debug_at_device <O>\n    002: debug_begin_device <O>\n    004: exec_device <O>\n"
         "    006: propagate_all <O>\n    008: debug_end_device <O>\n"},
        {"a conditional object whose outputs carry no guards",
         [&] {
             // With no guards on the outputs, the last instruction still names one boolean for
             // each of the two, and both are 0.
             GraphNode* n = node("If", NodeKind::conditionalDevice, 0, 2);
             n->flags |= nodeflag::isConditional;
             return blob(BlobType::objectBlob, n);
         },
         false,
         "    000: exec_device <If>\n    002: cleanup_output_container <pin X> qdc:1\n"
         "    005: cleanup_output_container <pin Y> qdc:2\n    008: propagate_and_set_guards <If> n:2 bool:0 bool:0\n"},
        {"a call whose outputs carry no guards",
         [&] {
             // Stands in for a producer's register. It returns as qdc:4 in build_parm_list, while
             // the call's own output gets qdc:1.
             GraphNode* n = node("U", NodeKind::contextDevice, 1, 1);
             n->flags |= nodeflag::isContext;
             n->inputSlot(1).qdcRegister = 4;
             return blob(BlobType::objectBlob, n);
         },
         false,
         "    000: start_async_device <U>\n    002: build_parm_list <U> qdc:4 qdc:-1 \n    006: call_device <U>\n"
         "    008: unbuild_parm_list <U> qdc:1 qdc:-1 \n    012: stop_async_propagate_set_guards <U> n:1 bool:0\n"},
        {"an asynchronous object",
         [&] { return blob(BlobType::asyncBlob, node("W", NodeKind::normalDevice, 0, 0)); }, false,
         "    000: start_async_device <W>\n    002: poll_async_device <W>\n    004: stop_async_device <W>\n"},
        {"a fork of one thread",
         [&] {
             // The new thread starts at 005, and the parent branches from 003 to 008, past the
             // thread's code, to wait for it.
             return blob(BlobType::forkBlob, nullptr,
                         {blob(BlobType::dependentThreadBlob, nullptr,
                               {blob(BlobType::objectBlob, node("O", NodeKind::normalDevice, 0, 0))})});
         },
         false,
         "    000: create_thread br:5 id:2 (dest:5)\n    003: branch br:5 (dest:8)\n    005: exec_device <O>\n"
         "    007: exit_thread\n    008: wait_for_child_threads\n"},
        {"a thread exit outside every loop",
         [&] {
             return blob(BlobType::independentThreadBlob, nullptr,
                         {blob(BlobType::exitThreadBlob, node("Break", NodeKind::exitThreadDevice, 0, 0))});
         },
         false, "    000: terminate_thread id:2\n"},  // the thread is made after its child
    };
    for (const Case& c : cases) {
        // The numbering must start over for each case, and the pool is set up again after the
        // reset, as SetUp does it.
        engineSession().reset();
        engineSession().consPool.init(64);
        std::string text;
        // A raised error is caught here, so a case that fails is reported by name and the
        // remaining ones still run.
        const Raised r = raised([&] { text = generate(c.tree(), c.debug); });
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.message;
        EXPECT_EQ(text, c.code) << c.what;
    }
}

TEST_F(BlobPCodeTest, ASubroutineIsPlacedAheadOfItsFirstCallWhereverTheTreeHoldsIt) {
    Blob* sub = blob(BlobType::subroutineBlob, nullptr, {blob(BlobType::objectBlob, node("O", NodeKind::normalDevice, 0, 0))});
    Blob* first = blob(BlobType::goSubBlob);
    Blob* second = blob(BlobType::goSubBlob);
    first->goSubPtr = sub;
    second->goSubPtr = sub;
    // The subroutine stands between its two calls, yet its code comes out first and once, at 002,
    // with a branch at 000 that jumps over it. Both calls reach it backwards: 5 - 3 and 7 - 5 both
    // give 2.
    Blob* thread = blob(BlobType::independentThreadBlob, nullptr, {first, sub, second});
    EXPECT_EQ(generate(thread), "    000: branch br:5 (dest:5)\n    002: exec_device <O>\n    004: gosub_return\n"
                                "    005: gosub br:-3 (dest:2)\n    007: gosub br:-5 (dest:2)\n");
}

TEST_F(BlobPCodeTest, AnErrorPinRunsItsHandlerOnlyOnErrorAndSetsItsGuards) {
    GraphNode* n = node("D", NodeKind::normalDevice, 0, 2);
    // Output 2 becomes the error pin by hand: the slot's kind marks which output it is, and the
    // flag below marks the node as having one.
    n->outputSlot(2).kind = SlotKind::error;
    n->flags |= nodeflag::hasErrorPin;
    GraphNode* handler = node("H", NodeKind::normalDevice, 1, 0);
    // Slots are counted through inputs and then outputs, so output 2 is slot inputCnt + 2.
    joinSlots(n, n->inputCnt + 2, handler, 1);
    Blob* b = blob(BlobType::objectBlob, n);
    Guard error{b, 2, -1, -1, GuardType::errorGuard, 0};
    Guard noError{b, 2, -1, -1, GuardType::noErrorGuard, 0};
    b->addErrorOutGuard(&error)->addNoErrorOutGuard(&noError);
    // If D runs well, 010 and 012 clear the error guard (bool:1) and set the no-error guard
    // (bool:2), and the branch at 015 skips to 027, the end. On an error control lands at 017,
    // which sets the two the other way round and sends the error number down the error pin.
    EXPECT_EQ(generate(b), "    000: set_error_handler br:17 (dest:17)\n    002: exec_device <D>\n"
                           "    004: cleanup_output_container <pin X> qdc:1\n    007: cleanup_output_container <pin Y> qdc:2\n"
                           "    010: clear_bool bool:1\n    012: set_bool bool:2\n    014: clear_error_handler\n"
                           "    015: branch br:12 (dest:27)\n    017: set_bool bool:1\n    019: clear_bool bool:2\n"
                           "    021: clear_error_handler\n    022: create_int_scalar qdc:3\n"
                           "    024: propagate_error_pin <D> qdc:3\n");
    // Registers 1 and 2 went to the outputs of D, so the error number gets the third.
    EXPECT_EQ(handler->inputSlot(1).qdcRegister, 3) << "the handler's consumer reads the error number";
}

}  // namespace qel
