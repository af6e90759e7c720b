/*
 * Checks how a record combines with plain values and with other records: logical operators, a
 * number on the left, refilling, concatenation and truth tests. Operands go through Hal or
 * straight to the record, and the outcome is read back as plain vectors. Where the answer lands
 * decides ownership: the logical operators give a new container that the test must own, while
 * subtraction and concatenation give back an operand that already has an owner. Refused calls are
 * checked by error code, and in places by a look at the record they left alone.
 */
#include "values/recmath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/hal.h"
#include "values/record.h"
#include "values/tests/recordtesting.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using Fields = std::pair<std::vector<std::int32_t>, std::vector<double>>;

// Clears the error state after each test, also when a failed ASSERT ends it early, so a code
// raised on purpose does not reach the next test.
class RecMathTest : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

// A field counts as true when it is not zero, and results are 0 or 1. In the first case {1, 0} AND
// 1 gives {1, 0}, while {0, 2} AND 1 gives {0, 1}: the 2 has become 1.
TEST_F(RecMathTest, LogicalCodesAnswerANewRecord) {
    struct Case {
        const char* what;
        std::function<Container*()> left;
        std::function<Container*()> right;
        ExprOp op;
        Fields expected;
    };
    const Case cases[] = {
        {"record AND scalar record", [] { return aw({1, 0}, {0, 2}); }, [] { return awScalar(1, 1); }, ExprOp::AND,
         {{1, 0}, {0, 1}}},
        {"record OR a number", [] { return aw({1, 0}, {0, 2}); }, [] { return longScalar(0); }, ExprOp::OR,
         {{1, 0}, {0, 1}}},
        {"a number XOR a record", [] { return longScalar(1); }, [] { return aw({1, 0}, {0, 2}); }, ExprOp::XOR,
         {{0, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        Value left(c.left());
        Value right(c.right());
        // The copy has to be taken before the call, as the operand itself is compared with it
        // afterwards.
        Owned<Container> before(static_cast<Container*>((left->isRecord() ? left : right)->copy()));
        Container* answer = nullptr;
        const Raised r = raised([&] { answer = Hal::executeWith(c.op, left.get(), right.get()); });
        // If the call raised, the answer is still null, so the test must stop here before it is
        // used.
        ASSERT_EQ(r.code, 0) << c.what << ": " << r.message;
        Value owned(answer);
        ASSERT_TRUE(answer->isRecord()) << c.what;
        EXPECT_NE(answer, left.get());
        EXPECT_NE(answer, right.get());
        EXPECT_EQ(fieldsOf(answer), c.expected) << c.what;
        EXPECT_EQ(fieldsOf(left->isRecord() ? left.get() : right.get()), fieldsOf(before.get()))
            << c.what << ": the operand is left as it was";
    }
}

TEST_F(RecMathTest, AValueOnTheLeftOfEveryField) {
    Value ten(longScalar(10));
    Value r(aw({1, 2}, {0.5, 1}));
    // The answer lands in the record on the right, not in the number on the left, so r stays its
    // only owner. The fields become 10 - 1 = 9 and 10 - 2 = 8, then 10 - 0.5 = 9.5 and 10 - 1 = 9.
    Container* answer = Hal::executeWith(ExprOp::SUBTRACT, ten.get(), r.get());
    EXPECT_EQ(answer, r.get());
    EXPECT_EQ(fieldsOf(answer), (Fields{{9, 8}, {9.5, 9}}));
    EXPECT_EQ(ten->longValue(), 10) << "the value is copied for each field";

    // An array value would not fit a scalar field: refused, the record left as it was.
    Value three(realArray({1, 2, 3}));
    EXPECT_EQ(raisedCode([&] { Hal::executeWith(ExprOp::ADD, three.get(), r.get()); }), 416);
    EXPECT_EQ(fieldsOf(r.get()), (Fields{{9, 8}, {9.5, 9}}));
}

TEST_F(RecMathTest, InitialisingFromARecord) {
    Owned<Record> target(rows({1, 2, 3}, {"a", "b", "c"}));
    {
        // The number, the text and the scalar record all end with this scope, so the target can
        // only pass the checks below if it copied the values into its three elements.
        Value n(longScalar(7));
        Value t(textScalar("seven"));
        Container* values[] = {n.get(), t.get()};
        const char* names[] = {"n", "name"};
        Owned<Record> scalar(Record::buildRecordScalar(2, values, names));
        target->initWith(scalar.get());
    }
    Value names(target->getFieldNamed("name"));
    EXPECT_THAT(textsOf(names.get()), ElementsAre("seven", "seven", "seven"));
    Value n(target->getFieldNamed("n"));
    EXPECT_THAT(longs(n.get()), ElementsAre(7, 7, 7));

    Owned<Record> other(rows({4, 5, 6}, {"d", "e", "f"}));
    target->initWith(other.get());
    other.reset();
    Value replaced(target->getFieldNamed("name"));
    EXPECT_THAT(textsOf(replaced.get()), ElementsAre("d", "e", "f"));

    Value number(longScalar(1));
    Owned<Record> schema(aw({1, 2, 3}, {1, 2, 3}));
    Owned<Record> shorter(rows({1, 2}, {"x", "y"}));
    struct Case {
        Container* source;
        int code;
    };
    // Three refusals with different codes: a number is no record (402), a record with other fields
    // has the wrong schema (417), and two elements cannot fill three (416).
    for (const Case& c : {Case{number.get(), 402}, Case{schema.get(), 417}, Case{shorter.get(), 416}}) {
        EXPECT_EQ(raisedCode([&] { target->initWith(c.source); }), c.code);
        errClear();
    }
    Value kept(target->getFieldNamed("name"));
    EXPECT_THAT(textsOf(kept.get()), ElementsAre("d", "e", "f"));
}

TEST_F(RecMathTest, Concatenation) {
    struct Case {
        const char* what;
        std::function<Container*()> first;
        std::function<Container*()> second;
        std::vector<std::string> names;
    };
    // Builds a scalar record with the same fields as rows gives. Its two values are released on
    // return, which works because building a record copies them.
    const auto scalarRow = [](std::int32_t n, const char* text) {
        Value nv(longScalar(n));
        Value tv(textScalar(text));
        Container* values[] = {nv.get(), tv.get()};
        const char* names[] = {"n", "name"};
        return static_cast<Container*>(Record::buildRecordScalar(2, values, names));
    };
    const Case cases[] = {
        {"arrays", [] { return rows({1, 2}, {"p", "q"}); }, [] { return rows({3}, {"r"}); }, {"p", "q", "r"}},
        {"two scalars", [&] { return scalarRow(1, "s"); }, [&] { return scalarRow(2, "t"); }, {"s", "t"}},
        {"an array and a scalar", [] { return rows({1, 2}, {"p", "q"}); }, [&] { return scalarRow(3, "u"); },
         {"p", "q", "u"}},
    };
    for (const Case& c : cases) {
        Value first(c.first());
        Value second(c.second());
        Container* args[] = {first.get(), second.get()};
        Container* answer = Hal::applyToCount(FuncCode::CONCAT, args, 2);
        // The first operand grows and is itself the answer, even when it began as a scalar, so the
        // answer gets no second owner.
        EXPECT_EQ(answer, first.get()) << c.what;
        // With the second operand gone, its texts must now live in the first one.
        second.reset();
        Value names(static_cast<Record*>(answer)->getFieldNamed("name"));
        EXPECT_EQ(textsOf(names.get()), c.names) << c.what;
    }
    Owned<Record> r(rows({1}, {"p"}));
    Value otherSchema(aw({1}, {1}));
    Value real(realScalar(1));
    // A record with other fields raises 416 here, though initWith reports the same mismatch as
    // 417.
    Container* mismatched[] = {r.get(), otherSchema.get()};
    EXPECT_EQ(raisedCode([&] { Hal::applyToCount(FuncCode::CONCAT, mismatched, 2); }), 416);
    errClear();
    Container* notRecord[] = {r.get(), real.get()};
    EXPECT_EQ(raisedCode([&] { Hal::applyToCount(FuncCode::CONCAT, notRecord, 2); }), 464);
}

// isZero and isNonZero are not opposites: each must hold for every field of every element. With
// {0, 2} and {3, 4} both are false. An empty text counts as zero.
TEST_F(RecMathTest, TruthAndValueComparisons) {
    struct Truth {
        std::function<Record*()> make;
        bool zero;
        bool nonZero;
    };
    const Truth truths[] = {
        {[] { return aw({0, 0}, {0, 0}); }, true, false},
        {[] { return aw({1, 2}, {3, 4}); }, false, true},
        {[] { return aw({0, 2}, {3, 4}); }, false, false},
        {[] { return rows({1, 2}, {"p", "q"}); }, false, true},
        {[] { return rows({1, 2}, {"p", ""}); }, false, false},
        {[] { return rows({0, 0}, {"", ""}); }, true, false},
    };
    for (const Truth& t : truths) {
        Owned<Record> r(t.make());
        EXPECT_EQ(r->isZero(), t.zero);
        EXPECT_EQ(r->isNonZero(), t.nonZero);
    }
    Owned<Record> r(aw({1, 2}, {3, 4}));
    Value zero(longScalar(0));
    Value two(longScalar(2));
    EXPECT_TRUE(RecMath::compareForFuncWithOther(ExprOp::LT, zero.get(), r.get()));
    EXPECT_FALSE(RecMath::compareForFuncWithOther(ExprOp::LT, two.get(), r.get()));
    EXPECT_TRUE(RecMath::compareForFuncWithOther(ExprOp::LE, zero.get(), r.get()));
    EXPECT_TRUE(RecMath::compareForFuncWithOther(ExprOp::NE, zero.get(), r.get()));
    // NE must hold for every field too, so it is not simply the negation of equality: 2 differs
    // from 1, 3 and 4 but equals one field, and the answer is false.
    EXPECT_FALSE(RecMath::compareForFuncWithOther(ExprOp::NE, two.get(), r.get()));
}

}  // namespace
}  // namespace qel
