/*
 * Checks the cons lists the compiler works with: how their pool grows, what the list functions
 * answer, which of them copy, share or relink cells, and how a splice replaces elements. The
 * fixture gives the session a fresh pool for each test, and lists are written as small integers
 * that stand for addresses in one array, so expected results read as vectors of indices.
 */
#include "engine/conslist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/enginesession.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// By the sizes in the first test, init(4) gives a first block of 32 cells. Cells come from the
// session's pool and are never freed one by one here; the reset in TearDown ends them all.
class ConsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        engineSession().reset();
        engineSession().consPool.init(4);
    }
    void TearDown() override {
        engineSession().reset();
        errClear();
    }
    // Elements are the addresses of these.
    void* e(int i) { return &items[i]; }
    // A negative index makes an element that is nil, which is not the end of the list. The indices
    // are taken from the back because cons adds in front: list({1, 2}) conses 2, then 1, and so
    // starts with 1.
    ConsCell* list(std::initializer_list<int> indices) {
        ConsCell* head = nullptr;
        for (auto it = std::rbegin(indices); it != std::rend(indices); ++it)
            head = cons(*it < 0 ? nullptr : e(*it), head);
        return head;
    }
    // The inverse of list: the index is the distance from items, so each non-nil element must be
    // an address made by e. Nil elements come back as -1.
    std::vector<int> indices(const ConsCell* l) {
        std::vector<int> out;
        for (; l; l = l->cdr) out.push_back(l->car ? static_cast<int>(static_cast<int*>(l->car) - items) : -1);
        return out;
    }
    int items[10] = {};
};

// For 10 objects, twice the count is 20, which is raised to 32; for 20 it is 40, kept for the next
// block too. For 100 the first block holds 200, but later ones stop at 128.
TEST_F(ConsListTest, BlocksHoldTwoCellsPerObjectThenAtMost128) {
    struct Case {
        int objects, first, next;
    } cases[] = {{0, 32, 32}, {10, 32, 32}, {20, 40, 40}, {100, 200, 128}};
    for (const Case& c : cases) {
        ConsPool pool;
        pool.init(c.objects);
        EXPECT_EQ(pool.capacity(), c.first) << c.objects;
        // Exactly fills the first block. The cons after it opens the second, and capacity and used
        // then speak of that block alone, hence the single cell in use.
        for (int i = 0; i < c.first; ++i) pool.cons(nullptr, nullptr);
        EXPECT_EQ(pool.numBlocks(), 1u) << c.objects;
        pool.cons(nullptr, nullptr);
        EXPECT_EQ(pool.capacity(), c.next) << c.objects;
        EXPECT_EQ(pool.used(), 1);
        pool.release();
        EXPECT_EQ(pool.numBlocks(), 0u);
        EXPECT_EQ(pool.capacity(), 0);
    }
}

TEST_F(ConsListTest, QuestionsToTheEmptyListAnswerNil) {
    EXPECT_EQ(consCar(nullptr), nullptr);
    EXPECT_EQ(consCdr(nullptr), nullptr);
    EXPECT_EQ(consLength(nullptr), 0);
    EXPECT_EQ(consLastCell(nullptr), nullptr);
    EXPECT_EQ(consThird(list({1, 2})), nullptr);
    EXPECT_EQ(consNth(5, list({1})), nullptr);
    EXPECT_TRUE(consEvery([](void*) { return false; }, nullptr));
    EXPECT_FALSE(consSomeHead([](void*) { return true; }, nullptr));
}

// In the first list 3 lies behind the nil element and is lost from the copy. In the second, the 2
// behind nil is never reached, so the result is 1, 3 whether or not it matches.
TEST_F(ConsListTest, CopyingAndRemovingStopAtTheFirstNilElement) {
    EXPECT_EQ(indices(consCopy(list({1, -1, 3}))), (std::vector<int>{1}));
    EXPECT_EQ(indices(consRemove(e(2), list({1, 2, 3, -1, 2}))), (std::vector<int>{1, 3}));
}

