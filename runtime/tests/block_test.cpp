/*
 * Checks that a block stores a receiver, a selector and up to three arguments, and sends them when
 * executed. The target adds up whatever arguments reach it, so each result shows which ones were
 * passed. Its static log tells a message that was never sent from one that answered 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/testsupport/raised.h"

namespace qel {

class BlockTarget : public Object {
    QEL_CLASS(BlockTarget, Object)
public:
    // Takes three arguments under every selector, so arguments that the sender leaves out show up
    // in the sum unless they arrive as zero.
    Word sumOf(Word a, Word b, Word c) {
        calls.push_back(a + b + c);
        return a + b + c + offset;
    }
    Word offset = 0;
    static inline std::vector<Word> calls;
};

QEL_DEFINE_CLASS(BlockTarget, nullptr,
                 QEL_METHOD("sum", &BlockTarget::sumOf),
                 QEL_METHOD("sum:", &BlockTarget::sumOf),
                 QEL_METHOD("sum:with:", &BlockTarget::sumOf),
                 QEL_METHOD("sum:with:with:", &BlockTarget::sumOf));

namespace {

class Blocks : public ::testing::Test {
protected:
    void SetUp() override { BlockTarget::calls.clear(); }
    void TearDown() override {
        block->free();
        target->free();
        other->free();
    }
    Block* block = Block::new_();
    BlockTarget* target = BlockTarget::new_();
    BlockTarget* other = BlockTarget::new_();
};

TEST_F(Blocks, ASelectorNameBecomesItsIdOnFirstUse) {
    block->receiverSelectorWithWithWith(target, "sum:with:with:", 1, 2, 3);
    target->offset = 100;
    // The offset of 100 belongs to target alone: 1 + 2 + 3 gives 106 there and 6 on other.
    // executeOn does not replace the stored receiver.
    EXPECT_EQ(block->execute(), 106);
    EXPECT_EQ(block->selector(), msgInternSelector("sum:with:with:")->id);
    EXPECT_EQ(block->executeOn(other), 6);
    EXPECT_EQ(block->receiver(), target);
}

TEST_F(Blocks, WithoutAKnownSelectorNothingIsSent) {
    block->receiverSelector(target, "noSuchSelector:at:all:");
    EXPECT_EQ(block->execute(), 0);
    EXPECT_EQ(block->executeWith(5), 0);
    EXPECT_EQ(block->executeWithWith(5, 6), 0);
    EXPECT_EQ(block->selector(), 0u);
    Block* empty = Block::new_();
    EXPECT_EQ(empty->receiver(target)->execute(), 0);
    empty->free();
    EXPECT_TRUE(BlockTarget::calls.empty());
}

TEST_F(Blocks, ArgumentsBySetterAndIndex) {
    block->receiverSelectorWith(target, "sum:", 4);
    EXPECT_EQ(block->execute(), 4);
    block->selectorWithWith("sum:with:", 10, 20);
    EXPECT_EQ(block->execute(), 30);
    // The stored 10 and 20 stay, so with 300 in the last place the three-argument selector gives
    // 330.
    block->argIndexValue(2, 300);
    EXPECT_EQ(block->argAtIndex(2), 300);
    block->selector("sum:with:with:");
    EXPECT_EQ(block->execute(), 330);
    block->receiver(other);
    // Arguments given to executeWith replace the stored ones for that call alone: the result is 7,
    // not 7 + 20 + 300, and argument 0 is still 10 afterwards.
    EXPECT_EQ(block->executeWith(7), 7);
    EXPECT_EQ(block->executeWithWith(7, 8), 15);
    EXPECT_EQ(block->argAtIndex(0), 10);

    const char* text = "kept";
    block->receiverSelectorWithStr(target, "sum:", text);
    EXPECT_EQ(block->argAtIndex(0), reinterpret_cast<Word>(text));
}

TEST_F(Blocks, ArgumentIndexesOutsideZeroToTwoRaise999) {
    for (int i : {3, -1}) {
        const Raised r = raised([&] { block->argIndexValue(static_cast<std::int16_t>(i), 1); });
        EXPECT_EQ(r.code, 999);
        // The index follows the text with no space between, as in "range3" or "range-1".
        EXPECT_EQ(r.message, "Internal Error:  Block parm index out of range" + std::to_string(i));
        EXPECT_EQ(raisedCode([&] { block->argAtIndex(static_cast<std::int16_t>(i)); }), 999);
    }
}

}  // namespace
}  // namespace qel
