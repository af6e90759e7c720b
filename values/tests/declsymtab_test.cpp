/*
 * Tests the table of declared variables, where a name is entered first with a value that fixes its
 * type and shape, and counts as existing only once a value has been set. The tests declare a name,
 * then either store a value with atNamePutValue or ask declaredVarMatches whether a value fits.
 * That check takes over the value it is given: it answers the same container, answers a converted
 * one, or frees it and raises an error. The table owns what is stored in it, so the tests wrap in
 * a Value only what declaredVarMatches answers.
 */
#include "values/declsymtab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"
#include "values/record.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DeclSymTabTest : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
    // Declares name with the value, which the table owns.
    void declare(const char* name, Container* value, bool overWritable = true) {
        // The three flags follow the method's name: owned is 1, set yet is 0, and the last says
        // whether a reset may clear the variable.
        table->addNameValueOwnedSetYetIsOverWritable(name, value, 1, 0, overWritable ? 1 : 0);
    }

    Owned<DeclSymTab> table{DeclSymTab::new_()};
};

// Takes over the values in fields: each is freed once the record is built, so callers pass new
// containers and keep no pointer to them. The field count must fit in 16 bits.
Record* recordOf(std::vector<std::pair<const char*, Container*>> fields) {
    std::vector<Container*> values;
    std::vector<const char*> names;
    for (auto& [name, value] : fields) {
        names.push_back(name);
        values.push_back(value);
    }
    Record* r = Record::buildRecordScalar(static_cast<std::int16_t>(fields.size()), values.data(), names.data());
    for (Container* value : values) value->free();
    return r;
}

