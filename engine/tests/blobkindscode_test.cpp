/*
 * Generates code from single blobs in hand-made trees, without running the graph builder or the
 * sort, and checks the listing or the error raised. The fixture holds one PCode that genPCodeInto
 * appends to and listing() turns into text. The cases cover the choice of loop instructions, the
 * guards at a junction start and a transfer with a wrongly linked input.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/codelister.h"
#include "engine/guard.h"
#include "engine/pcode.h"
#include "engine/sortgraph.h"
#include "engine/tests/blobtesting.h"
#include "engine/tests/loopkinds.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"

namespace qel {

namespace {

class BlobKindsCodeTest : public BlobTest {
protected:
    // Makes an object of the exact class K without pins; the pins that matter here are those of
    // the node made by blob().
    template <class K>
    K* loopObject(const char* name) {
        K* d = K::new_();
        made.push_back(d);
        d->name(name);
        return d;
    }
    std::string listing() { return listCode(code->words(), code->refs()); }
    loopkinds::Bound kinds;
    Owned<PCode> code{PCode::new_()};
};

}  // namespace

TEST_F(BlobKindsCodeTest, TheLoopKindGoesByTheObjectsExactClass) {
    // The objects share a name and get identical nodes and flags, so only their class can account
    // for a different listing.
    const struct {
        NPortDevice* object;
        bool range;
    } cases[] = {
        {loopObject<loopkinds::ForCount>("L"), true},     {loopObject<loopkinds::FromThru>("L"), true},
        {loopObject<loopkinds::LogSequence>("L"), true},  {loopObject<loopkinds::OnCycle>("L"), false},
        {loopObject<loopkinds::CountDown>("L"), false},
    };
    for (const auto& k : cases) {
        Blob* loop = blob(NodeKind::normalDevice, 0, 1, nodeflag::isIterator, BlobType::iteratorBlob, k.object);
        // A new PCode for each loop, or instructions from an earlier case would still be found in
        // the next listing.
        code = Owned<PCode>(PCode::new_());
        loop->genPCodeInto(*code);
        const std::string text = listing();
        for (const char* rangeOnly : {"for_range_init", "for_test", "for_range_step"})
            EXPECT_EQ(text.find(rangeOnly) != std::string::npos, k.range) << objectClassName(k.object) << text;
        EXPECT_EQ(text.find("until_break_init") != std::string::npos, !k.range) << objectClassName(k.object);
    }
}

// A junction start in one of two parallel branches of a loop: when a Next in the
// junction's body cleared the inner guard, the outer one is false and the other branch
// is ended.
TEST_F(BlobKindsCodeTest, AJunctionStartFoldsItsInnerGuardsAndEndsTheOtherBranches) {
    engineSession().debuggingEnabledForCompiler = false;
    code = Owned<PCode>(PCode::new_());
    auto* start = static_cast<JunctionBlob*>(
        blob(NodeKind::junctionDevice, 1, 1, 0, BlobType::jctStartBlob, object("J", 1, 1)));
    Guard inner;
    Guard outer;
    start->innerNextList = consList1(&inner);
    start->outerNextGuard = &outer;
    Blob* fork = Blob::make(BlobType::forkBlob);
    Blob* mine = Blob::make(BlobType::dependentThreadBlob);
    Blob* other = Blob::make(BlobType::dependentThreadBlob);
    setBody(mine, {start});
    setBody(fork, {mine, other});
    // Runs once the tree is complete and before code is generated from it.
    SortGraph::finalTreeModifications(fork);
    start->genPCodeInto(*code);
    // The inner guard starts true in bool:1 and is folded into the outer one, bool:2. The branch
    // at 10 jumps 5 words to 15, just past the two words of terminate_thread at 13, so the other
    // branch is ended only when bool:2 is false.
    EXPECT_EQ(listing(), "    000: start_async_device <J>\n"
                         "    002: set_bool bool:1\n"
                         "    004: and_bools bool:2 n:1 bool:1\n"
                         "    008: stop_async_device <J>\n"
                         "    010: branch_if_true br:5 bool:2 (dest:15)\n"
                         "    013: terminate_thread id:" + std::to_string(other->blobNumber) + "\n");
}

TEST_F(BlobKindsCodeTest, ATransferWhoseInputHasNoPusherFailsOnTheJunction) {
    GraphKind* j = object("J", 1, 1);
    auto* transfer = static_cast<JunctionBlob*>(blob(NodeKind::junctionDevice, 1, 1, 0, BlobType::jctSetOutputBlob, j));
    transfer->inputPinPinged = 1;
    // Joins the two nodes directly, where lineToJunction would put a pusher node between them. The
    // transfer looks at the input named by inputPinPinged and finds an ordinary object's node
    // there.
    line(plain(0, 1), 1, transfer, 1);
    // Cleared first, so the last check can only see a source set by this call.
    errorState.errorSource = nullptr;
    const Raised r = raised([&] { transfer->genPCodeInto(*code); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("expected jctPusher"), std::string::npos) << r.message;
    EXPECT_EQ(errorState.errorSource, j);
}

}  // namespace qel
