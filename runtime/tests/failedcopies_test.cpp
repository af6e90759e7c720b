// Copies and new objects that fail part way, on a refused element or on running out
// of memory at any allocation, leave nothing behind and the original whole.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "runtime/charstring.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/list.h"
#include "runtime/memory.h"
#include "runtime/nvlist.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// A class whose instances cannot be copied: copy raises 991.
class Uncopyable : public Object {
    QEL_CLASS(Uncopyable, Object)
public:
    Uncopyable(const Uncopyable&) = delete;

private:
    // With the constructor private, the tests get their instances from new_().
    Uncopyable() = default;
};
QEL_DEFINE_CLASS(Uncopyable, nullptr);

namespace {

CharString* text(const char* s) { return CharString::new_()->str(s); }

// These overloads let one fixture fill three kinds of holder. An NVList needs a name too, so the
// element's own text serves as its name.
void put(Collection* c, Object* x) { c->add(x); }
void put(List* l, Object* x) { l->add(x); }
void put(NVList* n, Object* x) { n->addNameValue(x->str(), x); }

template <class Holder>
class CopyWithContents : public ::testing::Test {
protected:
    // The middle element is the one a test varies: a copy that fails there has one copied element
    // to release and one not yet reached.
    void fill(Object* middle) {
        elements[0] = text("first");
        elements[1] = middle;
        elements[2] = text("third");
        for (Object* x : elements) put(holder, x);
    }
    void TearDown() override {
        // The elements are freed through the holder while it still exists; the array merely points
        // at them and must not free them again.
        holder->freeContents();
        holder->free();
        errClear();
    }
    // Compares pointers, not texts: the original must still hold the very same objects in the same
    // order. The size check comes first so that at() stays within bounds.
    void expectOriginalWhole() {
        ASSERT_EQ(holder->size(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(holder->at(i), elements[i]) << i;
    }
    Object* elements[3] = {};
    Holder* holder = Holder::new_();
};

using Holders = ::testing::Types<Collection, List, NVList>;
TYPED_TEST_SUITE(CopyWithContents, Holders);

TYPED_TEST(CopyWithContents, CopiesTheElements) {
    this->fill(text("second"));
    auto* twin = this->holder->copyWithContents();
    ASSERT_EQ(twin->size(), 3);
    for (int i = 0; i < 3; ++i) {
        // A copied element is a separate object with the same text, so freeing the twin's contents
        // leaves the originals for TearDown.
        EXPECT_NE(twin->at(i), this->elements[i]);
        EXPECT_STREQ(twin->at(i)->str(), this->elements[i]->str());
    }
    twin->freeContents();
    twin->free();
}

TYPED_TEST(CopyWithContents, AnElementThatCannotBeCopiedLeavesNothingBehind) {
    this->fill(Uncopyable::new_());  // the first element is copied before it refuses
    // The element's own error number, 991, must come through unchanged after the cleanup.
    EXPECT_EQ(raisedCode([&] { this->holder->copyWithContents(); }), 991);
    this->expectOriginalWhole();
}

TYPED_TEST(CopyWithContents, RunningOutOfMemoryAnywhereLeavesNothingBehind) {
    this->fill(text("second"));
    // The body frees what it made, since a run in which no allocation fails completes the copy.
    expectEachAllocationFailureRaises([&] {
        auto* twin = this->holder->copyWithContents();
        twin->freeContents();
        twin->free();
    });
    this->expectOriginalWhole();
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(this->holder->at(i)->str(), this->elements[i]->str());
}

TEST(FailedCopies, RunningOutOfMemoryInACopyLeavesNothingBehind) {
    CharString* word = text("word");
    StrArray* lines = StrArray::new_();
    lines->addStr("one");
    lines->addStr("two");
    Memory* bytes = Memory::new_();
    bytes->capacity(4);
    // Four bytes take in the terminating zero, so the contents can be compared as a string at the
    // end.
    std::memcpy(bytes->rawBits(), "abc", 4);
    IdList* ids = IdList::new_(2);
    // The IdList refers to word without owning it: word must survive the freeing of the copies,
    // and it is freed separately from ids below.
    ids->atPut(0, word);
    const std::pair<const char*, Object*> originals[] = {
        {"CharString", word}, {"StrArray", lines}, {"Memory", bytes}, {"IdList", ids}};
    for (const auto& [name, original] : originals) {
        SCOPED_TRACE(name);
        Object* from = original;
        // The count must be above zero, or the copy would have allocated nothing and the check
        // would be empty.
        EXPECT_GT(expectEachAllocationFailureRaises([&] { from->copy()->free(); }), 0);
    }
    EXPECT_STREQ(word->str(), "word");
    ASSERT_EQ(lines->size(), 2);
    EXPECT_STREQ(lines->strAt(1), "two");
    EXPECT_STREQ(static_cast<const char*>(bytes->rawBits()), "abc");
    EXPECT_EQ(ids->at(0), word);
    for (const auto& [name, original] : originals) original->free();
}

TEST(FailedCopies, RunningOutOfMemoryWhileMakingAnObjectLeavesNothingBehind) {
    List* list = List::new_();
    // The first two makers free the new object themselves. The third works on the shared list and
    // empties it again, so a later run starts from the same state.
    const std::pair<const char*, std::function<void()>> makers[] = {
        {"IdList of a capacity", [] { IdList::new_(4)->free(); }},
        {"Collection of a capacity", [] { Collection::new_(4)->free(); }},
        {"a text added to a list", [&] { list->addStr("entry")->freeContents(); }},
    };
    for (const auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        EXPECT_GT(expectEachAllocationFailureRaises(make), 0);
        // A text that could not be added must not leave an entry in the list, whichever allocation
        // failed.
        EXPECT_EQ(list->size(), 0);
    }
    list->free();
}

}  // namespace
}  // namespace qel
