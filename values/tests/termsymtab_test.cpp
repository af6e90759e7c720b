/*
 * Tests a symbol table that keeps names with values at numbered places, each entry flagged as
 * owned, dirty and marked for removal. Owned values are FreeProbe objects, whose shared counter
 * shows when the table frees one. The tests follow entries through adding, replacing, cleaning,
 * resizing, copying and clearing. They also check two summaries kept for the whole table: a layout
 * number that changes when names move, and a dirty mark that stays until it is settled.
 */
#include "values/termsymtab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// An object that counts how often it is freed, and frees itself only when told.
class FreeProbe : public Object {
    QEL_CLASS(FreeProbe, Object)
public:
    // One count for all probes, so each test has to start it at zero.
    static inline int frees = 0;
    Object* free() override {
        ++frees;
        return super::free();
    }
};
QEL_DEFINE_CLASS(FreeProbe, nullptr);

namespace {

// The fixture, and with it the table, is made anew for each test. The table is destroyed after
// TearDown and may free probes then, so the count is reset in SetUp.
class TermSymTabTest : public ::testing::Test {
protected:
    void SetUp() override { FreeProbe::frees = 0; }
    void TearDown() override { errClear(); }
    Owned<TermSymTab> table{TermSymTab::new_()};
};

// The names in the order of their places, which lets a test check both what was kept and that the
// order held.
std::vector<std::string> names(const TermSymTab* t) {
    std::vector<std::string> out;
    for (int i = 0; i < t->size(); ++i) out.emplace_back(t->nameAt(i));
    return out;
}

TEST_F(TermSymTabTest, NamesAreFoundWithoutRegardToCase) {
    Object* freq = FreeProbe::new_();
    // The three numbers after the value are the owned, dirty and remove flags, in that order.
    table->addNameValueOwnedDirtyRemove("Freq", freq, 1, 0, 0);
    EXPECT_EQ(table->atName("FREQ"), freq);
    EXPECT_TRUE(table->nameExists("freq"));
    EXPECT_EQ(table->offsetOfName("fReQ"), 0);
    // A prefix is no match; a missing name gives -1.
    EXPECT_EQ(table->offsetOfName("Fre"), -1);
    EXPECT_EQ(table->atName("amp"), nullptr);
    // The entry was added with its own dirty flag at 0, yet the table as a whole now counts as
    // dirty.
    EXPECT_EQ(table->isDirty(), 1);
}

TEST_F(TermSymTabTest, PutKeepsTheRemoveFlagAndCleanDropsExactlyTheMarked) {
    table->addNameValueOwnedDirtyRemove("a", FreeProbe::new_(), 1, 0, 1);
    table->addNameValueOwnedDirtyRemove("b", FreeProbe::new_(), 1, 0, 0);
    table->addNameValueOwnedDirtyRemove("c", FreeProbe::new_(), 1, 0, 1);
    table->addNameValueOwnedDirtyRemove("d", FreeProbe::new_(), 1, 0, 0);
    table->atNamePutValueOwnedDirty("C", FreeProbe::new_(), 1, 1);  // stays marked
    table->atNamePutValueOwnedDirty("e", FreeProbe::new_(), 1, 1);  // a new entry, not marked
    // Storing under C replaced an owned probe, which was freed at once.
    EXPECT_EQ(FreeProbe::frees, 1);
    EXPECT_EQ(table->removeAtOffset(2), 1);
    EXPECT_EQ(table->dirtyAtOffset(2), 1);

    table->clean();
    // a and c carried the mark and are gone, adding two frees to the one before; the others keep
    // their order.
    EXPECT_EQ(names(table.get()), (std::vector<std::string>{"b", "d", "e"}));
    EXPECT_EQ(FreeProbe::frees, 3);
}

// A clean that found nothing to drop leaves the table ready for marks made later, by
// each way of marking, and a twin keeps its original's marks.
TEST_F(TermSymTabTest, MarksMadeAfterACleanAreDroppedByTheNext) {
    table->addNameValueOwnedDirtyRemove("kept", nullptr, 0, 0, 0);
    table->addNameValueOwnedDirtyRemove("x", nullptr, 0, 0, 0);
    table->clean();
    ASSERT_EQ(names(table.get()), (std::vector<std::string>{"kept", "x"}));

    // Storing at a place sets the remove flag anew, while storing by name leaves it as it was.
    table->atOffsetPutValueOwnedDirtyRemove(1, nullptr, 0, 0, 1);
    table->clean();
    EXPECT_EQ(names(table.get()), (std::vector<std::string>{"kept"}));

    table->addNameValueOwnedDirtyRemove("y", nullptr, 0, 0, 1);
    // The twin is made while y is marked, and each table is then cleaned on its own: the first
    // clean must not use up the mark in the other.
    Owned<TermSymTab> twin(static_cast<TermSymTab*>(table->copy()));
    table->clean();
    EXPECT_EQ(names(table.get()), (std::vector<std::string>{"kept"}));
    twin->clean();
    EXPECT_EQ(names(twin.get()), (std::vector<std::string>{"kept"}));

    // Cleaned twice in a row: the second has nothing to drop.
    table->addNameValueOwnedDirtyRemove("z", nullptr, 0, 0, 1);
    table->clean();
    table->clean();
    EXPECT_EQ(names(table.get()), (std::vector<std::string>{"kept"}));
}

TEST_F(TermSymTabTest, OnlyOwnedValuesAreFreedAndNeverTwice) {
    Owned<FreeProbe> kept(FreeProbe::new_());
    FreeProbe* owned = FreeProbe::new_();
    table->addNameValueOwnedDirtyRemove("kept", kept.get(), 0, 0, 0);
    table->addNameValueOwnedDirtyRemove("owned", owned, 1, 0, 0);

    // The same value again: not freed under its new holder.
    table->atOffsetPutValueOwnedDirtyRemove(1, owned, 1, 0, 0);
    // Replacing a value by itself must not free it, or the entry would be left with a dead object.
    EXPECT_EQ(FreeProbe::frees, 0);
    EXPECT_EQ(table->valueAtOffset(1), owned);

    // An unowned value replaced stays alive; an owned one goes.
    table->atNamePutValueOwnedDirty("kept", FreeProbe::new_(), 1, 0);
    EXPECT_EQ(FreeProbe::frees, 0);
    table->removeSymbol("OWNED");
    EXPECT_EQ(FreeProbe::frees, 1);
    EXPECT_EQ(table->size(), 1);

    // Only the probe stored under "kept" in the replacement belongs to the table, so the count
    // rises by one. The first probe is still held by the test.
    table->clear();
    EXPECT_EQ(FreeProbe::frees, 2);
    EXPECT_EQ(table->size(), 0);
}

// Nine entries need a capacity of 16. A request for 3 then yields 8, so the number asked for is
// not taken literally. The ninth entry, named "8", no longer fits and its owned probe is freed.
TEST_F(TermSymTabTest, GrowsByDoublingAndShrinkingDropsTheEntriesCutOff) {
    EXPECT_EQ(table->capacity(), 0);
    for (int i = 0; i < 9; ++i) table->addNameValueOwnedDirtyRemove(std::to_string(i).c_str(), FreeProbe::new_(), 1, 0, 0);
    EXPECT_EQ(table->capacity(), 16);
    EXPECT_EQ(table->nameAt(8), std::string("8"));

    table->capacity(3);
    EXPECT_EQ(table->capacity(), 8);
    EXPECT_EQ(table->size(), 8);
    EXPECT_EQ(FreeProbe::frees, 1);
    EXPECT_EQ(table->atName("8"), nullptr);
}

TEST_F(TermSymTabTest, OffsetsOutsideTheTableRaise401WithTheRange) {
    table->addNameValueOwnedDirtyRemove("a", nullptr, 0, 0, 0);
    table->addNameValueOwnedDirtyRemove("b", nullptr, 0, 0, 0);
    // With two entries, -1 and 2 are the nearest offsets on either side of the valid range.
    for (int i : {-1, 2}) {
        const Raised r = raised([&] { table->valueAtOffset(i); });
        EXPECT_EQ(r.code, 401);
        EXPECT_NE(r.message.find("(valid range = [0..1])"), std::string::npos) << r.message;
        EXPECT_EQ(raisedCode([&] { table->atOffsetPutValueOwnedDirtyRemove(i, nullptr, 0, 0, 0); }), 401);
        EXPECT_EQ(raisedCode([&] { table->dirtyAtOffset(i); }), 401);
    }
    // Asking for a name is the exception: an offset outside the table gives an empty string and
    // raises nothing.
    EXPECT_STREQ(table->nameAt(5), "");
}

// A copy shares the value pointers but clears the owned flag, so that one table alone frees each
// value. The dirty flag is carried over. The shared values last only as long as the original keeps
// them.
TEST_F(TermSymTabTest, ACopyHasItsOwnNamesAndOwnsNoValue) {
    FreeProbe* owned = FreeProbe::new_();
    table->addNameValueOwnedDirtyRemove("x", owned, 1, 1, 0);
    Owned<TermSymTab> twin(static_cast<TermSymTab*>(table->copy()));
    EXPECT_STREQ(twin->nameAt(0), "x");
    EXPECT_EQ(twin->atName("X"), owned);
    EXPECT_EQ(twin->ownedAtOffset(0), 0);
    EXPECT_EQ(twin->dirtyAtOffset(0), 1);
    twin.reset();
    EXPECT_EQ(FreeProbe::frees, 0);
    EXPECT_EQ(table->atName("x"), owned);
}

// A look-up remembered by place trusts the layout: every change of which names sit
// where gives a number never seen before, a change of values none.
TEST_F(TermSymTabTest, TheLayoutChangesExactlyWhenNamesMove) {
    table->addNameValueOwnedDirtyRemove("a", nullptr, 0, 0, 1);
    table->addNameValueOwnedDirtyRemove("b", nullptr, 0, 0, 0);
    std::vector<std::uint64_t> seen{table->layout()};
    // Compares the layout number with all earlier ones, not just the last, and then remembers it,
    // so that a number coming back later would be caught too.
    auto moved = [&](const char* step) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), table->layout()), 0) << step;
        seen.push_back(table->layout());
    };
    table->atNamePutValueOwnedDirty("B", nullptr, 0, 1);
    table->atOffsetPutValueOwnedDirtyRemove(0, nullptr, 0, 0, 1);
    // Removing a name that is not there moves nothing, so the number must stay.
    table->removeSymbol("none");
    table->isDirty(1);
    EXPECT_EQ(table->layout(), seen.back()) << "values and flags only";
    table->atNamePutValueOwnedDirty("c", nullptr, 0, 0);
    moved("a name added by a store");
    table->clean();
    moved("clean");
    table->removeSymbol("b");
    moved("removeSymbol");
    // Only one entry is left and none is cut off, but a change of capacity still has to give a new
    // number.
    table->capacity(20);
    moved("capacity");
    table->clear();
    moved("clear");
    // Numbers are distinct between tables as well, so a place remembered for one table cannot pass
    // as valid for its copy or for a new table.
    Owned<TermSymTab> twin(static_cast<TermSymTab*>(table->copy()));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), twin->layout()), 0) << "a copy";
    Owned<TermSymTab> other(TermSymTab::new_());
    EXPECT_NE(other->layout(), twin->layout());
}

