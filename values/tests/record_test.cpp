/*
 * Takes Record through building, field access, merging, sorting, a trip through a network message,
 * and field-wise arithmetic and comparison. Records are built from arrays of borrowed container
 * pointers and names, changed by one call, and then read back by field name or index into plain
 * vectors. Two rules recur: a record owns copies of what it was given, and a refused call leaves
 * its receiver as it was. Lookups by field name ignore case. Many tests run a table of cases and
 * clear the error state after each, so one refusal cannot colour the next.
 */
#include "values/record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "values/hal.h"
#include "values/netmsg.h"
#include "values/tests/recordtesting.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Clears the error state after each test, so a test that ends on a refusal leaves nothing behind
// for the next one.
class RecordTest : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(RecordTest, NewRecordIsAScalarOfNoFields) {
    Value v(Container::ofType(EVAL_RECORD));
    // This has to stop the test on failure, because the cast below is only valid for a record.
    ASSERT_TRUE(v->isRecord());
    auto* r = static_cast<Record*>(v.get());
    EXPECT_EQ(r->numFields(), 0);
    EXPECT_TRUE(r->isScalar());
    EXPECT_STREQ(r->typeStr(), "Record");
}

// Being scalar describes the record, not its fields: this one has a single element whose third
// field is itself an array of two reals.
TEST_F(RecordTest, ScalarFromMixedScalarsAndArrays) {
    Owned<Record> r(mixedRecord());
    EXPECT_THAT(fieldNames(r.get()), ElementsAre("a", "b", "c"));
    EXPECT_STREQ(r->fieldTypeAt(0), "Int32");
    EXPECT_STREQ(r->fieldTypeAt(1), "Text");
    EXPECT_STREQ(r->fieldTypeAt(2), "Real");
    EXPECT_EQ(r->schemaFieldNdx("C"), 2);
    // Looking up an index answers -1 for an unknown name, whereas asking for the field itself
    // raises 405 further down.
    EXPECT_EQ(r->schemaFieldNdx("d"), -1);

    Value c(r->getFieldNamed("C"));
    EXPECT_TRUE(c->isReal());
    EXPECT_THAT(reals(c.get()), ElementsAre(0.5, 1.5));
    Value b(r->getFieldNamed("b"));
    EXPECT_STREQ(b->str(), "x");

    // Three fields have indexes 0 to 2, so 3 is the first one out of range.
    Raised bad = raised([&] { r->fieldNameAt(3); });
    EXPECT_EQ(bad.code, 401);
    Raised unknown = raised([&] { r->getFieldNamed("nope"); });
    EXPECT_EQ(unknown.code, 405);
    EXPECT_EQ(unknown.message, "Record field was not found with name \"nope\" ");
}

// Reading a field of a record array gathers that field from every element into one array, in
// element order.
TEST_F(RecordTest, ArrayFieldsFollowTheRecords) {
    Owned<Record> r(rows({1, 2, 3}, {"p", "q", "r"}));
    ASSERT_TRUE(r->isArray());
    EXPECT_EQ(r->curNumElements(), 3);
    Value n(r->getFieldAt(0));
    EXPECT_THAT(longs(n.get()), ElementsAre(1, 2, 3));
    Value t(r->getFieldNamed("NAME"));
    EXPECT_THAT(textsOf(t.get()), ElementsAre("p", "q", "r"));
    // The arguments are field, then element, both counted from zero: field 1 is the name and
    // element 2 is the third record.
    Value one(r->getFieldAtOffset(1, 2));
    EXPECT_STREQ(one->str(), "r");
    // A bad element offset raises 431, unlike the 401 raised for a bad index by fieldNameAt.
    EXPECT_EQ(raisedCode([&] { r->getFieldAtOffset(0, 3); }), 431);

    EXPECT_EQ(r->sumOfFieldNamed("n"), 6.0);
    // A text field and an unknown name are refused with the same code, 999, so the code alone does
    // not tell which of them was wrong.
    EXPECT_EQ(raisedCode([&] { r->sumOfFieldNamed("name"); }), 999);
    EXPECT_EQ(raisedCode([&] { r->sumOfFieldNamed("x"); }), 999);
}