// Lookups ignore case, while nameAt gives back the spelling of the declaration. Before a value is
// set, atName, nameExists and offsetOfName act as if the name were absent, and only the
// EvenIfNotSet forms find it.
TEST_F(DeclSymTabTest, ADeclaredVariableCountsOnlyOnceSet) {
    declare("Freq", realScalar(0));
    EXPECT_EQ(table->atName("freq"), nullptr);
    EXPECT_FALSE(table->nameExists("FREQ"));
    EXPECT_TRUE(table->nameExistsEvenIfNotSet("FREQ"));
    EXPECT_EQ(table->offsetOfName("freq"), -1);
    EXPECT_EQ(table->offsetOfNameEvenIfNotSet("freq"), 0);

    Container* value = realScalar(2.5);
    table->atNamePutValue("FREQ", value);
    // The table stores the container it was given and not a copy, so the pointers are equal.
    EXPECT_EQ(table->atName("freq"), value);
    EXPECT_EQ(table->setYetAtOffset(0), 1);
    EXPECT_STREQ(table->nameAt(0), "Freq");
    EXPECT_STREQ(table->nameAt(1), "");

    // The same value again stays alive under the entry that owns it.
    table->atNamePutValue("freq", value);
    EXPECT_EQ(value->realValue(), 2.5);

    // A name that was not declared cannot be added with a null value, which raises 999.
    const Raised r = raised([&] { table->atNamePutValue("amp", nullptr); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("can't add variableamp"));
    // The table has one entry, so offset 1 is already out of range.
    EXPECT_EQ(raisedCode([&] { table->setYetAtOffset(1); }), 401);
}

TEST_F(DeclSymTabTest, ResetsClearOverwritableVariablesOnly) {
    // Six numbers are shaped as 2 by 3 so that the reset can be seen to keep the number of
    // dimensions while each size shrinks to 1, leaving a single 0.0.
    Value matrix(realArray({1, 2, 3, 4, 5, 6}));
    const std::int32_t sizes[] = {2, 3};
    matrix->numDims(2)->dimSizes(sizes);
    declare("m", nullptr);
    declare("fixed", nullptr, false);
    table->atNamePutValue("m", matrix.release());
    table->atNamePutValue("fixed", longScalar(7));

    // Clears "m" but passes over "fixed", which was declared as not overwritable and keeps both
    // its value and its set mark.
    table->unSetAll();
    EXPECT_EQ(table->setYetAtOffset(0), 0);
    EXPECT_EQ(table->setYetAtOffset(1), 1);
    const Container* cleared = table->valueAtOffset(0);
    EXPECT_EQ(cleared->numDims(), 2);
    EXPECT_EQ(cleared->dimSizeAt(1), 1);
    EXPECT_EQ(cleared->dimSizeAt(2), 1);
    EXPECT_THAT(reals(cleared), ElementsAre(0.0));
    EXPECT_EQ(table->valueAtOffset(1)->longValue(), 7);

    for (const char* name : {"fixed", "m"}) {  // not overwritable; overwritable but not set
        const Raised r = raised([&] { table->unSetAtName(name); });
        EXPECT_EQ(r.code, 445) << name;
        EXPECT_THAT(r.message, HasSubstr(std::string("Declared Variable ") + name + " which has not"));
        EXPECT_THAT(errorInfoLines(), ElementsAre("Value for Declared Variable has not yet been set"));
        errClear();
    }
    // A name the table does not have is ignored without an error, unlike a declared one that
    // cannot be unset.
    EXPECT_EQ(raisedCode([&] { table->unSetAtName("unknown"); }), 0);
}

// The declared value serves as the pattern even though the variable has not been set. An Int32
// given to a Real is converted and the original is freed, so given may only be compared as a
// pointer afterwards.
TEST_F(DeclSymTabTest, AnAssignmentOfAnotherTypeIsConvertedIntoANewCopy) {
    declare("r", realScalar(0));
    Container* given = longScalar(3);
    Value answer(table->declaredVarMatches("R", given));
    ASSERT_NE(answer.get(), given);  // given was freed: the sanitizers see a second free
    EXPECT_TRUE(answer->isReal());
    EXPECT_FALSE(answer->isAlternate());
    EXPECT_EQ(answer->realValue(), 3.0);

    Container* same = realScalar(4);
    // A value that already has the declared type comes back as the same container, with no copy
    // made.
    Value kept(table->declaredVarMatches("r", same));
    EXPECT_EQ(kept.get(), same);
}

// One refused assignment. The values are made by functions because each check uses up its
// container; reason is the end of the error message, and lines are the detail lines in their exact
// order.
struct Mismatch {
    const char* what;
    std::function<Container*()> declared;
    std::function<Container*()> assigned;
    const char* reason;
    std::vector<std::string> lines;
};

TEST_F(DeclSymTabTest, AssignmentsThatDoNotMatchTheDeclarationRaise444) {
    // Conversion applies to the assigned value as a whole and not to fields inside a record: a
    // text "1" is refused for an Int32 field. Field order and array length count as well.
    const std::vector<Mismatch> cases = {
        {"unconvertible type", [] { return realScalar(0); }, [] { return recordOf({{"a", longScalar(1)}}); },
         ", mismatched type", {"x is declared as type Real", "Attempted to assign value of type Record, cannot convert"}},
        {"array for a scalar", [] { return realScalar(0); }, [] { return realArray({1, 2}); },
         ", mismatched shape (num dimensions)",
         {"x is declared with 0 dimensions", "Attempted to assign value with 1 dimensions"}},
        {"record fields in another order",
         [] { return recordOf({{"a", longScalar(1)}, {"b", realScalar(2)}}); },
         [] { return recordOf({{"b", realScalar(2)}, {"a", longScalar(1)}}); }, ", mismatched Record fields",
         {"Record fields must match exactly in order, name, type, shape, etc"}},
        {"record field of another type", [] { return recordOf({{"a", longScalar(1)}}); },
         [] { return recordOf({{"a", textScalar("1")}}); }, ", mismatched Record fields",
         {"Record fields must match exactly in order, name, type, shape, etc"}},
        {"record field of another shape", [] { return recordOf({{"a", realArray({1, 2})}}); },
         [] { return recordOf({{"a", realArray({1, 2, 3})}}); }, ", mismatched Record fields",
         {"Record fields must match exactly in order, name, type, shape, etc"}},
        {"coordinates of another field count", [] { return wrap(qdcCreate2DCoordScalar(0, 0)); },
         [] { return wrap(qdcCreate3DCoordScalar(1, 2, 3)); }, ", mismatched number of Coordinate dimensions",
         {"x is declared with 2 Coordinate dimensions", "Attempted to assign value with 3 Coordinate dimensions"}},
    };
    for (const Mismatch& c : cases) {
        // Each row gets its own table, because all of them declare the same name "x".
        Owned<DeclSymTab> t(DeclSymTab::new_());
        t->addNameValueOwnedSetYetIsOverWritable("x", c.declared(), 1, 0, 1);
        Container* assigned = c.assigned();
        const Raised r = raised([&] { t->declaredVarMatches("x", assigned); });  // frees assigned
        EXPECT_EQ(r.code, 444) << c.what;
        EXPECT_EQ(r.message, std::string("Invalid assignment of Declared Variable x") + c.reason) << c.what;
        EXPECT_EQ(errorInfoLines(), c.lines) << c.what;
        errClear();
    }
}

TEST_F(DeclSymTabTest, AnUndeclaredNameRaises999AndFreesTheValue) {
    // The value is made inside the call and nothing in the test keeps a pointer to it, so only
    // declaredVarMatches can free it when it raises.
    const Raised r = raised([&] { table->declaredVarMatches("nope", realScalar(1)); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("Declared var nopedoes not exist"));
}

// Field names match without regard to case, and the values inside the fields may differ. Only
// names, order, types and shapes have to agree.
TEST_F(DeclSymTabTest, MatchingRecordsAreAnsweredThemselves) {
    declare("rec", recordOf({{"a", longScalar(1)}, {"B", realArray({1, 2})}}));
    Container* rec = recordOf({{"A", longScalar(5)}, {"b", realArray({3, 4})}});
    Value answer(table->declaredVarMatches("rec", rec));
    EXPECT_EQ(answer.get(), rec);
}

// Repeats the same assignment with the allocation failure moved one step later each time, until a
// run completes without meeting it. This reaches each point where the conversion can run out of
// memory.
TEST_F(DeclSymTabTest, ConversionLeavesNothingBehindWhenMemoryRunsOut) {
    // One element is declared and three are assigned: for a plain array the number of dimensions
    // must match but the length may differ, unlike for an array inside a record.
    declare("r", realArray({0}));
    for (long n = 0;; ++n) {
        sc_failallocationafter(n);
        Container* answer = nullptr;
        // The argument is built inside the guarded call too, so its own allocations are among
        // those made to fail.
        const Raised r = raised([&] { answer = table->declaredVarMatches("r", longArray({1, 2, 3})); });
        // Switching the countdown off also reports it, and a negative answer means the failure
        // took place. This comes before errClear and the checks, so that their allocations cannot
        // fail.
        const bool failed = sc_failallocationafter(-1) < 0;
        errClear();
        // Owns the converted array of the successful run, and holds null after a failed one.
        Value kept(answer);
        if (!failed) {
            ASSERT_EQ(r.code, 0) << r.message;
            EXPECT_THAT(reals(answer), ElementsAre(1.0, 2.0, 3.0));
            break;
        }
        // A conversion that runs out gives no converted value, which the check refuses.
        EXPECT_THAT(r.code, AnyOf(910, 444)) << "allocation " << n;
        EXPECT_EQ(answer, nullptr);
    }
}

}  // namespace
}  // namespace qel
