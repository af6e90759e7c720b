/*
 * Checks List and Queue: growth of the array, offsets, the cursor that next and prev move, sends
 * to the elements, copies, and the free slots a queue keeps in front. Lists do not own what they
 * hold, so the fixture records each probe and list it makes and frees them after the test. Copies
 * and text elements made inside a test are not recorded and are freed there. Probes write what
 * they are sent to one shared log, which the tests compare as a whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/charstring.h"
#include "runtime/classrecord.h"
#include "runtime/list.h"
#include "runtime/queue.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// An element that logs what it is sent and can take itself or another element out of
// the list that is walking it.
class ListProbe : public Object {
    QEL_CLASS(ListProbe, Object)
public:
    // Only the pointer is stored, so the label must outlive the probe; the tests pass string
    // literals.
    static ListProbe* named(const char* label) {
        ListProbe* p = new_();
        p->label = label;
        return p;
    }
    const char* str() const override { return label; }
    // Logs before it removes, so the log shows that an element was reached even when it takes
    // itself out. Without a list and a victim it only logs.
    void ping() {
        log.push_back(label);
        if (list && victim) list->remove(victim);
    }
    void pingWith(Word a) { log.push_back(std::string(label) + ":" + std::to_string(a)); }
    // Logs the sum, so 2 and 3 give the same entry as ping: with 5.
    void pingWithWith(Word a, Word b) { log.push_back(std::string(label) + ":" + std::to_string(a + b)); }
    void evalWith(Object* x) { log.push_back(std::string(label) + "<" + x->str()); }
    void labelTo(const char* text, Word b) { log.push_back(std::string(label) + "=" + text + std::to_string(b)); }
    // The label is read before the object goes.
    Object* free() override {
        log.push_back(std::string("free ") + label);
        return Object::free();
    }

    const char* label = "";
    List* list = nullptr;
    Object* victim = nullptr;
    static inline std::vector<std::string> log;
};

// The element-wide sends find these methods by selector text, so a probe method that a test sends
// must be listed here.
QEL_DEFINE_CLASS(ListProbe, nullptr,
                 QEL_METHOD("ping", &ListProbe::ping),
                 QEL_METHOD("ping:", &ListProbe::pingWith),
                 QEL_METHOD("ping:with:", &ListProbe::pingWithWith),
                 QEL_METHOD("evalWith:", &ListProbe::evalWith),
                 QEL_METHOD("label:to:", &ListProbe::labelTo));

// Shows where a queue keeps its elements in its array.
class QueueView : public Queue {
    QEL_CLASS(QueueView, Queue)
public:
    int start() const { return start_; }
    int end() const { return end_; }
    // Takes an index into the array, not an offset from start: after one push on an empty queue
    // the element at offset 0 is in slot 7.
    Object* slot(int i) const { return elements_[i]; }
};

QEL_DEFINE_CLASS(QueueView, nullptr);

namespace {

class Lists : public ::testing::Test {
protected:
    // The log is static and would otherwise still hold the entries of the test before.
    void SetUp() override {
        ListProbe::log.clear();
        probes.reserve(64);
    }
    // The probes go first, so freeing a list must not touch its elements.
    void TearDown() override {
        for (ListProbe* p : probes) p->free();
        for (List* l : lists) l->free();
    }
    // Probes are recorded in the order they are made, so probes[0] is the first one of the test.
    ListProbe* probe(const char* label) { return probes.emplace_back(ListProbe::named(label)); }
    template <class L = List>
    L* listOf(const std::vector<const char*>& labels) {
        L* list = L::new_();
        lists.push_back(list);
        for (const char* label : labels) list->add(probe(label));
        return list;
    }
    // Joins the labels in list order and shows a nil slot as "-", so "a--" is one element followed
    // by two nil slots.
    static std::string labels(List* list) {
        std::string out;
        for (int i = 0; i < list->size(); ++i) out += list->at(i) ? list->at(i)->str() : "-";
        return out;
    }

    std::vector<ListProbe*> probes;
    std::vector<List*> lists;
};

TEST_F(Lists, GrowsFromFourByDoubling) {
    List* list = listOf({});
    EXPECT_EQ(list->capacity(), 4);
    EXPECT_TRUE(list->isEmpty());
    for (const char* label : {"a", "b", "c", "d"}) list->add(probe(label));
    EXPECT_EQ(list->capacity(), 4);
    list->addLast(probe("e"));
    EXPECT_EQ(list->capacity(), 8);
    EXPECT_EQ(labels(list), "abcde");
}

TEST_F(Lists, OffsetsOutsideTheListRaise401) {
    List* list = listOf({"a", "b", "c"});
    const Raised r = raised([&] { list->at(3); });
    EXPECT_EQ(r.code, 401);
    EXPECT_EQ(r.message, "Value LIST offset out of bounds (valid range = [0..3])");
    EXPECT_EQ(raisedCode([&] { list->at(-1); }), 401);
    EXPECT_EQ(raisedCode([&] { list->removeAt(3); }), 401);
    // Inserting and storing also accept the offset just past the last element, so with three
    // elements 4 is the first one refused.
    EXPECT_EQ(raisedCode([&] { list->insertAt(probe("x"), 4); }), 401);
    EXPECT_EQ(raisedCode([&] { list->atPut(4, probe("x")); }), 401);
    EXPECT_EQ(labels(list), "abc");

    // Storing at offset 3, the end, appends and answers nullptr as nothing was replaced. putAt
    // takes the element first and answers the one it pushes out.
    EXPECT_EQ(list->atPut(3, probe("d")), nullptr);
    EXPECT_EQ(list->putAt(probe("B"), 1)->str(), std::string("b"));
    list->insertAt(probe("0"), 0)->insertAt(probe("4"), 5);
    list->addFirst(probe("<"));
    EXPECT_EQ(labels(list), "<0aBcd4");
}

TEST_F(Lists, RemovalKeepsTheCursorOnItsElement) {
    List* list = listOf({"a", "b", "c"});
    list->reset();
    list->next();
    list->next();
    ASSERT_STREQ(list->next()->str(), "c");
    // The cursor is on c at offset 2. Taking out b moves c to offset 1 and the cursor with it, so
    // next finds nothing and prev answers a.
    EXPECT_STREQ(list->removeAt(1)->str(), "b");
    EXPECT_EQ(labels(list), "ac");
    EXPECT_EQ(list->next(), nullptr);
    EXPECT_STREQ(list->prev()->str(), "a");

    // Inserting does not carry the cursor along: it stays at offset 0, where x is now, and next
    // moves on to a.
    list->insertAt(probe("x"), 0);
    EXPECT_STREQ(list->next()->str(), "a");
    // This removes the element under the cursor. The cursor steps back to x, so that c, which
    // moved into the gap, is not skipped.
    EXPECT_EQ(list->remove(probes[0]), probes[0]);
    EXPECT_STREQ(list->next()->str(), "c");
    EXPECT_EQ(list->remove(probes[0]), nullptr);
    EXPECT_EQ(list->remove(nullptr), nullptr);
}

TEST_F(Lists, PrevBeforeTheFirstThenNextAnswersTheFirst) {
    List* list = listOf({"a", "b"});
    list->reset();
    EXPECT_STREQ(list->next()->str(), "a");
    // Going back from the first element leaves the cursor in front of it, so next answers a again.
    EXPECT_EQ(list->prev(), nullptr);
    EXPECT_STREQ(list->next()->str(), "a");
    EXPECT_STREQ(list->next()->str(), "b");
    // At the other end the cursor stays on the last element: after this nullptr, prev answers a
    // and not b.
    EXPECT_EQ(list->next(), nullptr);
    EXPECT_STREQ(list->prev()->str(), "a");

    List* empty = listOf({});
    EXPECT_EQ(empty->next(), nullptr);
    EXPECT_EQ(empty->prev(), nullptr);
    EXPECT_EQ(empty->lastElement(), nullptr);
}

TEST_F(Lists, AnElementThatRemovesItselfOrAnEarlierOneSkipsNoOther) {
    // In {2, 2}, c takes itself out and d moves to offset 2, so the walk must step back to reach d
    // next. In {3, 1}, d itself moves from 3 to 2 when b goes, and without the same step e would
    // be missed.
    const struct {
        int remover;
        int victim;
    } cases[] = {{0, 0}, {2, 2}, {4, 4}, {3, 1}, {2, 0}};
    for (const auto& c : cases) {
        ListProbe::log.clear();
        List* list = listOf({"a", "b", "c", "d", "e"});
        auto* remover = static_cast<ListProbe*>(list->at(c.remover));
        remover->list = list;
        remover->victim = list->at(c.victim);
        list->elementsPerform("ping");
        EXPECT_EQ(ListProbe::log, (std::vector<std::string>{"a", "b", "c", "d", "e"}))
            << c.remover << " removes " << c.victim;
        EXPECT_EQ(list->size(), 4);
        EXPECT_FALSE(list->contains(remover->victim));
        EXPECT_EQ(list->next(), nullptr) << "the walk leaves the cursor at the end";
    }
}

TEST_F(Lists, ElementWideSendsPassTheirArguments) {
    List* list = listOf({"a", "b"});
    // The nil element is passed over in each send below, so the log has two entries for each of
    // the five sends.
    list->add(nullptr);
    ListProbe* x = probe("x");
    list->elementsPerformWith("ping:", 5)->elementsPerformWithWith("ping:with:", 2, 3);
    list->elementsPerformWithInt("ping:", -1)->elementsPerformWithStrTo("label:to:", "t", 9);
    list->evalWith(x);
    EXPECT_EQ(ListProbe::log, (std::vector<std::string>{"a:5", "b:5", "a:5", "b:5", "a:-1", "b:-1", "a=t9", "b=t9",
                                                        "a<x", "b<x"}));
    EXPECT_EQ(raisedCode([&] { list->elementsPerform("noSuchSelectorHere"); }), 999);
}

TEST_F(Lists, MoveNextToStartRotatesAfterTheCursor) {
    List* list = listOf({"a", "b", "c", "d"});
    // The cursor of a new list is before the first element, so the next one is already at the
    // start and nothing moves.
    list->moveNextToStart();
    EXPECT_EQ(labels(list), "abcd");
    list->reset();
    list->next();
    list->next();
    // The cursor is on b, so c and d move in front of a and b. Afterwards the cursor is before the
    // new first element, and next answers c.
    list->moveNextToStart();
    EXPECT_EQ(labels(list), "cdab");
    EXPECT_STREQ(list->next()->str(), "c");

    auto* queue = listOf<QueueView>({"a", "b", "c", "d"});
    queue->pop();
    queue->reset();
    queue->next();
    queue->moveNextToStart();
    EXPECT_EQ(labels(queue), "cdb");
    // The three elements left after the pop are packed into slots 0 to 2, and the last slot is set
    // to nil instead of keeping its old pointer.
    EXPECT_EQ(queue->start(), 0);
    EXPECT_EQ(queue->slot(3), nullptr);
}

TEST_F(Lists, SizeGrowsWithNilSlots) {
    List* list = listOf({});
    // An explicit size allocates just what is asked, 10 slots, where doubling from 4 would give
    // 16.
    list->size(10);
    EXPECT_EQ(list->capacity(), 10);
    EXPECT_EQ(list->at(9), nullptr);
    List* abc = listOf({"a", "b", "c"});
    // Shrinking drops b and c for good: growing again adds nil slots instead of bringing them
    // back.
    abc->size(1)->size(3);
    EXPECT_EQ(labels(abc), "a--");
    abc->size(-2);
    EXPECT_TRUE(abc->isEmpty());
}

// A table of more than 64 slots leaves the small-block heap, and comes back to it.
TEST_F(Lists, ATableMovedAcrossTheSmallBlockLimitKeepsItsElements) {
    List* list = listOf({"a", "b", "c"});
    list->size(100)->atPut(99, probe("z"));
    auto* twin = static_cast<List*>(list->copy());
    // Cutting the capacity below the size cuts the list as well: a, b, c and two of the nil slots
    // remain. The copy has its own array and keeps all 100 slots, three letters, 96 nils and z.
    list->capacity(5);
    EXPECT_EQ(labels(list), "abc--");
    list->add(probe("d"));
    EXPECT_EQ(labels(list), "abc--d");
    EXPECT_EQ(labels(twin), "abc" + std::string(96, '-') + "z");
    twin->free();
}

TEST_F(Lists, CapacityNeverLeavesTheListEndingBeforeItStarts) {
    List* list = listOf({"a", "b", "c", "d", "e"});
    // Four slots are the least a list keeps, so asking for 2 gives 4 and drops only e.
    list->capacity(2);
    EXPECT_EQ(list->capacity(), 4);
    EXPECT_EQ(labels(list), "abcd");

    auto* queue = listOf<QueueView>({"a"});
    queue->push(probe("p"));
    ASSERT_EQ(queue->start(), 7);
    // The elements lie from slot 7 on, beyond the four slots that remain. The queue must then be
    // empty, and not have an end of 4 before a start of 7, which would make its size -3.
    queue->capacity(4);
    EXPECT_EQ(queue->size(), 0);
    EXPECT_EQ(queue->lastElement(), nullptr);
    queue->add(probe("z"));
    EXPECT_EQ(labels(queue), "z");
}

TEST_F(Lists, AddsAndConcatenations) {
    List* list = listOf({"a"});
    // Neither an element already in the list nor nil is added.
    list->addIfAbsent(probes[0])->addIfAbsent(nullptr)->addIfAbsent(probe("b"));
    EXPECT_EQ(labels(list), "ab");
    // Appending a list to itself must take just the elements it had at the start, or it would
    // follow its own growing end.
    list->concat(list);
    EXPECT_EQ(labels(list), "abab");
    EXPECT_EQ(list->capacity(), 4);
    list->concat(listOf({"c", "d", "e"}))->concat(nullptr);
    EXPECT_EQ(labels(list), "ababcde");
    // Concatenation grows to exactly 4 + 3 = 7 slots instead of doubling to 8.
    EXPECT_EQ(list->capacity(), 7);
    // The element is at offsets 1 and 3, and the first one counts.
    EXPECT_EQ(list->offsetOf(probes[1]), 1);
    EXPECT_EQ(list->offsetOf(probe("x")), -1);
    EXPECT_STREQ(list->lastElement()->str(), "e");
    list->clear();
    EXPECT_TRUE(list->isEmpty());
    EXPECT_EQ(list->capacity(), 7);
}

TEST_F(Lists, TextsAreHeldAsCharStrings) {
    List* list = listOf({});
    list->addStr("one")->addStr(nullptr)->addStr("three")->add(probe("four"));
    EXPECT_STREQ(list->strAt(0), "one");
    EXPECT_EQ(list->offsetOfStr("three"), 2);
    // The search compares the text that an element answers to str, so it finds a probe as well as
    // a held string.
    EXPECT_EQ(list->offsetOfStr("four"), 3);
    // Neither an empty text nor nullptr matches the entry that was added from nullptr.
    EXPECT_EQ(list->offsetOfStr(""), -1);
    EXPECT_EQ(list->offsetOfStr(nullptr), -1);
    EXPECT_EQ(list->offsetOfStr("THREE"), -1);
    EXPECT_TRUE(list->containsStr("one"));
    list->strAt("two", 1);
    EXPECT_STREQ(list->strAt(1), "two");
    EXPECT_EQ(list->offsetOfStr("two"), 1);
    list->addStrLength("fivefold", 4);
    EXPECT_STREQ(list->strAt(4), "five");
    // The texts belong to the test and are freed here. Offset 3 is left out because it is a probe,
    // which TearDown frees.
    for (int i : {0, 1, 2, 4}) list->at(i)->free();
}

TEST_F(Lists, CopiesShareOrCopyTheElements) {
    List* list = listOf({"a", "b"});
    auto* same = static_cast<List*>(list->copy());
    // copyWithContents copies the elements too, and those copies are not among the fixture's
    // probes, so freeContents has to free them below.
    List* deep = list->copyWithContents();
    list->add(probe("c"));
    EXPECT_EQ(labels(same), "ab");
    EXPECT_EQ(same->at(0), list->at(0));
    EXPECT_EQ(labels(deep), "ab");
    EXPECT_NE(deep->at(0), list->at(0));
    same->free();

    ListProbe::log.clear();
    deep->freeContents();
    // The elements are freed from the last to the first.
    EXPECT_EQ(ListProbe::log, (std::vector<std::string>{"free b", "free a"}));
    EXPECT_TRUE(deep->isEmpty());
    deep->free();
}

TEST_F(Lists, QueuesPushInFrontAndPopFromIt) {
    auto* queue = listOf<QueueView>({});
    queue->push(probe("a"));
    // The first push leaves seven free slots before its element, so that later pushes need not
    // move anything.
    EXPECT_EQ(queue->start(), 7);
    EXPECT_EQ(queue->end(), 8);
    EXPECT_EQ(queue->slot(7), probes[0]);
    EXPECT_EQ(queue->pop(), probes[0]);
    EXPECT_EQ(queue->lastElement(), nullptr);
    EXPECT_EQ(queue->pop(), nullptr);
    queue->add(probe("b"));
    // Emptying the queue brings start back to 0, so this element does not follow on from slot 8.
    EXPECT_EQ(queue->start(), 0);
    EXPECT_EQ(queue->end(), 1);

    queue->push(probe("c"))->add(probe("d"));
    queue->addLast(probe("e"));
    EXPECT_EQ(labels(queue), "cbde");
    std::string popped;
    while (Object* x = queue->pop()) popped += x->str();
    EXPECT_EQ(popped, "cbde");
}

TEST_F(Lists, AFullQueueReclaimsPoppedSlotsBeforeGrowing) {
    auto* queue = listOf<QueueView>({});
    for (int i = 0; i < 16; ++i) queue->add(probe("x"));
    ASSERT_EQ(queue->capacity(), 16);
    // Seven popped slots out of 16 are too few to reuse, so the next add doubles the array. With
    // eight popped, half of the array, the queue below moves its elements down to slot 0 and keeps
    // its capacity.
    for (int i = 0; i < 7; ++i) queue->pop();
    queue->add(probe("y"));
    EXPECT_EQ(queue->capacity(), 32);

    auto* reclaiming = listOf<QueueView>({});
    for (int i = 0; i < 16; ++i) reclaiming->add(probe(i < 8 ? "p" : "k"));
    for (int i = 0; i < 8; ++i) reclaiming->pop();
    reclaiming->add(probe("n"));
    EXPECT_EQ(reclaiming->capacity(), 16);
    EXPECT_EQ(reclaiming->start(), 0);
    EXPECT_EQ(labels(reclaiming), "kkkkkkkkn");
}

}  // namespace
}  // namespace qel
