/*
 * Checks how Hal applies operators and functions to containers: the class of the answer, whether
 * it is the left operand itself or a new value, and the error raised when operands do not fit. The
 * tests build small operands, send them through HalTest::run or straight to Hal, and read the
 * numbers back with reals and longs. Hal::executeWith leaves the operands to its caller, and its
 * answer may be one of them, so a test must compare pointers before it frees anything. The
 * compatibility mode and the error state outlive a call, which is why the fixture resets both
 * after a test.
 */
#include "values/hal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/tests/plainreal.h"
#include "values/tests/valuetesting.h"

namespace qel {

// Values that may not take part in an operation, and ones that count as a Record, a
// Waveform and a Coord of two fields.
class LibraryProbe : public PlainReal {
    QEL_CLASS(LibraryProbe, PlainReal)
public:
    // The evaltype is what sets this probe apart from PlainReal. Its data can still be built and
    // read as Real numbers, while Hal meets the evaluation type under test.
    std::int16_t evaltype() const override { return EVAL_LIBRARY; }
};
class ObjectProbe : public PlainReal {
    QEL_CLASS(ObjectProbe, PlainReal)
public:
    std::int16_t evaltype() const override { return EVAL_OBJECT; }
};
class RecordProbe : public PlainReal {
    QEL_CLASS(RecordProbe, PlainReal)
public:
    std::int16_t evaltype() const override { return EVAL_RECORD; }
};
class WaveformProbe : public PlainReal {
    QEL_CLASS(WaveformProbe, PlainReal)
public:
    std::int16_t evaltype() const override { return EVAL_WAVEFORM; }
};
class CoordProbe : public PlainReal {
    QEL_CLASS(CoordProbe, PlainReal)
public:
    std::int16_t evaltype() const override { return EVAL_COORD; }
    // Gives the field count that goes with EVAL_COORD. The Coord test also sets two elements, so
    // its data and its fields agree.
    std::int16_t numExplicitFields() const override { return 2; }
};
QEL_DEFINE_CLASS(LibraryProbe, nullptr);
QEL_DEFINE_CLASS(WaveformProbe, nullptr);
QEL_DEFINE_CLASS(CoordProbe, nullptr);
QEL_DEFINE_CLASS(RecordProbe, nullptr);
QEL_DEFINE_CLASS(ObjectProbe, nullptr);

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Supplies operand and cleanup helpers. Tests that expect an error hold their operands in Values
// and call Hal directly instead of using run.
class HalTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The division test switches to older modes, and a mode left behind would change what
        // Int32 division answers in the tests that follow. TearDown also runs after a failed
        // assertion, so the reset does not depend on the test reaching its end.
        setCompatMode(COMPAT_50);
        errClear();
    }
    // Runs the operator and frees the operands that are not the answer.
    static Value run(ExprOp op, Container* left, Container* right) {
        // Takes over both operands, which must be two different containers or null, because each
        // one that is not the answer is freed here. The answer goes into the returned Value, which
        // then owns it. If executeWith raises, the two frees are not reached.
        Container* result = Hal::executeWith(op, left, right);
        if (left && left != result) left->free();
        if (right && right != result) right->free();
        return Value(result);
    }
    static Container* shortScalar(std::int16_t v) {
        // Writes the number straight into the value's storage with no sizing first, so it relies
        // on a new Int being a scalar with room for one Int16.
        Container* s = Int::new_();
        *static_cast<std::int16_t*>(s->writableBits()) = v;
        return s;
    }
};

// The class of the answer depends on the mode: 7 / 2 is the Real 3.5 in the 50 mode and the Int32
// 3 in the two older ones.
TEST_F(HalTest, DivisionOfInt32sIsRealInThe50Mode) {
    Value q = run(ExprOp::DIVIDE, longScalar(7), longScalar(2));
    EXPECT_EQ(q->class_(), Real::classRecord());
    EXPECT_THAT(reals(q.get()), ElementsAre(3.5));
    for (std::int16_t mode : {COMPAT_3X, COMPAT_4X}) {
        // The mode is read when the operation runs, so it has to be set before run is called. The
        // fixture restores it afterwards.
        setCompatMode(mode);
        Value old = run(ExprOp::DIVIDE, longScalar(7), longScalar(2));
        EXPECT_EQ(old->class_(), LongInt::classRecord());
        EXPECT_THAT(longs(old.get()), ElementsAre(3));
    }
}