// A code of 0 in the table does not mean success. It means that some error must be raised without
// fixing which, as for arrays of different lengths.
TEST_F(RecordTest, BuildingErrors) {
    Value a(longArray({1, 2}));
    Value b(longArray({1, 2, 3}));
    Value obj(longScalar(1));
    struct Case {
        const char* what;
        std::vector<Container*> values;
        std::vector<const char*> names;
        bool array;
        int code;
    };
    const Case cases[] = {
        {"duplicate names ignoring case", {a.get(), a.get()}, {"x", "X"}, false, 626},
        {"empty name", {a.get()}, {""}, false, 628},
        {"arrays of different lengths", {a.get(), b.get()}, {"x", "y"}, true, 0},
    };
    for (const Case& c : cases) {
        // The record is owned inside the lambda, so it is released even if building succeeds where
        // an error was expected.
        Raised r = raised([&] {
            Owned<Record> made(c.array ? Record::buildRecordArray(static_cast<std::int16_t>(c.values.size()),
                                                                  c.values.data(), c.names.data())
                                       : Record::buildRecordScalar(static_cast<std::int16_t>(c.values.size()),
                                                                   c.values.data(), c.names.data()));
        });
        if (c.code) {
            EXPECT_EQ(r.code, c.code) << c.what;
        } else {
            EXPECT_NE(r.code, 0) << c.what;
        }
        errClear();
    }
}

// Names run from A to Z and then go on with AA, AB and so forth, skipping those taken whatever
// their case. With A, b and C taken the next is D, and a taken "aa" pushes the answer on to AB.
TEST_F(RecordTest, NextFieldName) {
    struct Case {
        std::vector<std::string> taken;
        const char* next;
    };
    std::vector<std::string> letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters.emplace_back(1, c);
    std::vector<std::string> lettersAndAA = letters;
    lettersAndAA.emplace_back("aa");
    const Case cases[] = {
        {{}, "A"},
        {{"A", "b", "C"}, "D"},
        {letters, "AA"},
        {lettersAndAA, "AB"},
    };
    for (const Case& c : cases) {
        // The values own the containers, while raw and names only borrow: the name pointers reach
        // into the case's own strings. All three must last until the record is built.
        std::vector<Value> values;
        std::vector<Container*> raw;
        std::vector<const char*> names;
        for (const std::string& name : c.taken) {
            values.emplace_back(longScalar(0));
            raw.push_back(values.back().get());
            names.push_back(name.c_str());
        }
        // With nothing taken the count is 0 and both pointers may be null, since an empty vector
        // need not have storage.
        Owned<Record> r(Record::buildRecordScalar(static_cast<std::int16_t>(raw.size()), raw.data(), names.data()));
        EXPECT_STREQ(r->nextFieldName(), c.next) << c.taken.size() << " taken";
    }
}

TEST_F(RecordTest, MergeAppendsTheOthersFieldsElementByElement) {
    Owned<Record> r(rows({1, 2}, {"p", "q"}));
    Value w(realArray({0.25, 0.75}));
    Value label(textArray({"first", "second"}));
    Container* values[] = {w.get(), label.get()};
    const char* names[] = {"w", "label"};
    Owned<Record> other(Record::buildRecordArray(2, values, names));

    // The other record's fields go after the receiver's own, and element i is joined with element
    // i. Elements may grow or move in the process, so the old fields are read back as well as the
    // new ones.
    r->mergeRecord(other.get());
    EXPECT_THAT(fieldNames(r.get()), ElementsAre("n", "name", "w", "label"));
    Value n(r->getFieldNamed("n"));
    EXPECT_THAT(longs(n.get()), ElementsAre(1, 2));
    Value names0(r->getFieldNamed("name"));
    EXPECT_THAT(textsOf(names0.get()), ElementsAre("p", "q"));
    Value ws(r->getFieldNamed("w"));
    EXPECT_THAT(reals(ws.get()), ElementsAre(0.25, 0.75));
    Value labels(r->getFieldNamed("label"));
    EXPECT_THAT(textsOf(labels.get()), ElementsAre("first", "second"));
    // The copies are the receiver's own.
    other.reset();
    Value again(r->getFieldNamed("label"));
    EXPECT_THAT(textsOf(again.get()), ElementsAre("first", "second"));
}

