/*
 * Exercises the fixed table and the growing collection, queue and stack built on it. SortKey
 * elements log comparisons, messages and frees in static members, which the fixture resets before
 * each test. Elements made with key() belong to the fixture, while those made with SortKey::make
 * are left for the container under test to free. The helper contents() shows the elements in use
 * and slots() the whole table, so a test can tell a removed element from one that is merely out of
 * range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/idlist.h"
#include "runtime/idqueue.h"
#include "runtime/idsort.h"
#include "runtime/idstack.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// An element with a sort key that logs the messages it receives.
class SortKey : public Object {
    QEL_CLASS(SortKey, Object)
public:
    static SortKey* make(int key) {
        SortKey* k = new_();
        k->key = key;
        return k;
    }
    int compare(Object* other) override {
        // Noted before a raise can leave the method, so the depth is recorded in either case.
        // idSortDepth is -1 while no sort runs.
        deepest = std::max(deepest, idSortDepth);
        if (raiseOnCompare) errorNumberWithStr(999, "compare");
        const int theirs = static_cast<SortKey*>(other)->key;
        return key < theirs ? -1 : key > theirs ? 1 : 0;
    }
    // compare answers -1, 0 or 1, so changing the sign reverses the order without overflow.
    int compareDescending(Object* other) { return -compare(other); }
    // Logs the key with the sum of the three arguments, so one number shows what was passed.
    void markWithWith(Word a, Word b, Word c) { marks.push_back({key, static_cast<int>(a + b + c)}); }
    Object* free() override {
        // The key must be logged first, because the object is gone after Object::free.
        freed.push_back(key);
        return Object::free();
    }

    int key = 0;
    static inline int deepest = -1;
    static inline bool raiseOnCompare = false;
    static inline std::vector<std::pair<int, int>> marks;
    static inline std::vector<int> freed;
};

QEL_DEFINE_CLASS(SortKey, nullptr, QEL_METHOD("compareDescending:", &SortKey::compareDescending),
                 QEL_METHOD("mark:with:with:", &SortKey::markWithWith));

namespace {

class Collections : public ::testing::Test {
protected:
    void SetUp() override {
        SortKey::marks.clear();
        SortKey::freed.clear();
        SortKey::deepest = -1;
        SortKey::raiseOnCompare = false;
    }
    void TearDown() override {
        // Elements and containers are freed separately, so freeing a container must leave its
        // elements alone. A test that lets a container free an element from key() would free it
        // twice.
        for (Object* k : keys) k->free();
        for (Object* obj : owned) obj->free();
        errClear();
    }
    // Elements a, b, c ... owned by the fixture.
    SortKey* key(int k) {
        SortKey* x = SortKey::make(k);
        keys.push_back(x);
        return x;
    }
    template <class X>
    X* own(X* obj) {
        owned.push_back(obj);
        return obj;
    }
    Collection* collectionOf(std::initializer_list<Object*> xs) {
        auto* c = own(Collection::new_());
        for (Object* x : xs) c->add(x);
        return c;
    }
    static std::vector<Object*> contents(const IdList* list) {
        std::vector<Object*> v;
        for (int i = 0; i < list->size(); ++i) v.push_back(list->at(i));
        return v;
    }
    // The whole table, also the slots not in use.
    static std::vector<Object*> slots(IdList* list) {
        std::vector<Object*> v;
        // The qualified call uses the table's own check against the capacity. A subclass's at()
        // may stop at its count, which would hide the unused slots.
        for (int i = 0; i < list->capacity(); ++i) v.push_back(list->IdList::at(i));
        return v;
    }
    std::vector<Object*> keys, owned;
};

using Objs = std::vector<Object*>;

TEST_F(Collections, IdListIsAFixedTableWithHoles) {
    Object* a = key(1);
    Object* b = key(2);
    auto* list = own(IdList::new_(4));
    EXPECT_EQ(list->size(), 4);
    EXPECT_EQ(list->atPut(1, a), nullptr);
    EXPECT_EQ(list->putAt(b, 3), nullptr);
    // atPut answers what the slot held before: nil for the first two calls and a here.
    EXPECT_EQ(list->atPut(1, b), a);
    list->atPut(0, a);
    EXPECT_EQ(contents(list), (Objs{a, b, nullptr, b}));
    EXPECT_EQ(list->offsetOf(b), 1);
    EXPECT_EQ(list->find(a), a);
    EXPECT_TRUE(list->contains(nullptr));

    // Only the first b, in slot 1, is cleared, and the later one stays in slot 3. The fixed table
    // does not close the gap, so its size is still 4 until packContents moves the elements
    // forward.
    EXPECT_EQ(list->remove(b), b);
    EXPECT_EQ(contents(list), (Objs{a, nullptr, nullptr, b}));
    EXPECT_EQ(list->remove(key(3)), nullptr);
    EXPECT_EQ(list->size(), 4);

    list->packContents();
    EXPECT_EQ(contents(list), (Objs{a, b, nullptr, nullptr}));
}

TEST_F(Collections, IdListCapacityHidesAndRegrowsWithNil) {
    Object* a = key(1);
    auto* list = own(IdList::new_(3));
    list->atPut(2, a);
    // Slot 2 falls outside the table and its element is forgotten: growing to 5 brings back empty
    // slots, not a.
    list->capacity(2);
    EXPECT_EQ(list->size(), 2);
    EXPECT_EQ(list->offsetOf(a), -1);
    list->capacity(5);
    EXPECT_EQ(contents(list), (Objs(5, nullptr)));
    EXPECT_EQ(own(IdList::new_(0))->expand()->capacity(), 10);
    EXPECT_EQ(list->expand()->capacity(), 10);
}

TEST_F(Collections, IndexErrorsNameTheirRange) {
    auto* list = own(IdList::new_(3));
    auto* c = collectionOf({key(1), key(2)});
    // For a collection of two, at() takes offsets 0 and 1, while atPut() also takes 2, the place
    // just after the last element, where it appends.
    const struct {
        std::function<void()> body;
        const char* message;
    } cases[] = {
        {[&] { list->at(3); }, "Value 3 out of bounds (valid range = [0..3])"},
        {[&] { list->atPut(-1, nullptr); }, "Value -1 out of bounds (valid range = [0..3])"},
        {[&] { c->at(2); }, "Value 2 out of bounds (valid range = [0..1])"},
        {[&] { c->atPut(3, nullptr); }, "Value 3 out of bounds (valid range = [0..2])"},
        {[&] { c->atPut(-1, nullptr); }, "Value -1 out of bounds (valid range = [0..2])"},
        {[&] { c->atInsert(3, nullptr); }, "Value 3 out of bounds (valid range = [0..1])"},
        {[&] { c->moveTo(c->at(0), 2); }, "Value 2 out of bounds (valid range = [0..1])"},
    };
    for (const auto& k : cases) {
        const Raised r = raised(k.body);
        EXPECT_EQ(r.code, 401) << k.message;
        EXPECT_EQ(r.message, k.message);
    }
    // A refused call must leave the collection as it was.
    EXPECT_EQ(c->size(), 2);
}

TEST_F(Collections, CollectionGrowthRules) {
    const struct {
        const char* name;
        std::function<void(Collection*, Object*)> op;
        int adds;
        // add starts with 10 slots and goes to 20 at the eleventh element, while addIfAbsent
        // starts with 4 and goes to 8 at the fifth.
        std::vector<int> capacities;  // after each add
    } cases[] = {
        {"add", [](Collection* c, Object* x) { c->add(x); }, 11, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20}},
        {"addIfAbsent", [](Collection* c, Object* x) { c->addIfAbsent(x); }, 5, {4, 4, 4, 4, 8}},
        {"atPut at count", [](Collection* c, Object* x) { c->atPut(c->size(), x); }, 2, {10, 10}},
        {"atInsert", [](Collection* c, Object* x) { c->atInsert(0, x); }, 1, {10}},
    };
    for (const auto& k : cases) {
        auto* c = own(Collection::new_());
        EXPECT_EQ(c->capacity(), 0);
        std::vector<int> seen;
        for (int i = 0; i < k.adds; ++i) {
            k.op(c, key(i));
            seen.push_back(c->capacity());
        }
        EXPECT_EQ(seen, k.capacities) << k.name;
        EXPECT_EQ(c->size(), k.adds) << k.name;
    }
}

TEST_F(Collections, CollectionAddsInsertsAndRemoves) {
    Object* a = key(1);
    Object* b = key(2);
    Object* c = key(3);
    auto* col = collectionOf({a});
    // From {a}: {a, b}, then {c, a, b}, then the insert at offset 3, equal to the count, appends
    // a. The last call changes nothing, as b is already there.
    col->addLast(b)->addFirst(c)->atInsert(3, a)->addIfAbsent(b);
    EXPECT_EQ(contents(col), (Objs{c, a, b, a}));
    EXPECT_EQ(col->atPut(4, c), nullptr);
    EXPECT_EQ(col->atPut(0, b), c);
    EXPECT_EQ(contents(col), (Objs{b, a, b, a, c}));

    // Takes out the first a and closes the gap, unlike the fixed table.
    EXPECT_EQ(col->remove(a), a);
    EXPECT_EQ(contents(col), (Objs{b, b, a, c}));
    EXPECT_EQ(col->remove(key(9)), nullptr);
    EXPECT_EQ(col->removeAt(1), b);
    // Three elements are left, so offset 3 is just past the end: the answer is nil and nothing is
    // raised.
    EXPECT_EQ(col->removeAt(3), nullptr);
    EXPECT_EQ(col->removeFirst(), b);
    EXPECT_EQ(col->removeLast(), c);
    EXPECT_EQ(contents(col), (Objs{a}));
    EXPECT_EQ(col->firstElement(), a);
    EXPECT_EQ(col->lastOffset(), 0);

    col->clear();
    EXPECT_TRUE(col->isEmpty());
    EXPECT_EQ(col->removeLast(), nullptr);
    EXPECT_EQ(col->firstElement(), nullptr);
    EXPECT_EQ(col->lastElement(), nullptr);
    EXPECT_EQ(col->lastOffset(), -1);
    // clear() drops the elements but keeps the table, so the 10 slots are still there.
    EXPECT_EQ(col->capacity(), 10);
}

TEST_F(Collections, SearchesLookOnlyAtElementsInUse) {
    Object* a = key(1);
    Object* b = key(2);
    auto* col = collectionOf({a, b});
    col->removeLast();
    EXPECT_EQ(col->find(b), nullptr);
    EXPECT_FALSE(col->contains(b));
    EXPECT_EQ(col->offsetOf(b), -1);
    EXPECT_EQ(col->findIndexOf(a), 0);
    // Unused slots hold nil, but the search stops at the count, so nil is not found here. In a
    // fixed table every slot counts, and an empty one is found.
    EXPECT_FALSE(col->contains(nullptr));
}

TEST_F(Collections, MoveToShiftsTheElementsBetween) {
    Object* a = key(1);
    Object* b = key(2);
    Object* c = key(3);
    // The answer is the element that stood at the target offset before the move. With duplicates
    // the last one moves: in {b, a, c, a} the a at offset 3 goes to the front, giving {a, b, a,
    // c}; moving the one at offset 1 would give {a, b, c, a}.
    const struct {
        Objs before;
        Object* x;
        int to;
        Objs after;
        Object* answer;
    } cases[] = {
        {{a, b, c}, b, 0, {b, a, c}, a},
        {{a, b, c}, a, 2, {b, c, a}, c},
        {{a, b, c}, c, 2, {a, b, c}, c},
        {{a, b, a, c}, a, 1, {a, a, b, c}, b},
        {{b, a, c, a}, a, 0, {a, b, a, c}, b},
    };
    for (const auto& k : cases) {
        auto* col = own(Collection::new_());
        for (Object* x : k.before) col->add(x);
        EXPECT_EQ(col->moveTo(k.x, k.to), k.answer);
        EXPECT_EQ(contents(col), k.after);
    }
    auto* col = collectionOf({a, b, c});
    // The steps are {a, b, c}, {b, c, a} and {c, b, a}; each answer is the element that the moved
    // one displaced, first c and then b.
    EXPECT_EQ(col->moveToLast(a), c);
    EXPECT_EQ(col->moveToFirst(c), b);
    EXPECT_EQ(contents(col), (Objs{c, b, a}));

    const Raised r = raised([&] { col->moveTo(key(4), 0); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Required element was not found in collection"), std::string::npos);
}

TEST_F(Collections, MergeStopsAtTheFirstNilAndAddContentsTakesAll) {
    Object* a = key(1);
    Object* b = key(2);
    Object* c = key(3);
    // The source is {b, a, nil, c}. Merging adds b, skips a as already present and stops at the
    // nil, so c is never reached; addContentsOf copies all four slots, nil included.
    auto* source = own(IdList::new_(4));
    source->atPut(0, b);
    source->atPut(1, a);
    source->atPut(3, c);
    auto* merged = collectionOf({a});
    merged->mergeIfAbsent(source);
    EXPECT_EQ(contents(merged), (Objs{a, b}));

    auto* all = collectionOf({a});
    all->addContentsOf(source);
    EXPECT_EQ(contents(all), (Objs{a, b, a, nullptr, c}));
    all->packContents();
    EXPECT_EQ(contents(all), (Objs{a, b, a, c}));
    // Packing must also clear the slot that the last element moved out of, or c would be in the
    // table twice.
    EXPECT_EQ(slots(all)[4], nullptr);
}

TEST_F(Collections, CapacityBelowCountCutsTheCollection) {
    auto* col = collectionOf({key(1), key(2), key(3)});
    // The third element is cut off for good: raising the capacity again leaves the count at 2 and
    // the slot empty.
    col->capacity(2);
    EXPECT_EQ(col->size(), 2);
    col->capacity(6);
    EXPECT_EQ(col->size(), 2);
    EXPECT_EQ(slots(col)[2], nullptr);
}

TEST_F(Collections, CopiesShareElementsOrCopyThem) {
    SortKey* a = key(1);
    auto* col = collectionOf({a, nullptr});
    auto* twin = own(static_cast<Collection*>(col->copy()));
    // The copy has a table of its own that points to the same elements, so clearing a slot here
    // does not reach the twin.
    col->atPut(0, nullptr);
    EXPECT_EQ(contents(twin), (Objs{a, nullptr}));

    col->atPut(0, a);
    auto* deep = own(col->copyWithContents());
    ASSERT_EQ(deep->size(), 2);
    auto* copied = static_cast<SortKey*>(deep->at(0));
    EXPECT_NE(copied, a);
    EXPECT_EQ(copied->key, 1);
    EXPECT_EQ(deep->at(1), nullptr);
    // The new key marks the copy in the log of frees: a 5 there shows that the copy was freed and
    // the original, with key 1, was not.
    copied->key = 5;
    deep->freeContents();
    EXPECT_EQ(SortKey::freed, (std::vector<int>{5}));
    EXPECT_EQ(deep->size(), 0);
}

TEST_F(Collections, FreeContentsGoesLastToFirst) {
    auto* list = own(IdList::new_(3));
    list->atPut(0, SortKey::make(1));
    list->atPut(2, SortKey::make(3));
    list->freeContents();
    // A fixed table keeps its three slots, now all nil, while the collection below goes to a count
    // of 0.
    EXPECT_EQ(contents(list), (Objs(3, nullptr)));

    auto* col = collectionOf({SortKey::make(4), SortKey::make(5)});
    col->freeContents();
    EXPECT_EQ(SortKey::freed, (std::vector<int>{3, 1, 5, 4}));
    EXPECT_EQ(col->size(), 0);

    // Static so that the lambda can use it without a capture, which it needs to convert to a plain
    // function pointer. Being static it outlives the test, hence the clear.
    static std::vector<int> seen;
    seen.clear();
    auto* used = collectionOf({key(6), key(7)});
    // Logs the element without freeing it, since the fixture owns both keys.
    used->freeContentsUsing([](Object* x) -> Object* {
        seen.push_back(static_cast<SortKey*>(x)->key);
        return nullptr;
    });
    EXPECT_EQ(seen, (std::vector<int>{7, 6}));
    EXPECT_EQ(used->size(), 0);
}

// Keys of the sort cases, and whether the result is ordered and a permutation.
void expectSorted(const IdList* list, std::vector<int> keys, bool descending = false) {
    std::vector<int> got;
    for (int i = 0; i < list->size(); ++i) got.push_back(static_cast<SortKey*>(list->at(i))->key);
    std::sort(keys.begin(), keys.end());
    if (descending) std::reverse(keys.begin(), keys.end());
    EXPECT_EQ(got, keys);
}

TEST_F(Collections, SortOrdersAnyInputAndKeepsEveryElementOnce) {
    // The fixed seed gives the same keys in every run, so the depth expected at the end can be an
    // exact number.
    std::mt19937 random(7);
    auto randomKeys = [&](int n, int spread) {
        std::vector<int> v(n);
        for (int& k : v) k = static_cast<int>(random() % spread);
        return v;
    };
    std::vector<int> ascending(300), descending(300);
    std::iota(ascending.begin(), ascending.end(), 0);
    // Filling through reverse iterators gives 299 down to 0.
    std::iota(descending.rbegin(), descending.rend(), 0);
    std::vector<int> fifteenEqual(20, 4);
    // Overwrites offsets 0, 4, 8, 12 and 16 with 0, 3, 6, 9 and 12, which leaves fifteen equal
    // keys spread among five others.
    for (int i = 0; i < 5; ++i) fifteenEqual[i * 4] = i * 3;
    const std::vector<std::vector<int>> inputs = {
        {}, {1}, {2, 1}, randomKeys(15, 100), randomKeys(16, 100), randomKeys(500, 1000),
        randomKeys(500, 3), ascending, descending, fifteenEqual, std::vector<int>(400, 9),
    };
    for (const auto& input : inputs) {
        auto* col = own(Collection::new_());
        std::vector<Object*> elements;
        for (int k : input) {
            col->add(key(k));
            elements.push_back(col->lastElement());
        }
        col->sort();
        expectSorted(col, input);
        std::vector<Object*> after = contents(col);
        // Sorts the pointers, not the keys: with equal keys, a lost element and one stored twice
        // would not show in the key check.
        std::sort(after.begin(), after.end());
        std::sort(elements.begin(), elements.end());
        EXPECT_EQ(after, elements);
        EXPECT_EQ(idSortDepth, -1);
    }
    // The greatest depth that any comparison saw over all the inputs, so a change to how the sort
    // recurses is likely to show here.
    EXPECT_EQ(SortKey::deepest, 51);
}

TEST_F(Collections, SortByNameOrIdAndNilsArePackedOut) {
    auto* list = own(IdList::new_(5));
    list->atPut(0, key(2));
    list->atPut(2, key(9));
    list->atPut(4, key(5));
    // The table {2, nil, 9, nil, 5} becomes {9, 5, 2, nil, nil}. Its size stays 5, while the
    // collection below shrinks from 5 to 3 when its nils go.
    list->sortBy("compareDescending:");
    EXPECT_EQ(static_cast<SortKey*>(list->at(0))->key, 9);
    EXPECT_EQ(static_cast<SortKey*>(list->at(2))->key, 2);
    EXPECT_EQ(list->at(3), nullptr);

    auto* col = collectionOf({key(3), nullptr, key(1), nullptr, key(2)});
    col->sortBy(col->selectorFor("compare:"));
    EXPECT_EQ(col->size(), 3);
    expectSorted(col, {3, 1, 2});

    auto* part = collectionOf({key(4), key(3), key(2), key(1)});
    // Sorts the first two elements and leaves the rest: {4, 3, 2, 1} becomes {3, 4, 2, 1}.
    part->sortByNumElements("compare:", 2);
    EXPECT_EQ(static_cast<SortKey*>(part->at(0))->key, 3);
    EXPECT_EQ(static_cast<SortKey*>(part->at(2))->key, 2);
}

TEST_F(Collections, DepthCounterIsRestoredWhenAComparisonRaises) {
    auto* col = own(Collection::new_());
    for (int i = 0; i < 40; ++i) col->add(key(i));
    SortKey::raiseOnCompare = true;
    EXPECT_EQ(raised([&] { col->sort(); }).code, 999);
    // The counter is global, so a sort that is left by a raise must restore it, or the next sort
    // would start at the wrong depth.
    EXPECT_EQ(idSortDepth, -1);
}

TEST_F(Collections, ElementsPerformTakesIdOrName) {
    auto* list = own(IdList::new_(3));
    list->atPut(0, key(1));
    list->atPut(2, key(3));
    // Empty slots are passed over, and arguments not given arrive as zero: key 1 logs 10 here, and
    // 1 + 2 + 3 = 6 on the next line.
    list->elementsPerformWith("mark:with:with:", 10);
    list->elementsPerformWithWithWith(list->selectorFor("mark:with:with:"), 1, 2, 3);
    auto* col = collectionOf({key(4), nullptr, key(5)});
    // 0 - 1 + 70000 gives 69999, which needs the short to keep its sign and the int to keep more
    // than 16 bits.
    col->elementsPerformWithWithShortWithInt("mark:with:with:", 0, -1, 70000);
    col->elementsPerformWithInt("mark:with:with:", 7);
    EXPECT_EQ(SortKey::marks, (std::vector<std::pair<int, int>>{
                                  {1, 10}, {3, 10}, {1, 6}, {3, 6}, {4, 69999}, {5, 69999}, {4, 7}, {5, 7}}));

    for (const auto& body : std::vector<std::function<void()>>{
             [&] { list->elementsPerform("noSuchSelector:at:"); },
             [&] { col->elementsPerformWithWithShortWithInt("noSuchSelector:at:", 0, 0, 0); }}) {
        const Raised r = raised(body);
        EXPECT_EQ(r.code, 994);
        EXPECT_EQ(r.message, "Internal Error: Invalid selector noSuchSelector:at:");
    }
}

TEST_F(Collections, CollectionIsNeitherAnActiveXNorALibraryValue) {
    auto* col = own(Collection::new_());
    EXPECT_EQ(col->perform("isComObject"), 0);
    EXPECT_EQ(col->perform("isLibCont"), 0);
}

TEST_F(Collections, QueueTakesFromTheHeadAndReclaimsOrGrows) {
    // Both queues are full at ten when key 10 is added. With 8 taken, the two left move to the
    // front, so slot 0 holds key 8 and the capacity stays 10. With 5 taken, the table grows to 20
    // and nothing moves, so slot 0 still holds the taken key 0 and the head is at key 5.
    const struct {
        int taken;
        int capacity;
        int firstSlotKey;
    } cases[] = {{8, 10, 8}, {5, 20, 0}};
    for (const auto& k : cases) {
        auto* q = own(IdQueue::new_(10));
        for (int i = 0; i < 10; ++i) q->add(key(i));
        for (int i = 0; i < k.taken; ++i) EXPECT_EQ(static_cast<SortKey*>(q->nextElement())->key, i);
        q->add(key(10));
        EXPECT_EQ(q->capacity(), k.capacity) << k.taken;
        EXPECT_EQ(q->size(), 11 - k.taken);
        EXPECT_EQ(static_cast<SortKey*>(q->at(0))->key, k.firstSlotKey);
        EXPECT_EQ(static_cast<SortKey*>(q->peekNextElement())->key, k.taken);
    }
    auto* empty = own(IdQueue::new_());
    EXPECT_EQ(empty->pop(), nullptr);
    EXPECT_EQ(empty->peekNextElement(), nullptr);
    // Adding nil also allocates the first table, of 10 slots.
    empty->add(nullptr);
    EXPECT_EQ(empty->capacity(), 10);
}

TEST_F(Collections, QueueOperationsSeeOnlyTheQueuedElements) {
    Object* a = key(1);
    Object* b = key(2);
    Object* c = key(3);
    auto* q = own(IdQueue::new_(6));
    q->add(c)->add(a)->add(nullptr)->add(b);
    EXPECT_EQ(q->pop(), c);
    // Slot 0 still holds c after the pop, but searches begin at the head. For the same reason
    // addIfAbsent(c) on the next line takes c as absent and adds it again.
    EXPECT_FALSE(q->contains(c));
    q->addIfAbsent(a)->addIfAbsent(c);
    EXPECT_EQ(q->size(), 4);

    q->packContents();
    EXPECT_EQ(slots(q), (Objs{c, a, b, c, nullptr, nullptr}));
    EXPECT_EQ(q->size(), 4);
    EXPECT_EQ(q->peekNextElement(), a);

    EXPECT_EQ(q->remove(b), b);
    EXPECT_EQ(q->remove(b), nullptr);
    EXPECT_EQ(slots(q), (Objs{c, a, c, nullptr, nullptr, nullptr}));
    EXPECT_EQ(q->remove(nullptr), nullptr);
    EXPECT_EQ(q->size(), 2);
    // Slot 0 lies before the head and is left out of the sort: the queued a and c change places,
    // and the c in front of them stays where it was.
    q->sortBy("compareDescending:");
    EXPECT_EQ(slots(q), (Objs{c, c, a, nullptr, nullptr, nullptr}));

    q->elementsPerformWithWith("mark:with:with:", 1, 1);
    // Two elements are queued, so two messages are logged, each with 1 + 1 + 0; the taken c in
    // slot 0 gets none.
    EXPECT_EQ(SortKey::marks, (std::vector<std::pair<int, int>>{{3, 2}, {1, 2}}));

    auto* filled = own(IdQueue::new_());
    filled->addContentsOf(collectionOf({b, nullptr, a}));
    EXPECT_EQ(filled->size(), 3);
    EXPECT_EQ(filled->pop(), b);
    q->clear();
    EXPECT_EQ(q->size(), 0);
    EXPECT_EQ(q->nextElement(), nullptr);
}

TEST_F(Collections, QueueFreesItsElementsHeadFirst) {
    auto* q = own(IdQueue::new_());
    q->add(key(0));
    for (int i = 1; i <= 3; ++i) q->add(SortKey::make(i));
    // Key 0 belongs to the fixture. Once taken it is no longer queued, so freeContents must pass
    // over its slot, or it would be freed a second time in TearDown.
    q->nextElement();
    q->freeContents();
    EXPECT_EQ(SortKey::freed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q->size(), 0);
}

TEST_F(Collections, StackPushesPopsAndRotates) {
    Object* a = key(1);
    Object* b = key(2);
    Object* c = key(3);
    auto* s = own(IdStack::new_());
    EXPECT_EQ(s->pop(), nullptr);
    EXPECT_EQ(s->top(), nullptr);
    EXPECT_EQ(s->bottom(), nullptr);
    s->push(a)->push(b)->push(c);
    EXPECT_EQ(s->capacity(), 10);
    EXPECT_EQ(s->top(), c);
    EXPECT_EQ(s->bottom(), a);
    // The top goes under all the others, which move up by one: {a, b, c} becomes {c, a, b}, with b
    // now on top.
    s->rotateTopToBottom();
    EXPECT_EQ(contents(s), (Objs{c, a, b}));
    EXPECT_EQ(s->pop(), b);
    EXPECT_EQ(s->size(), 2);
    EXPECT_EQ(s->offsetOf(b), -1);
    EXPECT_EQ(s->offsetOf(a), 1);

    // The nil counts as an element until the packing removes it, and b is then the top again.
    s->push(nullptr)->push(b)->packContents();
    EXPECT_EQ(contents(s), (Objs{c, a, b}));
    s->sortBy("compare:");
    EXPECT_EQ(contents(s), (Objs{a, b, c}));
    EXPECT_EQ(s->remove(b), b);
    EXPECT_EQ(contents(s), (Objs{a, c}));
    EXPECT_FALSE(s->contains(b));

    s->elementsPerform("mark:with:with:");
    EXPECT_EQ(SortKey::marks, (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}}));

    auto* other = own(IdStack::new_());
    // The contents are pushed from the bottom up, so c, the top of the source, is also the top
    // here.
    other->pushContentsOf(s);
    EXPECT_EQ(other->top(), c);
    // Rotating an empty stack does nothing.
    s->clear()->rotateTopToBottom();
    EXPECT_EQ(s->size(), 0);
}

TEST_F(Collections, StackFreesTopToBottomAndKeepsItsCount) {
    auto* s = own(IdStack::new_(2));
    // The third push goes past the two slots asked for, so the stack has to grow in between.
    s->push(SortKey::make(1))->push(nullptr)->push(SortKey::make(3));
    s->freeContents();
    EXPECT_EQ(SortKey::freed, (std::vector<int>{3, 1}));
    // The count stays 3 with every slot nil, where a collection or a queue would be empty after
    // freeContents.
    EXPECT_EQ(contents(s), (Objs{nullptr, nullptr, nullptr}));
}

}  // namespace
}  // namespace qel