// Append copies the cells of its first list and links to the second as it is, so a later change to
// b's cells would show in both lists.
TEST_F(ConsListTest, ListsBuiltFromOthers) {
    ConsCell* a = list({1, 2});
    ConsCell* b = list({3});
    ConsCell* appended = consAppend(a, b);
    EXPECT_EQ(indices(appended), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(consNthCdr(2, appended), b);  // shared, not copied
    EXPECT_EQ(indices(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(consConc(nullptr, b), b);

    ConsCell* c = list({1, 2, 3});
    EXPECT_EQ(indices(consReverse(c)), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(indices(c), (std::vector<int>{1, 2, 3}));
    ConsCell* last = consLastCell(c);
    // Unlike consReverse, this relinks the cells it is given: the old last cell is now the head,
    // and c points at the end of the list, so callers must go on with the answer.
    EXPECT_EQ(consNReverse(c), last);
    EXPECT_EQ(indices(last), (std::vector<int>{3, 2, 1}));

    ConsCell* d = list({0, 1, 2, 3, 4});
    EXPECT_EQ(consFirstN(0, d), nullptr);
    // Positions count from 0 and the end is left out: 1 to 3 gives the elements at 1 and 2.
    EXPECT_EQ(indices(consSubList(d, 1, 3)), (std::vector<int>{1, 2}));
}

// In the fourth case both lists have nil second, which ends the walk as equal; 5 and 6 are never
// compared.
TEST_F(ConsListTest, EqualityWalksToTheFirstDifferenceOrToNilOnBothSides) {
    struct Case {
        std::initializer_list<int> a, b;
        bool equal;
    } cases[] = {
        {{1, 2}, {1, 2}, true},
        {{1, 2}, {1, 3}, false},
        {{1, 2}, {1, 2, 3}, false},
        {{1, -1, 5}, {1, -1, 6}, true},
        {{}, {}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(consEqual(list(c.a), list(c.b)), c.equal);
}

// An entry is itself a list, its key first and its values after it. Adding 7 to the entry 1, 5
// puts it right behind the key, giving 1, 7, 5. The entry changes in place, so the answer is the
// same list head; a new key gives a new head.
TEST_F(ConsListTest, AssociationListsAddEntriesInFrontAndValuesAfterTheirKey) {
    ConsCell* alist = consAssocAddUnique(e(1), e(5), nullptr);
    alist = consAssocAddUnique(e(2), e(6), alist);
    EXPECT_EQ(consCar(static_cast<ConsCell*>(consCar(alist))), e(2));
    EXPECT_EQ(consAssocAddUnique(e(1), e(7), alist), alist);
    EXPECT_EQ(indices(consAssoc(e(1), alist)), (std::vector<int>{1, 7, 5}));
    // A value already in the entry is not added twice, unless asked.
    EXPECT_EQ(consAssocAddUnique(e(1), e(5), alist), alist);
    EXPECT_EQ(consLength(consAssoc(e(1), alist)), 3);
    consAssocAdd(e(1), e(5), alist);
    EXPECT_EQ(indices(consAssoc(e(1), alist)), (std::vector<int>{1, 5, 7, 5}));
    EXPECT_EQ(consAssoc(e(9), alist), nullptr);
    EXPECT_TRUE(consSomeHead([&](void* head) { return head == e(2); }, alist));
}

// A blob of the splice tests: replaced by its replacement list, with a body of its own.
struct Node {
    bool replace = false;
    ConsCell* replacement = nullptr;
    ConsCell* body = nullptr;
};

// The splicer's functions tell, in order, whether an element is replaced, by what list, what body
// it has, and how to store the body once it is spliced.
ConsSplicer nodeSplicer() {
    return {[](void* n) { return static_cast<Node*>(n)->replace; },
            [](void* n) { return static_cast<Node*>(n)->replacement; },
            [](void* n) { return static_cast<Node*>(n)->body; },
            [](void* n, ConsCell* body) { static_cast<Node*>(n)->body = body; }};
}

TEST_F(ConsListTest, SplicingReplacesElementsInPlaceBodiesFirst) {
    Node n[7];
    // 0 [body: 1* -> 5] 2* -> 3 4, 6.
    n[1].replace = true;
    n[1].replacement = cons(&n[5], nullptr);
    n[0].body = cons(&n[6], cons(&n[1], nullptr));
    n[2].replace = true;
    n[2].replacement = cons(&n[3], cons(&n[4], nullptr));
    // The top list is 2, 0 and the body of 0 is 6, 1. With 2 giving 3, 4 and 1 giving 5, the top
    // becomes 3, 4, 0 and the body 6, 5.
    ConsCell* blobs = cons(&n[2], cons(&n[0], nullptr));
    ConsCell* spliced = consSplice(blobs, nodeSplicer());
    std::vector<Node*> top, body;
    for (ConsCell* c = spliced; c; c = c->cdr) top.push_back(static_cast<Node*>(c->car));
    for (ConsCell* c = n[0].body; c; c = c->cdr) body.push_back(static_cast<Node*>(c->car));
    EXPECT_EQ(top, (std::vector<Node*>{&n[3], &n[4], &n[0]}));
    EXPECT_EQ(body, (std::vector<Node*>{&n[6], &n[5]}));
}

// Node 1 asks to be replaced but its replacement is nil. Dropping it would lose code without a
// word, so the splice raises internal error 999.
TEST_F(ConsListTest, AnElementWithAnEmptyReplacementFailsTheSpliceInsteadOfVanishing) {
    Node n[2];
    n[1].replace = true;
    ConsCell* blobs = cons(&n[0], cons(&n[1], nullptr));
    const Raised r = raised([&] { consSplice(blobs, nodeSplicer()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("a code rewrite dropped an element"), std::string::npos) << r.message;
    EXPECT_EQ(errorInfoLines(), std::vector<std::string>{internalFaultInfo});
}

}  // namespace
}  // namespace qel