TEST_F(RecordTest, MergeOfAShortFieldAfterPaddingKeepsBoth) {
    // A record of one Int16 is padded to 8 bytes; a merged Int16 lands inside that padding.
    Value a(wrap(qdcCreateShortScalar(7)));
    Value b(wrap(qdcCreateShortScalar(9)));
    Container* va[] = {a.get()};
    Container* vb[] = {b.get()};
    const char* na[] = {"a"};
    const char* nb[] = {"b"};
    Owned<Record> r(Record::buildRecordScalar(1, va, na));
    Owned<Record> other(Record::buildRecordScalar(1, vb, nb));
    // Both values are two bytes long, so the new one fits into the eight bytes an element already
    // takes. Copying the old element whole after placing the new field would wipe it out, which is
    // why both are read back.
    r->mergeRecord(other.get());
    Value fa(r->getFieldNamed("a"));
    Value fb(r->getFieldNamed("b"));
    EXPECT_EQ(fa->shortValue(), 7);
    EXPECT_EQ(fb->shortValue(), 9);
}

// All four refusals share code 418, so only the message tells them apart. The clashing record has
// the right length, which leaves the duplicate name as the sole reason to refuse it; a null
// pointer is reported like a value that is no record.
TEST_F(RecordTest, MergeErrorsLeaveTheReceiverUnchanged) {
    Owned<Record> shorter(rows({5}, {"z"}));
    Owned<Record> clash(rows({1, 2}, {"a", "b"}));
    Value number(longScalar(3));
    struct Case {
        Container* other;
        const char* text;
    };
    const Case cases[] = {
        {number.get(), "-- parameter is not a Record"},
        {nullptr, "-- parameter is not a Record"},
        {shorter.get(), "-- records are not same size and shape"},
        {clash.get(), "-- duplicate field found: 'n'"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh receiver, so a change made by one refusal could not hide in the
        // next.
        Owned<Record> r(rows({1, 2}, {"p", "q"}));
        Raised raisedBy = raised([&] { r->mergeRecord(c.other); });
        EXPECT_EQ(raisedBy.code, 418) << c.text;
        EXPECT_THAT(raisedBy.message, HasSubstr(c.text));
        EXPECT_THAT(fieldNames(r.get()), ElementsAre("n", "name"));
        Value n(r->getFieldNamed("n"));
        EXPECT_THAT(longs(n.get()), ElementsAre(1, 2));
        errClear();
    }
}

// The n field of each record, in element order.
std::vector<std::int32_t> numbersOf(const Record* r) {
    Value n(r->getFieldNamed("n"));
    return longs(n.get());
}

TEST_F(RecordTest, SortByAFieldWithTheDirectionRule) {
    // Forty records so the quicksort path runs, not only the selection sort.
    std::vector<std::int32_t> keys;
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i) {
        // As 17 and 40 share no factor, the keys are 0 to 39, each exactly once: 0, 17, 34, 11 and
        // so on. Without duplicates the strict comparisons below hold, and a key leads back to one
        // text.
        keys.push_back((i * 17) % 40);
        texts.push_back("t" + std::to_string(i));
    }
    Value n(wrap(qdcCreateLong1DArray(40, keys.data())));
    std::vector<const char*> raw;
    // The pointers are collected only after texts is complete, because a growing vector may move
    // its strings and leave earlier pointers dangling.
    for (const std::string& t : texts) raw.push_back(t.c_str());
    Value t(wrap(qdcCreateString1DArray(40, raw.data())));
    Container* values[] = {n.get(), t.get()};
    const char* names[] = {"n", "name"};

    // For sortField, zero means ascending and any other value descending, negative ones included.
    for (int direction : {0, 1, -3}) {
        Owned<Record> r(Record::buildRecordArray(2, values, names));
        r->sortField(direction, 0);
        const std::vector<std::int32_t> got = numbersOf(r.get());
        for (std::size_t i = 1; i < got.size(); ++i) {
            if (direction == 0) {
                EXPECT_LT(got[i - 1], got[i]) << "ascending at " << i;
            } else {
                EXPECT_GT(got[i - 1], got[i]) << "descending at " << i;
            }
        }
        // Whole records move: each key keeps its text.
        Value moved(r->getFieldNamed("name"));
        const std::vector<std::string> names0 = textsOf(moved.get());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Finds where the key stood before sorting, which gives the text it must still carry.
            // Key 17 stood at index 1, so its record must hold "t1".
            const auto from = std::find(keys.begin(), keys.end(), got[i]) - keys.begin();
            EXPECT_EQ(names0[i], texts[static_cast<std::size_t>(from)]);
        }
    }
}