// The place a name was found last is trusted only while no name has moved.
TEST_F(TermSymTabTest, ANameFoundAgainAfterTheNamesMovedIsWhereItIsNow) {
    table->addNameValueOwnedDirtyRemove("a", nullptr, 0, 0, 1);
    table->addNameValueOwnedDirtyRemove("b", nullptr, 0, 0, 0);
    table->addNameValueOwnedDirtyRemove("c", nullptr, 0, 0, 0);
    EXPECT_EQ(table->offsetOfName("c"), 2);
    // Removing a shifts c from place 2 to 1. The place found before now lies outside the table and
    // must not be used.
    table->removeSymbol("a");
    EXPECT_EQ(table->offsetOfName("c"), 1);
    table->atNamePutValueOwnedDirty("c", nullptr, 0, 1);
    // The store by name also has to land at the new place.
    EXPECT_EQ(table->dirtyAtOffset(1), 1);
    table->clear();
    EXPECT_EQ(table->offsetOfName("c"), -1);
    table->addNameValueOwnedDirtyRemove("C", nullptr, 0, 0, 0);
    EXPECT_EQ(table->offsetOfName("c"), 0);
}

// Each way of storing a dirty value marks the table; the mark goes only once no entry is dirty.
TEST_F(TermSymTabTest, ADirtyStoreMarksTheTableUntilNoEntryIsDirty) {
    struct Case {
        const char* how;
        // Each row's store makes one dirty entry in a table that starts with two clean ones.
        void (*store)(TermSymTab*);
    };
    const Case cases[] = {
        {"added", [](TermSymTab* t) { t->addNameValueOwnedDirtyRemove("z", nullptr, 0, 1, 0); }},
        {"put by name", [](TermSymTab* t) { t->atNamePutValueOwnedDirty("B", nullptr, 0, 1); }},
        {"put at a place", [](TermSymTab* t) { t->atOffsetPutValueOwnedDirtyRemove(0, nullptr, 0, 1, 0); }},
    };
    for (const Case& c : cases) {
        Owned<TermSymTab> t(TermSymTab::new_());
        t->addNameValueOwnedDirtyRemove("a", nullptr, 0, 0, 0);
        t->addNameValueOwnedDirtyRemove("b", nullptr, 0, 0, 0);
        EXPECT_FALSE(t->mayHoldDirty()) << c.how;
        c.store(t.get());
        EXPECT_TRUE(t->mayHoldDirty()) << c.how;
        Owned<TermSymTab> twin(static_cast<TermSymTab*>(t->copy()));
        EXPECT_TRUE(twin->mayHoldDirty()) << c.how << ": its copy";
        t->atOffsetPutValueOwnedDirtyRemove(1, nullptr, 0, 1, 0);
        // The first entry is made clean and the table settled while b is still dirty, so settling
        // has to look at the entries and not simply drop the mark.
        t->atOffsetPutValueOwnedDirtyRemove(0, nullptr, 0, 0, 0)->settleDirty();
        EXPECT_TRUE(t->mayHoldDirty()) << c.how << ": b is dirty still";
        // Overwriting the dirty entries with clean ones does not lift the mark by itself. It may
        // therefore stand with no dirty entry left, until settleDirty checks.
        for (int i = 0; i < t->size(); ++i) t->atOffsetPutValueOwnedDirtyRemove(i, nullptr, 0, 0, 0);
        EXPECT_TRUE(t->mayHoldDirty()) << c.how << ": only settling forgets";
        t->settleDirty();
        EXPECT_FALSE(t->mayHoldDirty()) << c.how;
    }
}

}  // namespace
}  // namespace qel
