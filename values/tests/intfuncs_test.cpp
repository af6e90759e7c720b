/*
 * Exercises the built-in functions of Int32 and Int16 values through applyArgsCount, which takes a
 * function code, an argument array and the number of arguments in use. Functions that work on the
 * elements overwrite the receiver and return it, whereas index searches, positions and the square
 * root hand back a separate value. Tables cover the ordinary results and the refusals for both
 * widths, with arguments given as Int32 even when the receiver is Int16. The recorded error is
 * cleared between refusals so that each is judged alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/functable.h"
#include "values/real.h"
#include "values/tests/intvalues.h"

namespace qel {
namespace {

using ::testing::HasSubstr;
using Ints = std::vector<std::int32_t>;

class IntFuncs : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

// Receiver and argument lists: a one-element list is a scalar.
Container* ofWidth(bool int16, const Ints& v) {
    if (v.size() == 1) return int16 ? intValue<Int>(v) : intValue<LongInt>(v);
    return int16 ? shortVector(v) : longVector(v);
}

TEST_F(IntFuncs, FunctionsOnTheElements) {
    // A one-element argument serves the whole receiver, and a longer one is matched element by
    // element: {5, 5, -1} asked for bits {0, 1, 31} gives {1, 0, 1}.
    struct Case {
        const char* what;
        // Chooses the receiver's width. Bit positions run to 31 for Int16 as well, as if the
        // element were sign-extended to 32 bits: bit 20 of -1 reads 1, and setting or clearing it
        // does not alter the stored 16 bits. Clearing bit 15 does, turning -1 into 32767.
        bool int16;
        Ints x;
        FuncCode code;
        Ints arg;  // empty: no argument
        Ints expected;
    };
    // Positive shift counts go left and negative ones go right, keeping the sign: -8 shifted by -1
    // is -4. In these rows a count equal to the element's width gives 0. For abs the widths
    // differ: Int16 -32768 comes back unchanged because 32768 does not fit, while the smallest
    // Int32 is refused, as the next test shows.
    const Case cases[] = {
        {"bit 0 of 5", false, {5}, FuncCode::BIT, {0}, {1}},
        {"bit 1 of 5", false, {5}, FuncCode::BIT, {1}, {0}},
        {"bits in step", false, {5, 5, -1}, FuncCode::BIT, {0, 1, 31}, {1, 0, 1}},
        {"Int16 bit 20 of -1 is the sign", true, {-1}, FuncCode::BIT, {20}, {1}},
        {"Int16 setBit 20 leaves it", true, {-1}, FuncCode::SETBIT, {20}, {-1}},
        {"Int16 clearBit 20 leaves it", true, {-1}, FuncCode::CLEARBIT, {20}, {-1}},
        {"Int16 clearBit 15", true, {-1}, FuncCode::CLEARBIT, {15}, {32767}},
        {"setBit 31", false, {0}, FuncCode::SETBIT, {31}, {-2147483647 - 1}},
        {"clearBit 2", false, {7}, FuncCode::CLEARBIT, {2}, {3}},
        {"bitAnd", false, {12, 5}, FuncCode::BITAND, {10}, {8, 0}},
        {"bitOr", true, {12, 5}, FuncCode::BITOR, {10, 2}, {14, 7}},
        {"bitXor", false, {12}, FuncCode::BITXOR, {10}, {6}},
        {"bitCmpl", true, {0, -32768}, FuncCode::BITCMPL, {}, {-1, 32767}},
        {"shift into the sign", false, {1}, FuncCode::BITSHIFT, {31}, {-2147483647 - 1}},
        {"arithmetic right shift", false, {-8}, FuncCode::BITSHIFT, {-1}, {-4}},
        {"shift by the width", false, {1, 1}, FuncCode::BITSHIFT, {32, -32}, {0, 0}},
        {"Int16 shift by the width", true, {1}, FuncCode::BITSHIFT, {16}, {0}},
        {"Int16 shift into the sign", true, {1}, FuncCode::BITSHIFT, {15}, {-32768}},
        {"Int16 right shift", true, {-32768}, FuncCode::BITSHIFT, {-15}, {-1}},
        {"abs", false, {-3, 4, -2147483647}, FuncCode::ABS, {}, {3, 4, 2147483647}},
        {"Int16 mag", true, {-32767}, FuncCode::MAG, {}, {32767}},
        {"Int16 abs wraps at the most negative", true, {-3, -32768}, FuncCode::ABS, {}, {3, -32768}},
        {"signof", true, {-9, 0, 9}, FuncCode::SIGNOF, {}, {-1, 0, 1}},
        {"round", false, {-7, 7}, FuncCode::ROUND, {}, {-7, 7}},
        {"intPart", true, {-7}, FuncCode::INTPART, {}, {-7}},
        {"fracPart", false, {-7, 7}, FuncCode::FRACPART, {}, {0, 0}},
        {"phase", true, {-7, 7}, FuncCode::PHASE, {}, {0, 0}},
        {"sq", false, {-7, 3}, FuncCode::SQ, {}, {49, 9}},
        {"clipUpper", false, {1, 5, 9}, FuncCode::CLIPUPPER, {2, 2, 10}, {1, 2, 9}},
        {"clipLower", false, {1, 5, 9}, FuncCode::CLIPLOWER, {4}, {4, 5, 9}},
    };
    for (const Case& c : cases) {
        Value x(ofWidth(c.int16, c.x));
        // A single element gets an empty size list and becomes a scalar; a longer list becomes a
        // vector of that length.
        Value arg(c.arg.empty() ? nullptr : intValue<LongInt>(c.arg, c.arg.size() > 1 ? Ints{static_cast<std::int32_t>(c.arg.size())} : Ints{}));
        // The array has one slot even without an argument; the count passed below tells the
        // function whether to look at it.
        Container* args[] = {arg.get()};
        Container* answer = nullptr;
        const Raised r = raised([&] { answer = x->applyArgsCount(c.code, args, arg ? 1 : 0); });
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.message;
        // The same pointer must come back, since the work is done in place. No second handle is
        // made for it, because x already holds that container.
        EXPECT_EQ(answer, x.get()) << c.what;
        EXPECT_EQ(intsOf(x.get()), c.expected) << c.what;
    }
}

TEST_F(IntFuncs, Refusals) {
    // Bad arguments, functions that integers do not support and functions missing for one width
    // each have their own code. The mask {1, 2} against three elements is a shape mismatch, 416,
    // because only a single element is spread over the receiver.
    struct Case {
        const char* what;
        bool int16;
        Ints x;
        FuncCode code;
        Ints arg;
        int error;
        // A fragment that may stand in the message or in the extra information lines.
        const char* text;
    };
    const Case cases[] = {
        {"bit position 32", false, {5}, FuncCode::BIT, {32}, 500, "Second argument must be in range [0..31]"},
        {"Int16 bit position -1", true, {5}, FuncCode::SETBIT, {-1}, 500, "Second argument must be in range [0..31]"},
        {"abs of the most negative Int32", false, {1, -2147483647 - 1}, FuncCode::ABS, {}, 500,
         "Cannot negate largest negative integer"},
        {"Int16 negation", true, {-32768}, FuncCode::NEGATE, {}, 514, "Cannot negate most negative integer"},
        {"conj", false, {1}, FuncCode::CONJ, {}, 440, "Int32"},
        {"ifft", true, {1}, FuncCode::IFFT, {}, 440, "Int16"},
        {"Int16 minIndex", true, {3, 1}, FuncCode::MININDEX, {}, 999,
         "Internal Error:  minIndex function not yet implemented in Int16"},
        {"Int16 clipUpper", true, {3, 1}, FuncCode::CLIPUPPER, {1}, 999,
         "Internal Error:  clipUpper function not yet implemented in Int16"},
        {"minIndex of a scalar", false, {3}, FuncCode::MININDEX, {}, 502, "Array 1D"},
        {"a short mask array", false, {1, 2, 3}, FuncCode::BITAND, {1, 2}, 416, ""},
    };
    for (const Case& c : cases) {
        Value x(ofWidth(c.int16, c.x));
        Value arg(c.arg.empty() ? nullptr : intValue<LongInt>(c.arg, c.arg.size() > 1 ? Ints{static_cast<std::int32_t>(c.arg.size())} : Ints{}));
        Container* args[] = {arg.get()};
        const Raised r = raised([&] { x->applyArgsCount(c.code, args, arg ? 1 : 0); });
        EXPECT_EQ(r.code, c.error) << c.what;
        // Message and information lines are joined first, so a row need not say which of them
        // holds its text.
        std::string all = r.message;
        for (const std::string& line : errorInfoLines()) all += "\n" + line;
        EXPECT_THAT(all, HasSubstr(c.text)) << c.what;
        errClear();
    }
    Value x(longVector({1}));
    // 1e20 is far beyond Int32 and cannot become a bit position; the caller sees this as a bad
    // argument, 502.
    Value text(realScalar(1e20));
    Container* args[] = {text.get()};
    EXPECT_EQ(raisedCode([&] { x->applyArgsCount(FuncCode::BIT, args, 1); }), 502);
}

TEST_F(IntFuncs, IndexSearchesAndPositions) {
    // The smallest element occurs twice, at positions 1 and 2, and the first one wins. Positions
    // count from zero, so the largest element, 4, is at 0.
    Value x(longVector({4, 2, 2}));
    Value index(x->applyArgsCount(FuncCode::MININDEX, nullptr, 0));
    EXPECT_TRUE(index->isLongInt());
    EXPECT_EQ(index->longValue(), 1);
    Value top(x->applyArgsCount(FuncCode::MAXINDEX, nullptr, 0));
    EXPECT_EQ(top->longValue(), 0);
    // The range is divided by the number of elements, not by the gaps between them: 3 / 3 gives a
    // step of 1, so the minimum at position 1 lies at 0 + 1 * 1 = 1. Dividing by the two gaps
    // would give 1.5.
    x->atDimPutRange(1, 0, 3);
    Value at(x->applyArgsCount(FuncCode::MINX, nullptr, 0));
    EXPECT_TRUE(at->isReal());
    EXPECT_EQ(at->realValue(), 1);
    // One element divides by one as well: both ends give the start.
    Value one(shortVector({7}));
    // The only element is at position 0, so the answer is 2 + 0 * 8 = 2 and the upper end plays no
    // part.
    one->atDimPutRange(1, 2, 10);
    Value maxX(one->applyArgsCount(FuncCode::MAXX, nullptr, 0));
    EXPECT_EQ(maxX->realValue(), 2);
}

TEST_F(IntFuncs, OtherFunctionsWorkOnTheRealValue) {
    Value four(intValue<LongInt>({4}));
    Value root(four->applyArgsCount(FuncCode::SQRT, nullptr, 0));
    // ASSERT ends the test here if the answer is not a Real, before realValue is read from it.
    ASSERT_TRUE(root->isReal());
    EXPECT_EQ(root->realValue(), 2);
    // The root went into a new Real, so the Int32 receiver still holds 4.
    EXPECT_EQ(four->longValue(), 4);
}

}  // namespace
}  // namespace qel