// With case, capitals come first: Apple, apple, banana, cherry. Without it the two apples are
// equal, and the test accepts either of them in front.
TEST_F(RecordTest, SortByTextWithAndWithoutCase) {
    struct Case {
        bool caseSensitive;
        int direction;
        std::vector<std::string> first;  // which texts may come first
    };
    const Case cases[] = {
        {true, 0, {"Apple"}},
        {true, 1, {"cherry"}},
        {false, 0, {"apple", "Apple"}},
        {false, 1, {"cherry"}},
    };
    for (const Case& c : cases) {
        Owned<Record> r(rows({1, 2, 3, 4}, {"banana", "apple", "cherry", "Apple"}));
        r->sortField(c.direction, 1, c.caseSensitive);
        Value t(r->getFieldNamed("name"));
        const std::vector<std::string> got = textsOf(t.get());
        EXPECT_THAT(c.first, ::testing::Contains(got[0])) << c.caseSensitive << " " << c.direction;
        // The equal pair fills positions 0 and 1 in some order, so banana must be at 2.
        if (!c.caseSensitive && c.direction == 0) {
            EXPECT_EQ(got[2], "banana");
        }
    }
}

TEST_F(RecordTest, SortLeavesScalarsAndSingleRecordsAlone) {
    Owned<Record> scalar(mixedRecord());
    scalar->sortField(0, 0);
    Value a(scalar->getFieldNamed("a"));
    EXPECT_EQ(a->longValue(), 1);
    Owned<Record> one(rows({4}, {"only"}));
    one->sortField(1, 0);
    EXPECT_THAT(numbersOf(one.get()), ElementsAre(4));
    // The field index is checked even when there is nothing to sort: a single record with fields 0
    // and 1 still refuses index 2.
    EXPECT_EQ(raisedCode([&] { one->sortField(0, 2); }), 401);
}

// Sends a record through a message and rebuilds it from the sender's bytes. Sorting the result
// afterwards shows that it is a working record, with fields, numbers and texts still belonging
// together.
TEST_F(RecordTest, ARecordArrayTravelsAsARecord) {
    Owned<Record> sent(rows({3, 1, 2}, {"c", "a", "b"}));
    Owned<NetMsg> msg(NetMsg::new_());
    sent->serialize(msg.get());
    msg->writeHeader();
    // The receiving message is fed from the buffer of msg, so msg must stay alive and have its
    // header written by now.
    Owned<NetMsg> in(NetMsg::new_()->takeReceived(msg->rawBits(), msg->rawBits() + 32, msg->payloadLength()));
    Value got(Container::deserialize(in.get()));
    ASSERT_NE(got, nullptr);
    ASSERT_TRUE(got->isRecord());
    auto* r = static_cast<Record*>(got.get());
    EXPECT_THAT(fieldNames(r), ElementsAre("n", "name"));
    r->sortField(0, 0);
    EXPECT_THAT(numbersOf(r), ElementsAre(1, 2, 3));
    Value t(r->getFieldNamed("name"));
    EXPECT_THAT(textsOf(t.get()), ElementsAre("a", "b", "c"));
}