TEST_F(HalTest, AnInt16MeetingAnInt32BecomesInt32) {
    // Still in the 50 mode, yet 7 / 2 answers 3 and not 3.5: an Int16 promoted to Int32 does not
    // bring in the Real division that two Int32 operands get.
    Value q = run(ExprOp::DIVIDE, shortScalar(7), longScalar(2));
    EXPECT_EQ(q->class_(), LongInt::classRecord());
    EXPECT_THAT(longs(q.get()), ElementsAre(3));
    // With a Real on the right the Int32 is the one promoted, so 7 * 0.5 gives 3.5 and nothing is
    // truncated.
    Value m = run(ExprOp::MULTIPLY, longScalar(7), realScalar(0.5));
    EXPECT_EQ(m->class_(), Real::classRecord());
    EXPECT_THAT(reals(m.get()), ElementsAre(3.5));
}

TEST_F(HalTest, Int16sStayInt16) {
    Value sum = run(ExprOp::ADD, shortScalar(2), shortScalar(3));
    EXPECT_EQ(sum->class_(), Int::classRecord());
    // Read as an Int16 from the raw bits, since the answer keeps the two-byte width of its
    // operands.
    EXPECT_EQ(*static_cast<const std::int16_t*>(sum->rawBits()), 5);
}

TEST_F(HalTest, TwoNilOperandsAddToARealZero) {
    // With no operand to copy a class or shape from, the answer falls back to a Real scalar: 0 +
    // 0. run skips null operands when it frees.
    Value sum = run(ExprOp::ADD, nullptr, nullptr);
    EXPECT_EQ(sum->class_(), Real::classRecord());
    EXPECT_TRUE(sum->isScalar());
    EXPECT_THAT(reals(sum.get()), ElementsAre(0.0));
}

TEST_F(HalTest, ANilOperandIsAZeroedCopyOfTheOther) {
    Container* right = realArray({1, 2});
    // The missing left side acts as {0, 0}, so the answers are 0 - 1 and 0 - 2. The call bypasses
    // run to keep right alive, because comparing the answer with a freed pointer would prove
    // nothing.
    Value difference(Hal::executeWith(ExprOp::SUBTRACT, nullptr, right));
    EXPECT_NE(difference.get(), right);
    EXPECT_THAT(reals(difference.get()), ElementsAre(-1, -2));
    right->free();
}

TEST_F(HalTest, AScalarOnTheLeftIsExpandedToTheArray) {
    // The scalar grows in place to {10, 10, 10} before the subtraction, giving 9, 8 and 7. The
    // pointer check shows that the caller's own container has changed size and now holds the
    // answer.
    Container* left = realScalar(10);
    Value result = run(ExprOp::SUBTRACT, left, realArray({1, 2, 3}));
    EXPECT_EQ(result.get(), left);
    EXPECT_THAT(reals(result.get()), ElementsAre(9, 8, 7));
    Container* array = realArray({1, 2, 3});
    // The other way round the array is already large enough, so it takes the answer and the scalar
    // 1 is applied to each element.
    Value other = run(ExprOp::SUBTRACT, array, realScalar(1));
    EXPECT_EQ(other.get(), array);
    EXPECT_THAT(reals(other.get()), ElementsAre(0, 1, 2));
}