// A scalar record or a plain number is paired with every element of the other side. In the second
// case 10 less {1, 2, 3} gives {9, 8, 7}, and 1 less {0.5, 1, 1.5} gives {0.5, 0, -0.5}.
TEST_F(RecordTest, FieldWiseArithmeticBroadcasts) {
    using Fields = std::pair<std::vector<std::int32_t>, std::vector<double>>;
    struct Case {
        const char* what;
        std::function<Container*()> left;
        std::function<Container*()> right;
        ExprOp op;
        Fields expected;
    };
    const Case cases[] = {
        {"array plus scalar record", [] { return aw({1, 2, 3}, {0.5, 1, 1.5}); }, [] { return awScalar(10, 0.25); },
         ExprOp::ADD, {{11, 12, 13}, {0.75, 1.25, 1.75}}},
        {"scalar record minus array", [] { return awScalar(10, 1); }, [] { return aw({1, 2, 3}, {0.5, 1, 1.5}); },
         ExprOp::SUBTRACT, {{9, 8, 7}, {0.5, 0, -0.5}}},
        {"arrays element by element", [] { return aw({1, 2}, {2, 4}); }, [] { return aw({3, 4}, {0.5, 0.25}); },
         ExprOp::MULTIPLY, {{3, 8}, {1, 1}}},
        {"a number pairs with every field", [] { return aw({1, 2}, {2, 4}); }, [] { return longScalar(3); },
         ExprOp::MULTIPLY, {{3, 6}, {6, 12}}},
    };
    for (const Case& c : cases) {
        Value left(c.left());
        Value right(c.right());
        Raised r;
        Container* answer = nullptr;
        r = raised([&] { answer = Hal::executeWith(c.op, left.get(), right.get()); });
        ASSERT_EQ(r.code, 0) << c.what << ": " << r.message;
        // The left operand receives the answer even where it was the scalar and had to become an
        // array of three. It already has an owner, so the answer gets none.
        ASSERT_EQ(answer, left.get()) << c.what;
        EXPECT_EQ(fieldsOf(answer), c.expected) << c.what;
    }
}

// The field-wise operators read the operands' fields where they lie: a record that is
// both operands, and a record held in a field, still give every field its answer.
TEST_F(RecordTest, FieldWiseOperatorsOverFieldsReadInPlace) {
    using Fields = std::pair<std::vector<std::int32_t>, std::vector<double>>;
    Owned<Record> r(aw({1, 2}, {2, 4}));
    // Both sides are the same memory here, so each field must be read for both before its result
    // is stored: 1 + 1 = 2, 2 + 2 = 4 and, in the other field, 4 + 4 = 8.
    ASSERT_EQ(Hal::executeWith(ExprOp::ADD, r.get(), r.get()), r.get());
    EXPECT_EQ(fieldsOf(r.get()), (Fields{{2, 4}, {4, 8}}));
    EXPECT_TRUE(r->isEqualTo(r.get()));

    Owned<Record> in(awScalar(1, 2));
    Container* held[] = {in.get()};
    const char* names[] = {"in"};
    Owned<Record> outer(Record::buildRecordScalar(1, held, names));
    Value ten(longScalar(10));
    // The number reaches down through the outer record into the fields of the inner one: 10 - 1 =
    // 9 and 10 - 2 = 8.
    ASSERT_EQ(Hal::executeWith(ExprOp::SUBTRACT, ten.get(), outer.get()), outer.get());
    Value changed(outer->getFieldNamed("in"));
    EXPECT_EQ(fieldsOf(changed.get()), (Fields{{9}, {8}}));
    EXPECT_EQ(fieldsOf(in.get()), (Fields{{1}, {2}})) << "the record given keeps its values";
    // The comparison goes down in the same way: 9 and 8 are both less than 10.
    EXPECT_TRUE(outer->isLessThan(ten.get()));
    EXPECT_FALSE(outer->isZero());
}

// Adding an array to a scalar field would give an array that the field cannot hold, hence 416.
// Another schema, or three elements against two, is a mismatch between the records themselves and
// gives 417.
TEST_F(RecordTest, FieldWiseArithmeticErrors) {
    struct Case {
        const char* what;
        std::function<Container*()> right;
        ExprOp op;
        int code;
    };
    const Case cases[] = {
        {"a field result of another shape", [] { return realArray({1, 2}); }, ExprOp::ADD, 416},
        {"records of another schema", [] { return mixedRecord(); }, ExprOp::ADD, 417},
        {"arrays of another length", [] { return aw({1, 2, 3}, {1, 2, 3}); }, ExprOp::ADD, 417},
    };
    for (const Case& c : cases) {
        Value left(aw({1, 2}, {2, 4}));
        Value right(c.right());
        const Raised r = raised([&] { Hal::executeWith(c.op, left.get(), right.get()); });
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.message;
        EXPECT_EQ(fieldsOf(left.get()), (std::pair<std::vector<std::int32_t>, std::vector<double>>{{1, 2}, {2, 4}}))
            << c.what << " leaves the operand as it was";
        errClear();
    }
    Owned<Record> r(aw({1}, {1}));
    // Negation is refused by code 440, with the type name in the message.
    const Raised notOp = raised([&] { r->executeWithResult(ExprOp::LNOT, nullptr, r.get()); });
    EXPECT_EQ(notOp.code, 440);
    EXPECT_THAT(notOp.message, HasSubstr("Record"));
    Owned<Record> empty(aw({1}, {1}));
    // Setting the count to zero leaves a record without elements, which the operator refuses with
    // 400 instead of doing nothing.
    empty->curNumElements(0);
    EXPECT_EQ(raisedCode([&] { empty->executeWithResult(ExprOp::ADD, r.get(), empty.get()); }), 400);
}

// A comparison is true only if it holds for every field, so the tests do not complement each
// other. Comparing {1, 2} with {1, 3}, both "less than" and "equal" are false while "less than or
// equal" is true.
TEST_F(RecordTest, ComparisonsHoldForEveryField) {
    Owned<Record> a12(awScalar(1, 2));
    Owned<Record> a13(awScalar(1, 3));
    Value two(longScalar(2));
    struct Case {
        const char* what;
        // A pointer to a member function lets one table drive several comparisons.
        bool (Record::*test)(Container*);
        Container* other;
        bool expected;
    };
    const Case cases[] = {
        {"<= holds field by field", &Record::isLessThanOrEqual, a13.get(), true},
        {"< fails on the equal field", &Record::isLessThan, a13.get(), false},
        {"== fails on one field", &Record::isEqualTo, a13.get(), false},
        {"== with itself", &Record::isEqualTo, a12.get(), true},
        {"< a number, every field", &Record::isLessThan, two.get(), false},
        {"<= a number, every field", &Record::isLessThanOrEqual, two.get(), true},
    };
    for (const Case& c : cases) EXPECT_EQ((a12.get()->*c.test)(c.other), c.expected) << c.what;
    Owned<Record> other(mixedRecord());
    // A record with other fields cannot be compared at all: it raises an error instead of
    // answering false, and so does a null pointer.
    EXPECT_EQ(raisedCode([&] { a12->isEqualTo(other.get()); }), 417);
    EXPECT_EQ(raisedCode([&] { a12->isEqualTo(nullptr); }), 999);
}

// The direction argument has the opposite sense to sortField: 0 sorts descending and 1 ascending,
// and without arguments the sort is ascending on field 0. Sorting {2, 3, 1} by its second field
// {0.5, 1.5, 2.5} with direction 0 therefore gives {1, 3, 2}.
TEST_F(RecordTest, BuiltInSortTakesDirectionAndField) {
    struct Case {
        const char* what;
        std::vector<Container*> args;
        std::vector<std::int32_t> expected;  // the a fields after sorting
        int code;
    };
    Value zero(longScalar(0));
    Value one(longScalar(1));
    Value byName(textScalar("W"));
    Value byIndex(longScalar(1));
    // The record has two fields, so 2 is the first index out of range.
    Value tooFar(longScalar(2));
    Value unknown(textScalar("nope"));
    Value notScalar(longArray({0, 1}));
    const Case cases[] = {
        {"no arguments: field 0 ascending", {}, {1, 2, 3}, 0},
        {"direction 0: descending", {zero.get()}, {3, 2, 1}, 0},
        {"direction 0 by name", {zero.get(), byName.get()}, {1, 3, 2}, 0},
        {"direction 1 by index", {one.get(), byIndex.get()}, {2, 3, 1}, 0},
        {"index equal to the field count", {one.get(), tooFar.get()}, {}, 401},
        {"unknown name", {one.get(), unknown.get()}, {}, 405},
        {"field that is not a scalar", {one.get(), notScalar.get()}, {}, 410},
    };
    for (const Case& c : cases) {
        Owned<Record> r(aw({2, 3, 1}, {0.5, 1.5, 2.5}));
        // A local copy gives the call argument slots of its own and leaves the shared table alone.
        std::vector<Container*> args = c.args;
        const Raised raisedBy = raised([&] {
            r->applyArgsCount(FuncCode::SORT, args.data(), static_cast<int>(args.size()));
        });
        EXPECT_EQ(raisedBy.code, c.code) << c.what << ": " << raisedBy.message;
        if (c.code == 0) {
            EXPECT_EQ(fieldsOf(r.get()).first, c.expected) << c.what;
        }
        errClear();
    }
}

}  // namespace
}  // namespace qel