TEST_F(HalTest, RunningOutOfMemoryInAnOperationLeavesNothing) {
    const struct {
        const char* name;
        ExprOp op;
        // Factories and not finished values, because the body below may run many times and each
        // run needs operands that no earlier run has changed.
        std::function<Container*()> left, right;
    } cases[] = {
        {"scalar left expanded", ExprOp::SUBTRACT, [] { return realScalar(10); }, [] { return realArray({1, 2, 3}); }},
        {"Int16 promoted", ExprOp::ADD, [] { return shortScalar(2); }, [] { return longArray({1, 2}); }},
        {"relation", ExprOp::LT, [] { return realArray({1, 2}); }, [] { return realScalar(2); }},
        {"logical", ExprOp::AND, [] { return longArray({1, 0}); }, [] { return longArray({1, 1}); }},
        {"nil left", ExprOp::ADD, [] { return nullptr; }, [] { return realArray({1, 2}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result has to be above 0, so that a case in which no allocation was made to fail
        // does not count as a pass.
        EXPECT_GT(expectEachAllocationFailureRaises([&] {
                      // The operands are built inside the body and held by Values, so they are
                      // freed when an error cuts the run short.
                      Value left(c.left());
                      Value right(c.right());
                      Container* result = Hal::executeWith(c.op, left.get(), right.get());
                      // When the answer is one of the operands, its Value frees it; freeing it
                      // here as well would release it twice.
                      if (result != left.get() && result != right.get()) result->free();
                  }),
                  0);
    }
}

TEST_F(HalTest, AnAlternateOnTheLeftIsExpandedAsACopy) {
    Value owner(longScalar(4));
    // The Real form obtained from owner is marked as an alternate. The test puts it in no Value of
    // its own, and owner has to outlive its use.
    Container* alternate = owner->as(Real::classRecord());
    ASSERT_TRUE(alternate->isAlternate());
    Container* right = realArray({1, 2});
    Value result(Hal::executeWith(ExprOp::ADD, alternate, right));
    right->free();
    // Unlike an ordinary scalar on the left, the alternate must not be widened in place. The sums
    // 4 + 1 and 4 + 2 land in a separate value, and the alternate is still a scalar at the end.
    EXPECT_NE(result.get(), alternate);
    EXPECT_FALSE(result->isAlternate());
    EXPECT_THAT(reals(result.get()), ElementsAre(5, 6));
    EXPECT_TRUE(alternate->isScalar());
}

TEST_F(HalTest, RelationalOperatorsAnswerOneInt32Scalar) {
    const struct {
        ExprOp op;
        std::int32_t answer;
    } cases[] = {{ExprOp::EQ, 1}, {ExprOp::NE, 0}, {ExprOp::LT, 0}, {ExprOp::LE, 1},
                 {ExprOp::GT, 0}, {ExprOp::GE, 1}, {ExprOp::AEQ, 1}};
    for (const auto& c : cases) {
        // Two arrays of three elements give one number, not three: the relation is answered for
        // the arrays as a whole. For equal arrays LE and GE hold while LT and GT do not.
        Value r = run(c.op, realArray({1, 2, 3}), realArray({1, 2, 3}));
        EXPECT_EQ(r->class_(), LongInt::classRecord()) << exprOpText(c.op);
        EXPECT_TRUE(r->isScalar());
        EXPECT_THAT(longs(r.get()), ElementsAre(c.answer)) << exprOpText(c.op);
    }
    // The scalar is set against every element: 0 is below both 1 and 2, so the single answer is 1.
    Value less = run(ExprOp::LT, realScalar(0), realArray({1, 2}));
    EXPECT_THAT(longs(less.get()), ElementsAre(1));
}

TEST_F(HalTest, LogicalOperatorsAnswerANewInt32OfTheLeftShape) {
    Container* left = realArray({0, 2});
    // LNOT takes one operand, so the right side is null. Any nonzero number counts as true, which
    // turns {0, 2} into {1, 0}. The answer is Int32 while left is Real, so it cannot be stored in
    // left.
    Value n(Hal::executeWith(ExprOp::LNOT, left, nullptr));
    EXPECT_NE(n.get(), left);
    EXPECT_EQ(n->class_(), LongInt::classRecord());
    EXPECT_THAT(longs(n.get()), ElementsAre(1, 0));
    left->free();
    // The scalar 1 is paired with each element, so the result follows the truth of the left array:
    // 0, 1, 1.
    Value a = run(ExprOp::AND, realArray({0, 2, 3}), realScalar(1));
    EXPECT_THAT(longs(a.get()), ElementsAre(0, 1, 1));
}

TEST_F(HalTest, ObjectAndLibraryOperandsAreRefused) {
    Value library(LibraryProbe::new_());
    Value object(ObjectProbe::new_());
    Value one(realScalar(1));
    // The operands sit in Values because the call raises and returns no answer. The message ends
    // with the text of the operator, so both the type and the operation are checked.
    Raised r = raised([&] { Hal::executeWith(ExprOp::ADD, one.get(), library.get()); });
    EXPECT_EQ(r.code, 440);
    EXPECT_THAT(r.message, HasSubstr("Library for operation+"));
    r = raised([&] { Hal::executeWith(ExprOp::LT, object.get(), one.get()); });
    EXPECT_EQ(r.code, 440);
    EXPECT_THAT(r.message, HasSubstr("Object for operation<"));
    // With both kinds present the Library is reported, although the Object stands on the left: the
    // Library check takes precedence over operand order.
    EXPECT_THAT(raised([&] { Hal::executeWith(ExprOp::ADD, object.get(), library.get()); }).message,
                HasSubstr("Library for operation"));
}

TEST_F(HalTest, CodesNotHandledHere) {
    // These numbers reach executeWith as an ExprOp but have no operation behind them there. Two
    // plain Real scalars are used so that the operands themselves give no cause for an error.
    for (int op : {90, 91, 107, 108, 109}) {
        Value a(realScalar(1)), b(realScalar(2));
        Raised r = raised([&] { Hal::executeWith(static_cast<ExprOp>(op), a.get(), b.get()); });
        EXPECT_EQ(r.code, 999);
        EXPECT_THAT(r.message, HasSubstr("Unsupprted function " + std::to_string(op)));
    }
}

TEST_F(HalTest, TheResultTakesAMappingOfAnOperand) {
    Container* right = realArray({1, 2});
    // Only the right operand has a range, 0 to 4 on dimension 1. The answer is the left container,
    // so the range must be carried across to it.
    right->atDimPutRange(1, 0, 4);
    Container* left = realArray({1, 1});
    Value sum(Hal::executeWith(ExprOp::ADD, left, right));
    // Freed before the checks, so the mapping read below has to belong to the answer and cannot
    // lean on the operand.
    right->free();
    EXPECT_EQ(sum.get(), left);
    EXPECT_TRUE(sum->isMapped());
    EXPECT_EQ(sum->upperLimitAtDim(1), 4.0);
}

// The converted left operand cannot take the answer: a new value does, shaped, mapped
// and named as the operand, which stays as it was.
TEST_F(HalTest, AConvertedLeftOperandAnswersInANewValue) {
    // The remaining entries are zero, as the language fills out a partly initialised array.
    const std::int32_t sizes[QDC_MAX_DIMS] = {2, 2};
    for (ExprOp op : {ExprOp::ADD, ExprOp::MULTIPLY, ExprOp::DIVIDE, ExprOp::EXPON}) {
        Value ints(longArray({1, 2, 3, 4}));
        ints->numDims(2);
        ints->dimSizes(sizes);
        ints->name("n");
        ints->atDimPutRange(2, 0, 10);
        Value twos(realArray({2, 2, 2, 2}));
        twos->numDims(2);
        twos->dimSizes(sizes);
        // The second pass repeats the operation on the same operands. Had the first one written
        // its answer into a Real form kept by ints, the numbers would now be wrong.
        for (int twice = 0; twice < 2; ++twice) {
            Value answer(Hal::executeWith(op, ints.get(), twos.get()));
            // Stops the test here, because with equal pointers both Values would free the same
            // container.
            ASSERT_NE(answer.get(), ints.get());
            EXPECT_EQ(answer->class_(), Real::classRecord());
            // One row per operator for 1, 2, 3, 4 against 2: sums, products, quotients and
            // squares, for example 3 / 2 = 1.5 and 3 squared = 9.
            const double want[][4] = {{3, 4, 5, 6}, {2, 4, 6, 8}, {0.5, 1, 1.5, 2}, {1, 4, 9, 16}};
            const int row = op == ExprOp::ADD ? 0 : op == ExprOp::MULTIPLY ? 1 : op == ExprOp::DIVIDE ? 2 : 3;
            EXPECT_THAT(reals(answer.get()), ElementsAre(want[row][0], want[row][1], want[row][2], want[row][3]))
                << exprOpText(op);
            EXPECT_EQ(answer->dimSizeAt(2), 2);
            EXPECT_STREQ(answer->name(), "n");
            EXPECT_EQ(answer->upperLimitAtDim(2), 10.0);
            EXPECT_THAT(longs(ints.get()), ElementsAre(1, 2, 3, 4));
        }
    }
}

TEST_F(HalTest, ApplyWithoutArgumentsGivesTheFunctionARealReceiver) {
    // With no arguments the function still needs something to act on. The total size of 1 shows
    // that the stand-by receiver is a scalar.
    Value size(Hal::applyToCount(FuncCode::TOTSIZE, nullptr, 0));
    EXPECT_THAT(longs(size.get()), ElementsAre(1));
    Value seed(Hal::applyTo(FuncCode::RANDOMSEED, nullptr));
    EXPECT_EQ(seed->class_(), Real::classRecord());
    Value v(realArray({1, 2, 3}));
    Value n(Hal::applyTo(FuncCode::TOTSIZE, v.get()));
    EXPECT_THAT(longs(n.get()), ElementsAre(3));
}

TEST_F(HalTest, ApplyPassesTheFurtherArguments) {
    Value v(realArray({1, 2, 3}));
    Value by(longScalar(1));
    Container* args[] = {v.get(), by.get()};
    // ROTATE works on its first argument and returns that same container, so the result is
    // compared and not put in a second Value. Rotating by 1 brings the last element to the front:
    // 3, 1, 2.
    EXPECT_EQ(Hal::applyToCount(FuncCode::ROTATE, args, 2), v.get());
    EXPECT_THAT(reals(v.get()), ElementsAre(3, 1, 2));
    // A null first argument followed by others raises 411; it does not get the Real receiver that
    // a call without arguments gets.
    Container* nilFirst[] = {nullptr, by.get()};
    EXPECT_EQ(raisedCode([&] { Hal::applyToCount(FuncCode::ROTATE, nilFirst, 2); }), 411);
}

TEST_F(HalTest, MakeConformalExpandsScalarsToTheFirstArray) {
    Value s(realScalar(5));
    Value a(realArray({1, 2}));
    Value b(realArray({3, 4}));
    Container* values[] = {s.get(), a.get(), b.get()};
    // The first array sets the length, wherever it stands in the list. Here it comes second, and
    // the scalar before it is widened in place to {5, 5}.
    Hal::makeConformalCount(values, 3);
    EXPECT_THAT(reals(s.get()), ElementsAre(5, 5));
    Value c(realArray({1, 2, 3}));
    // Neither value is a scalar that could be expanded, so lengths of 2 and 3 raise 416.
    Container* mismatch[] = {a.get(), c.get()};
    EXPECT_EQ(raisedCode([&] { Hal::makeConformalCount(mismatch, 2); }), 416);
}

TEST_F(HalTest, FunctionArgumentsArePromotedToTheLeader) {
    Value i(longScalar(2));
    Value r(realScalar(0.5));
    Container* values[] = {i.get(), r.get()};
    Container* promoted[2] = {};
    // The Real leads and passes through as the same pointer, while the Int32 2 is represented by a
    // Real holding 2.0. The results go to a separate array, so values keeps the original pointers.
    Hal::autoPromoteCountForResult(values, 2, FuncCode::MIN, promoted);
    EXPECT_EQ(promoted[1], r.get());
    ASSERT_NE(promoted[0], nullptr);
    EXPECT_EQ(promoted[0]->class_(), Real::classRecord());
    EXPECT_THAT(reals(promoted[0]), ElementsAre(2.0));
}

TEST_F(HalTest, AScalarMeetingAWaveformBecomesACopyOfIt) {
    Container* wave = WaveformProbe::new_();
    wave->numDims(1);
    wave->curNumElements(3);
    wave->atDimPutRange(1, 0, 3);
    // The scalar 2 takes on the three elements of the waveform, whose own data adds 0 to each. The
    // class and the mapping of the answer come from the waveform, even though it is the right
    // operand.
    Value sum = run(ExprOp::ADD, realScalar(2), wave);
    EXPECT_EQ(sum->class_(), WaveformProbe::classRecord());
    EXPECT_THAT(reals(sum.get()), ElementsAre(2, 2, 2));
    EXPECT_TRUE(sum->isMapped());
}

TEST_F(HalTest, AnArrayMeetingAWaveformMustHaveItsShape) {
    Value wave(WaveformProbe::new_());
    wave->numDims(1);
    wave->curNumElements(3);
    Value shorter(realArray({1, 2}));
    // An array is not stretched as a scalar would be: two elements against three raise 416.
    EXPECT_EQ(raisedCode([&] { Hal::executeWith(ExprOp::ADD, shorter.get(), wave.get()); }), 416);
    Container* same = realArray({1, 2, 3});
    // release hands the waveform over to run, which frees it if it is not the answer. Otherwise
    // run and the Value would both free it.
    Value sum = run(ExprOp::SUBTRACT, same, wave.release());
    EXPECT_EQ(sum->class_(), WaveformProbe::classRecord());
    EXPECT_THAT(reals(sum.get()), ElementsAre(1, 2, 3));
}

TEST_F(HalTest, AnArrayMeetingACoordMustHaveItsFields) {
    Value coord(CoordProbe::new_());
    coord->numDims(1);
    coord->curNumElements(2);
    Value array(realArray({1, 2}));
    // Both sides hold two elements, so this 435 is not about the amount of data; a plain array
    // does not pass for a Coord.
    EXPECT_EQ(raisedCode([&] { Hal::executeWith(ExprOp::ADD, array.get(), coord.get()); }), 435);
    Value one(realScalar(1));
    // Copies of the pointers, because autoPromoteFor may redirect them. Afterwards left names the
    // promoted value, which gets its own Value below, while one still owns the original scalar.
    Container* left = one.get();
    Container* right = coord.get();
    Hal::autoPromoteFor(&left, &right, ExprOp::ADD);
    Value promoted(left);
    EXPECT_EQ(promoted->class_(), CoordProbe::classRecord());
    EXPECT_THAT(reals(promoted.get()), ElementsAre(1, 1));
}

TEST_F(HalTest, RecordsTakeOnlySomeFunctions) {
    Value record(RecordProbe::new_());
    Value one(realScalar(1));
    Container* values[] = {one.get(), record.get()};
    Container* promoted[2] = {};
    // One Record among the arguments is enough to refuse SUM, even with a Real in front of it.
    Raised r = raised([&] { Hal::autoPromoteCountForResult(values, 2, FuncCode::SUM, promoted); });
    EXPECT_EQ(r.code, 313);
    EXPECT_THAT(r.message, HasSubstr("Function is not supported yet for type Records"));
    // CONCAT accepts the mixture and converts nothing: both arguments come back as the same
    // pointers.
    Hal::autoPromoteCountForResult(values, 2, FuncCode::CONCAT, promoted);
    EXPECT_EQ(promoted[0], one.get());
    EXPECT_EQ(promoted[1], record.get());
}

// Two scalars take a shorter path than one-element arrays; both give the same answers
// and the same errors, and the left scalar is the answer.
TEST_F(HalTest, ScalarPairsAnswerAsOneElementArraysDo) {
    // Close to the largest finite double, so big + big, -big - big and big * 2 all leave the
    // range.
    constexpr double big = 1.7e308, inf = HUGE_VAL;
    const double nan = std::nan("");
    // Besides ordinary numbers, the pairs cover negative zero, infinity, NaN and a product too
    // small for a double. This local name hides the reals helper, so outcome reads the raw bits
    // itself.
    const struct {
        ExprOp op;
        double x, v;
    } reals[] = {
        {ExprOp::ADD, 1.5, 2.25}, {ExprOp::SUBTRACT, 1.5, 2.25}, {ExprOp::MULTIPLY, -3, 0.5},
        {ExprOp::ADD, -0.0, 0},   {ExprOp::SUBTRACT, -0.0, 0},   {ExprOp::MULTIPLY, -0.0, 1},
        {ExprOp::ADD, big, big},  {ExprOp::SUBTRACT, -big, big}, {ExprOp::MULTIPLY, big, 2},
        {ExprOp::ADD, inf, 1},    {ExprOp::MULTIPLY, inf, 0},    {ExprOp::ADD, nan, 1},
        {ExprOp::MULTIPLY, 1e-300, 1e-300},
    };
    // What the operation answers (always computed into the left operand), or its error.
    auto outcome = [](ExprOp op, Container* l, Container* r) {
        Value left(l), right(r);
        char shown[40] = "";
        Raised e = raised([&] {
            EXPECT_EQ(Hal::executeWith(op, left.get(), right.get()), left.get());
            // %a writes the exact binary value, and as text -0.0 differs from 0.0 and one NaN can
            // match another, which == on doubles would not give.
            if (left->isLongInt())
                std::snprintf(shown, sizeof shown, "%d", *static_cast<const std::int32_t*>(left->rawBits()));
            else
                std::snprintf(shown, sizeof shown, "%a", *static_cast<const double*>(left->rawBits()));
        });
        return e.code ? "error " + std::to_string(e.code) + " " + e.message : std::string(shown);
    };
    // The same left number is tried as a scalar and as an array of one element; the right side
    // stays a scalar both times.
    for (const auto& c : reals)
        EXPECT_EQ(outcome(c.op, realScalar(c.x), realScalar(c.v)), outcome(c.op, realArray({c.x}), realScalar(c.v)))
            << exprOpText(c.op) << " " << c.x << " " << c.v;
    // Includes sums and products just outside Int32, such as 65536 * 65536 = 4294967296 and -1 *
    // INT32_MIN = 2147483648, one above the maximum.
    const struct {
        ExprOp op;
        std::int32_t x, v;
    } longs[] = {
        {ExprOp::ADD, 5, -7},          {ExprOp::SUBTRACT, 5, -7},           {ExprOp::MULTIPLY, -6, 7},
        {ExprOp::ADD, INT32_MAX, 1},   {ExprOp::SUBTRACT, INT32_MIN, 1},    {ExprOp::MULTIPLY, 65536, 65536},
        {ExprOp::MULTIPLY, -1, INT32_MIN}, {ExprOp::MULTIPLY, 12, 0},
    };
    for (const auto& c : longs)
        EXPECT_EQ(outcome(c.op, longScalar(c.x), longScalar(c.v)), outcome(c.op, longArray({c.x}), longScalar(c.v)))
            << exprOpText(c.op) << " " << c.x << " " << c.v;
}

// Int32 arrays meeting Real arrays skip the Real form of the Int32 operand; the answer
// is a new Real equal to what the Real form gives, and so are the errors.
TEST_F(HalTest, Int32ArrayWithRealArrayAnswersAsItsRealFormDoes) {
    constexpr std::int32_t n = 150;
    std::vector<std::int32_t> whole(n);
    std::vector<double> widened(n), operand(n);
    for (std::int32_t i = 0; i < n; ++i) {
        // Signs alternate and sizes vary widely. The largest sum comes at i = 0, where it is
        // exactly INT32_MAX, so the expression itself does not overflow.
        whole[i] = (i % 2 ? -1 : 1) * (i * 7919 + INT32_MAX / (i + 1));
        // A double holds every Int32 exactly, so a difference between the two runs cannot come
        // from the widening.
        widened[i] = whole[i];
        operand[i] = 0.25 + i % 9;
    }
    const struct {
        ExprOp op;
        std::int32_t hugeAt;  // where the operand makes the product overflow, or -1
    } cases[] = {{ExprOp::ADD, -1},        {ExprOp::SUBTRACT, -1},    {ExprOp::MULTIPLY, -1}, {ExprOp::MULTIPLY, 0},
                 {ExprOp::MULTIPLY, 64},   {ExprOp::MULTIPLY, 70},    {ExprOp::MULTIPLY, n - 1}};
    auto outcome = [](ExprOp op, Container* l, Container* r) {
        Value left(l), right(r);
        std::string shown;
        Raised e = raised([&] {
            Value answer(Hal::executeWith(op, left.get(), right.get()));
            EXPECT_EQ(answer->class_(), Real::classRecord());
            for (double v : reals(answer.get())) shown += std::to_string(v) + " ";
            // The all-Real run may answer in its left operand. Giving up this Value's hold leaves
            // left as the single owner.
            if (answer.get() == left.get()) answer.release();
        });
        return e.code ? "error " + std::to_string(e.code) + " " + e.message : shown;
    };
    for (const auto& c : cases) {
        std::vector<double> right = operand;
        // Every whole number used here has a magnitude above 1, so multiplying by 1.7e308
        // overflows at the chosen element.
        if (c.hugeAt >= 0) right[c.hugeAt] = 1.7e308;
        Container* ints = wrap(qdcCreateLong1DArray(n, whole.data()));
        const std::string fused = outcome(c.op, ints, wrap(qdcCreateDouble1DArray(n, right.data())));
        EXPECT_EQ(fused, outcome(c.op, wrap(qdcCreateDouble1DArray(n, widened.data())),
                                 wrap(qdcCreateDouble1DArray(n, right.data()))))
            << exprOpText(c.op) << " " << c.hugeAt;
        // rfind from position 0 tests for a prefix. It ties error 911 to exactly the cases with a
        // huge operand, so two runs failing alike elsewhere would not pass.
        EXPECT_EQ(fused.rfind("error 911", 0) == 0, c.hugeAt >= 0) << fused;
    }
    Value shorter(realArray({1, 2}));
    Value ints(longArray({1, 2, 3}));
    // The length check still applies to mixed operands, and the Int32 array is unchanged after the
    // error.
    EXPECT_EQ(raisedCode([&] { Hal::executeWith(ExprOp::ADD, ints.get(), shorter.get()); }), 416);
    EXPECT_THAT(longs(ints.get()), ElementsAre(1, 2, 3));
}

}  // namespace
}  // namespace qel
