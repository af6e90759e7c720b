/*
 * Drives single devices by hand, without loading a program: a test makes a device with its pins,
 * hands containers to the inputs, runs it, and compares the output signals as text. The builder
 * helpers make a scalar from a list of one value and an array from a longer one, so the expected
 * texts depend on the length of the list. A container passed to newOwnedSignal belongs to the
 * input from then on, and it stays there between runs, which some tests use to run again on the
 * same value. Steps expected to fail go through a guard that turns the error code into text and
 * clears the error state. Accumulators, shift registers and collectors get their preRun before the
 * first value.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kinds/accumulator.h"
#include "kinds/allocary.h"
#include "kinds/collector.h"
#include "kinds/comparator.h"
#include "kinds/counter.h"
#include "kinds/rtclock.h"
#include "kinds/shiftreg.h"
#include "kinds/tests/handmade.h"
#include "kinds/tests/kindrun.h"
#include "kinds/vecconcat.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/eventservice.h"
#include "runtime/owned.h"
#include "values/coord.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {

// Declared outside the unnamed namespace, so it has external linkage. Its text is the type, the
// sizes if the value is an array, then the elements: "Real: 6.5" for a scalar, "Int32 2: 4 6" for
// a row, "Real 1x2: 7 8" for a table. The tests compare these strings exactly, so a change of
// format breaks them.
std::string valueText(Container* value);

namespace {

// Declared ahead because the fixture's reals() calls it, while its definition stands at the end of
// the namespace.
Container* DataValuesReals(std::initializer_list<double> values);

// One object of a kind with the pins its menu entry gives it, handed values by hand as
// the compiled engines hand them.
class DataValues : public HandMade {
protected:
    // One value gives a scalar and more give a one-dimensional array, so this helper cannot make
    // an array of one element. The caller owns the new container and normally passes it on with
    // newOwnedSignal.
    static Container* ints(std::initializer_list<std::int32_t> values) {
        auto* value = static_cast<LongInt*>(LongInt::new_());
        if (values.size() == 1) return value->longValue(*values.begin());
        value->numDims(1);
        value->curNumElements(static_cast<std::int32_t>(values.size()));
        std::int32_t k = 0;
        for (std::int32_t v : values) value->scalarValueAtOffset(&v, k++);
        return value;
    }
    // With rows left at 0 the number of values decides between a scalar and a row; any other count
    // of rows gives a two-dimensional array.
    static Container* reals(std::initializer_list<double> values, std::int32_t rows = 0) {
        return rows == 0 ? DataValuesReals(values) : shaped(values, rows);
    }
    // A two-dimensional array of that many rows.
    static Container* shaped(std::initializer_list<double> values, std::int32_t rows) {
        auto* value = static_cast<Real*>(Real::new_());
        // The number of values must be a multiple of rows, since the division drops the remainder:
        // 4 values in 2 rows give 2x2, but 5 would also give 2x2 and the loop below would write a
        // fifth element past the end.
        const auto n = static_cast<std::int32_t>(values.size());
        value->numDims(2);
        const std::int32_t sizes[2] = {rows, n / rows};
        value->dimSizes(sizes);
        std::int32_t k = 0;
        for (double v : values) value->scalarValueAtOffset(&v, k++);
        return value;
    }

    // "-> error N" when the step raised, else "".
    template <class Step>
    static std::string raised(Step step) {
        // Zero stands for "nothing raised", so only a nonzero code shows up as an error. The error
        // state is cleared after the step in either case, so that a failure expected here does not
        // carry over into the next step.
        int failed = 0;
        escGuard(step, [&](int code) { failed = code; });
        errClear();
        return failed ? "-> error " + std::to_string(failed) : "";
    }
};

TEST_F(DataValues, AccumulatorSumsInTheTypeItsSumHasComeTo) {
    auto* sum = made<Accumulator>({{"Data", "InData"}}, {{"Data", "accumData"}});
    sum->preRun();
    std::vector<std::string> outputs;
    for (Container* in : {ints({1}), ints({2}), ints({3}), reals({0.5})}) {
        sum->inputAt(1)->newOwnedSignal(in);
        sum->execute();
        outputs.push_back(valueText(sum->outputAt(1)->signal()));
    }
    EXPECT_EQ(outputs, (std::vector<std::string>{"Int32: 1", "Int32: 3", "Int32: 6", "Real: 6.5"}));
    EXPECT_EQ(valueText(sum->accumComponent()), "Real: 6.5");
}

// Two rows of two add up by element to 4 and 6. The row of three does not fit that shape and
// raises 416, and both the stored sum and the output must still read 4 6 afterwards.
TEST_F(DataValues, AccumulatorKeepsItsSumWhenAValueCannotBeAdded) {
    auto* sum = made<Accumulator>({{"Data", "InData"}}, {{"Data", "accumData"}});
    sum->preRun();
    for (Container* in : {ints({1, 2}), ints({3, 4})}) {
        sum->inputAt(1)->newOwnedSignal(in);
        sum->execute();
    }
    sum->inputAt(1)->newOwnedSignal(ints({1, 2, 3}));
    EXPECT_EQ(raised([&] { sum->execute(); }), "-> error 416");
    EXPECT_EQ(valueText(sum->accumComponent()), "Int32 2: 4 6");
    EXPECT_EQ(valueText(sum->outputAt(1)->signal()), "Int32 2: 4 6");
    // Cleared, it starts again from the next value.
    sum->clear();
    // No new value is handed over: the refused row of three is still on the input, and with the
    // sum cleared it becomes the first value, so its size no longer conflicts with anything.
    sum->execute();
    EXPECT_EQ(valueText(sum->outputAt(1)->signal()), "Int32 3: 1 2 3");
}

// Every case leaves the second name of one pin null, and the preRun must raise 999 before any
// value is handled.
TEST_F(DataValues, MissingPinsFailThePreRun) {
    struct Case {
        const char* kind;
        std::function<NPortDevice*()> make;
    };
    // The cases hold functions rather than devices, so each device is made inside the guarded
    // step, just before its preRun.
    const Case cases[] = {
        {"Counter", [&] { return made<Counter>({{"Data", nullptr}}, {}); }},
        {"Accumulator", [&] { return made<Accumulator>({{"Data", nullptr}}, {{"Data", "accumData"}}); }},
        {"Accumulator", [&] { return made<Accumulator>({{"Data", "InData"}}, {{"Data", nullptr}}); }},
        {"Collector", [&] { return made<Collector>({{"Data", nullptr}}, {{"Array", "Array"}}); }},
    };
    for (const Case& c : cases) EXPECT_EQ(raised([&] { c.make()->preRun(); }), "-> error 999") << c.kind;
}

TEST_F(DataValues, ShiftRegisterKeepsCopiesOfItsInputs) {
    auto* shift = made<ShiftReg>({{"Data", nullptr}}, {{"Current", nullptr}, {"1 Prev", nullptr}});
    shift->preRun();
    // The pointer is kept after the input has taken the container over, so that the test can
    // change the value in place between the two runs.
    auto* in = static_cast<Real*>(reals({1}));
    shift->inputAt(1)->newOwnedSignal(in);
    shift->execute();
    // The same container now reads 2. Had the register stored the pointer instead of a copy, "1
    // Prev" would read 2 as well instead of 1.
    in->realValue(2);
    shift->execute();
    EXPECT_EQ(valueText(shift->outputAt(1)->signal()), "Real: 2");
    EXPECT_EQ(valueText(shift->outputAt(2)->signal()), "Real: 1");
    shift->clear();
    EXPECT_EQ(shift->outputAt(1)->signal(), nullptr);
    EXPECT_EQ(shift->outputAt(2)->signal(), nullptr);
}

// The place deleted is in effect the last: "1 Prev" keeps the value of one run before.
TEST_F(DataValues, ShiftRegisterDeletingAnInnerPlaceKeepsEachPlacesValue) {
    auto* shift = made<ShiftReg>({{"Data", nullptr}}, {{"Current", nullptr}, {"1 Prev", nullptr}, {"2 Prev", nullptr}});
    shift->preRun();
    for (double v : {1.0, 2.0, 3.0}) {
        shift->inputAt(1)->newOwnedSignal(reals({v}));
        shift->execute();
    }
    // After 1, 2 and 3 the places hold 3, 2 and 1. Deleting output 2 names the middle place, yet
    // "Current" must keep 3 and "1 Prev" must keep 2; the value that goes is the 1 of "2 Prev".
    shift->deleteOutput(2);
    ASSERT_EQ(shift->numDataOutputs(), 2);
    std::vector<std::string> places;
    for (std::int16_t k = 1; k <= 2; ++k)
        places.push_back(std::string(shift->outputAt(k)->Terminal::name()) + " " +
                         valueText(shift->outputAt(k)->signal()));
    EXPECT_EQ(places, (std::vector<std::string>{"Current Real: 3", "1 Prev Real: 2"}));
    // The place that is left after the deletion must still count as optional.
    EXPECT_TRUE(shift->outputAt(2)->isOptional());
}

class Collecting : public DataValues {
protected:
    // With oneD true the values are strung together into one row; with false each value becomes
    // one slice of an array with one more dimension. The shape is set before the preRun.
    Collector* collector(bool oneD) {
        auto* c = made<Collector>({{"Data", "Data"}}, {{"Array", "Array"}});
        c->oneDArrayOut(oneD);
        c->preRun();
        return c;
    }
    // Hands each value on, then fires XEQ; answers the output or the error.
    static std::string collected(Collector* c, std::initializer_list<Container*> values) {
        // Data pins and XEQ are fired separately: executeDataPins gathers one value, and only
        // executeXeqPin puts the collection out. The first failure ends the function, so XEQ is
        // not fired and the error text is the answer.
        for (Container* in : values) {
            c->inputAt(1)->newOwnedSignal(in);
            const std::string failed = raised([&] { c->executeDataPins(); });
            if (!failed.empty()) return failed;
        }
        c->executeXeqPin();
        return valueText(c->outputAt(1)->signal());
    }
};

TEST_F(Collecting, OneDimensionFlattensEveryValue) {
    // A scalar, a row of two and a 2x2 table give 1 + 2 + 4 = 7 elements. The result stays Int32,
    // the type of the first values, although the last value is Real.
    EXPECT_EQ(collected(collector(true), {ints({5}), ints({6, 7}), reals({8, 9, 10, 11}, 2)}),
              "Int32 7: 5 6 7 8 9 10 11");
    // The text "abc" cannot join a collection begun with an Int32, so its data pin raises 464 and
    // nothing is put out.
    EXPECT_EQ(collected(collector(true), {ints({5}), static_cast<CString*>(CString::new_())->strValue("abc")}),
              "-> error 464");
}

// The texts of a value, joined by "|".
std::string joinedTexts(Container* value) {
    // A null value gives an empty string. The separator goes before each element but the first,
    // and the elements are read by offset, so a table is listed in storage order and its shape
    // does not show.
    std::string joined;
    for (std::int32_t k = 0; value && k < value->curNumElements(); ++k) {
        joined += k ? "|" : "";
        joined += value->convertToStr(value->scalarValueAtOffset(k));
    }
    return joined;
}

// As with the number builders, a single text gives a scalar and more give a row. strAt takes the
// address of the index, so k is stepped only after the call.
Container* texts(std::initializer_list<const char*> values) {
    auto* value = static_cast<CString*>(CString::new_());
    if (values.size() == 1) return value->strValue(*values.begin());
    value->numDims(1);
    value->curNumElements(static_cast<std::int32_t>(values.size()));
    std::int32_t k = 0;
    for (const char* v : values) value->strAt(v, &k), ++k;
    return value;
}

// Clearing drops what was gathered and zeroes the array last put out.
TEST_F(Collecting, ClearDropsTheCollectionAndZeroesTheLastOutput) {
    Collector* c = collector(true);
    EXPECT_EQ(collected(c, {ints({4}), ints({5})}), "Int32 2: 4 5");
    // The 6 is gathered but not put out before the clear. The output must then show 0 0, keeping
    // its two places, and the next collection must hold 7 alone, which proves that the 6 is gone.
    c->inputAt(1)->newOwnedSignal(ints({6}));
    c->executeDataPins();
    c->clear();
    EXPECT_EQ(valueText(c->outputAt(1)->signal()), "Int32 2: 0 0");
    EXPECT_EQ(collected(c, {ints({7})}), "Int32 1: 7");
}

TEST_F(Collecting, TextsAreCollectedInEitherShape) {
    struct Case {
        bool oneD;
        std::vector<Container*> values;
        const char* collected;
    };
    // The containers are made once with the table, and each is handed to exactly one collector,
    // which then owns it. Only the order of the elements is checked here, not the dimensions of
    // the result.
    const Case cases[] = {
        {true, {texts({"a"}), texts({"b", "c"})}, "a|b|c"},
        {false, {texts({"a", "b"}), texts({"c", "d"})}, "a|b|c|d"},
        {false, {texts({"a"}), texts({"b"})}, "a|b"},
    };
    for (const Case& c : cases) {
        // The local variable hides the member function of the same name, even in its own
        // initializer, so the call needs "this->".
        Collector* collector = this->collector(c.oneD);
        for (Container* in : c.values) {
            collector->inputAt(1)->newOwnedSignal(in);
            collector->executeDataPins();
        }
        collector->executeXeqPin();
        EXPECT_EQ(joinedTexts(collector->outputAt(1)->signal()), c.collected);
    }
}

TEST_F(Collecting, EnumsAreCollectedAsTheirTexts) {
    // Builds a scalar with the entries "Low" and "High" and selects one by its text. The values
    // are handed over as High, then Low, the reverse of the order of the entries.
    const auto choice = [](const char* text) {
        return static_cast<Enum*>(Enum::new_())->addEnumStr("Low")->addEnumStr("High")->strValue(text);
    };
    for (bool oneD : {true, false}) {
        Collector* c = collector(oneD);
        for (Container* in : {choice("High"), choice("Low")}) {
            c->inputAt(1)->newOwnedSignal(in);
            c->executeDataPins();
        }
        c->executeXeqPin();
        Container* out = c->outputAt(1)->signal();
        // The collection must be a text array rather than an Enum array, whichever shape was
        // chosen. The loop stops here if it is not, since the reads below depend on the type and
        // the count.
        ASSERT_TRUE(out->isCString()) << oneD;
        ASSERT_EQ(out->curNumElements(), 2) << oneD;
        const std::int32_t first = 0, second = 1;
        EXPECT_STREQ(out->strAt(&first), "High") << oneD;
        EXPECT_STREQ(out->strAt(&second), "Low") << oneD;
    }
}

TEST_F(Collecting, MoreDimensionsMakeEachValueOneSlice) {
    // Past the first ten slices and the twenty after them, then cut to what came.
    Collector* c = collector(false);
    std::string expected = "Real 25x4:";
    for (int k = 0; k < 25; ++k) {
        // The first and last elements differ in each slice, so a slice lost or misplaced when the
        // array grows would show in the text. The factors 1.0 and 100.0 make the values doubles,
        // because a braced list of doubles does not accept a plain int variable.
        c->inputAt(1)->newOwnedSignal(reals({1.0 * k, 0, 0, 100.0 + k}));
        c->executeDataPins();
        expected += " " + std::to_string(k) + " 0 0 " + std::to_string(100 + k);
    }
    c->executeXeqPin();
    EXPECT_EQ(valueText(c->outputAt(1)->signal()), expected);
    // Scalars have no dimension of their own, so stacking three of them gives a row of three
    // instead of a table.
    EXPECT_EQ(collected(collector(false), {ints({1}), ints({2}), ints({3})}), "Int32 3: 1 2 3");
}

// A slice of another size loses the whole collection.
TEST_F(Collecting, ASliceOfAnotherSizeDropsTheCollection) {
    Collector* c = collector(false);
    EXPECT_EQ(collected(c, {reals({1, 2}), reals({1, 2, 3})}), "-> error 416");
    // This slice must start a new collection: the result is 1x2 and holds only 7 and 8, so neither
    // the refused slice nor the good one before it has survived.
    c->inputAt(1)->newOwnedSignal(reals({7, 8}));
    c->executeDataPins();
    c->executeXeqPin();
    EXPECT_EQ(valueText(c->outputAt(1)->signal()), "Real 1x2: 7 8");
}

TEST_F(DataValues, ComparatorFloorsSmallValuesAndAllowsRoundingInEquality) {
    struct Case {
        Container* ref;
        Container* test;
        std::int32_t relation;
        const char* failures;
    };
    const Case cases[] = {
        {reals({5}), reals({5, 5.0000001, 6}), 11, "Coord 1: (2, 6)"},
        {reals({10}), reals({9, 10, 11}), 14, "Coord 1: (2, 11)"},
        {reals({0}), reals({0, 1e-9}), 11, "Coord 1: (1, 1e-09)"},
        {reals({1000}), reals({1000, 0.001}), 12, "Coord 1: (0, 1000)"},  // 0.001 floors to 0
        {reals({-1}), reals({-1e-9}), 11, "Coord 1: (0, -1e-09)"},        // a negative floor floors nothing
        {reals({1, 2, 3}), ints({1, 2, 4}), 11, "Coord 1: (2, 4)"},
    };
    for (const Case& c : cases) {
        // Every case gets a new comparator, so no relation, input or fired pin is left over from
        // the case before.
        auto* comparator = made<Comparator>({{"Ref Value", "RefValue"}, {"Test Value", "TestValue"}},
                                            {{"Passed", "Passed"}, {"Failed", "Failed"}, {"Failures", "Failures"}});
        comparator->relation(c.relation);
        comparator->inputAt(1)->newOwnedSignal(c.ref);
        comparator->inputAt(2)->newOwnedSignal(c.test);
        comparator->execute();
        EXPECT_EQ(valueText(comparator->outputAt(3)->signal()), c.failures) << c.failures;
        std::uint8_t fired[3] = {};
        comparator->queryOutputPinsState(fired);
        // The weights 1, 2 and 4 let one comparison check three pins. The sum 6 means that Failed
        // and Failures fired and Passed did not.
        EXPECT_EQ(fired[0] + 2 * fired[1] + 4 * fired[2], 2 + 4) << c.failures;
    }
}

// (x, y) points.
Container* coords(std::initializer_list<double> x, std::initializer_list<double> y) {
    // Point k pairs element k of x with element k of y. The two field arrays are held by owners
    // and released on return, while the Coord itself goes to the caller.
    Owned<Container> xs(DataValuesReals(x)), ys(DataValuesReals(y));
    Container* fields[2] = {xs.get(), ys.get()};
    return Coord::buildCoordCount(fields, std::int16_t{2});
}

// Samples at times 0, 1, 2, 3.
Container* samples(std::initializer_list<double> values) {
    auto* wave = static_cast<Container*>(Waveform::new_());
    wave->numDims(1);
    wave->curNumElements(static_cast<std::int32_t>(values.size()));
    std::int32_t k = 0;
    for (double v : values) wave->scalarValueAtOffset(&v, k++);
    // The range runs from 0 to the number of samples, not to the time of the last one: four
    // samples over 0 to 4 lie one apart, at 0, 1, 2 and 3. Ending at 3 would shift the times
    // expected in the failure lists.
    wave->atDimPutRange(1, 0, static_cast<double>(values.size()));
    return wave;
}

TEST_F(DataValues, ComparatorListsTheFailingPointsOfWaveformsAndCoords) {
    struct Case {
        const char* what;
        Container* ref;
        Container* test;
        const char* failures;
    };
    // The first number of a failing point follows the kind of the test value: the time for a
    // waveform, the index for an array, and the x for a Coord list, as in (0.5, 3).
    const Case cases[] = {
        {"waveform against a constant", reals({5}), samples({5, 6, 5, 4}), "Coord 2: (1, 6) (3, 4)"},
        {"waveform against a waveform", samples({1, 2, 3, 4}), samples({1, 2, 0, 4}), "Coord 1: (2, 0)"},
        {"array against a Coord list", coords({0, 1, 2}, {1, 2, 3}), reals({1, 2, 5}), "Coord 1: (2, 5)"},
        {"Coord list against a constant", reals({2}), coords({0, 0.5, 1}, {2, 3, 2}), "Coord 1: (0.5, 3)"},
    };
    for (const Case& c : cases) {
        auto* comparator = made<Comparator>({{"Ref Value", "RefValue"}, {"Test Value", "TestValue"}},
                                            {{"Failures", "Failures"}});
        comparator->inputAt(1)->newOwnedSignal(c.ref);
        comparator->inputAt(2)->newOwnedSignal(c.test);
        comparator->execute();
        EXPECT_EQ(valueText(comparator->outputAt(1)->signal()), c.failures) << c.what;
    }
}

TEST_F(DataValues, ComparatorRefusesWhatItCannotCompare) {
    auto* comparator = made<Comparator>({{"Ref Value", "RefValue"}, {"Test Value", "TestValue"}}, {});
    // A two-dimensional test value is refused as soon as it is handed over, so the guard is around
    // newOwnedSignal and not around execute.
    EXPECT_EQ(raised([&] { comparator->inputAt(2)->newOwnedSignal(reals({1, 2, 3, 4}, 2)); }), "-> error 412");
    struct Case {
        Container* ref;
        Container* test;
        const char* error;
    };
    // These pass the hand-over and fail in execute: rows of 2 and 3 elements, a Coord list against
    // a single number, and a Coord list whose x values 0, 2, 1 do not ascend. One comparator
    // serves all three, each case replacing both inputs.
    const Case cases[] = {
        {reals({1, 2}), reals({1, 2, 3}), "-> error 416"},
        {coords({0, 1}, {1, 2}), reals({1}), "-> error 441"},
        {coords({0, 2, 1}, {1, 2, 3}), reals({1, 2, 3}), "-> error 453"},
    };
    for (const Case& c : cases) {
        comparator->inputAt(1)->newOwnedSignal(c.ref);
        comparator->inputAt(2)->newOwnedSignal(c.test);
        EXPECT_EQ(raised([&] { comparator->execute(); }), c.error);
    }
}

TEST_F(DataValues, AllocateArrayShapesAndFillsItsArray) {
    struct Case {
        std::int16_t type;
        std::vector<std::int32_t> sizes;
        AllocAry::Fill fill;
        double first, second;  // the initial value, or the ramp's ends
        const char* array;
    };
    // A log ramp from 1 to 1000 over four places multiplies by 10 each time; a linear ramp from 0
    // to 1 over five places steps by 1/4. A ramp of one place takes the From value, here 3. A
    // dimension of size 0 and a ramp over two dimensions are both errors.
    const Case cases[] = {
        {EVAL_INT32, {3, 4}, AllocAry::initValueFill, 7, 0, "Int32 3x4: 7 7 7 7 7 7 7 7 7 7 7 7"},
        {EVAL_REAL, {4}, AllocAry::logRamp, 1, 1000, "Real 4: 1 10 100 1000"},
        {EVAL_REAL, {5}, AllocAry::linRamp, 0, 1, "Real 5: 0 0.25 0.5 0.75 1"},
        {EVAL_INT32, {1}, AllocAry::linRamp, 3, 9, "Int32 1: 3"},
        {EVAL_INT32, {3, 0}, AllocAry::initValueFill, 7, 0, "-> error 432"},
        {EVAL_REAL, {2, 2}, AllocAry::linRamp, 1, 2, "-> error 413"},
    };
    for (const Case& c : cases) {
        auto* alloc = made<AllocAry>({}, {{"Array", "Array"}});
        // The number of dimensions is set before the sizes, which the loop below then fills in one
        // by one. Dimensions count from 0 here, while inputs and outputs count from 1.
        alloc->type(c.type)->numDimsValue(static_cast<std::int16_t>(c.sizes.size()))->initEnum(c.fill);
        for (std::size_t d = 0; d < c.sizes.size(); ++d)
            alloc->dimSizesAt(static_cast<int>(d))->longValue(c.sizes[d]);
        // Setting the value as text serves Int32 and Real containers alike. The format %g keeps
        // six significant digits, so a case with a longer number would be rounded before it
        // reaches the device.
        const auto set = [](Container* value, double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v);
            value->str(text);
        };
        // The initial value is used only by the plain fill, and the two ends only by the ramps, so
        // each case sets just what its way of filling reads.
        if (c.fill == AllocAry::initValueFill) {
            set(alloc->initValue(), c.first);
        } else {
            set(alloc->from(), c.first);
            set(alloc->thru(), c.second);
        }
        const std::string failed = raised([&] { alloc->execute(); });
        // Error text and array text share one column of the table, so a case that fails
        // unexpectedly shows its error code in the mismatch.
        EXPECT_EQ(failed.empty() ? valueText(alloc->outputAt(1)->signal()) : failed, c.array);
    }
}

// Each type the menu offers, with its zero or empty value in ten places.
TEST_F(DataValues, AllocateArrayMakesEveryTypeItOffers) {
    // Only the type is set, so the single dimension and the ten places are what a new device
    // starts with. A Coord also starts with two fields.
    for (std::int16_t type : {EVAL_TEXT, EVAL_INT32, EVAL_REAL, EVAL_COORD, EVAL_COMPLEX, EVAL_PCOMPLEX}) {
        auto* alloc = made<AllocAry>({}, {{"Array", "Array"}});
        alloc->type(type);
        alloc->execute();
        Container* out = alloc->outputAt(1)->signal();
        ASSERT_NE(out, nullptr) << type;
        EXPECT_EQ(out->evaltype(), type);
        EXPECT_EQ(out->numDims(), 1) << type;
        EXPECT_EQ(out->curNumElements(), 10) << type;
        if (type == EVAL_COORD) {
            EXPECT_EQ(out->numExplicitFields(), 2);
        }
    }
    auto* text = made<AllocAry>({}, {{"Array", "Array"}});
    text->type(EVAL_TEXT)->numDimsValue(2);
    text->dimSizesAt(0)->longValue(2);
    text->dimSizesAt(1)->longValue(2);
    text->initValue()->str("hi");
    text->execute();
    EXPECT_EQ(joinedTexts(text->outputAt(1)->signal()), "hi|hi|hi|hi");
    // A text array has no ramp: the setter itself raises 999, before any run.
    EXPECT_EQ(raised([&] { text->initEnum(AllocAry::linRamp); }), "-> error 999");
    auto* points = made<AllocAry>({}, {{"Array", "Array"}});
    // One coordinate dimension is accepted when it is set and refused only by the run, so just the
    // execute is guarded.
    points->type(EVAL_COORD)->componentNamed("Num Coord Dims")->str("1");
    EXPECT_EQ(raised([&] { points->execute(); }), "-> error 401");
}

// Fewer dimensions or the other way of filling take away the inputs that fed them.
TEST_F(DataValues, AllocateArrayDropsTheInputsOfWhatItNoLongerUses) {
    auto* alloc = made<AllocAry>({{"Dim Size 1", "Dim Size 1"},
                                  {"Dim Size 2", "Dim Size 2"},
                                  {"Dim Size 3", "Dim Size 3"},
                                  {"From", "From"},
                                  {"Thru", "Thru"}},
                                 {{"Array", "Array"}});
    alloc->type(EVAL_INT32)->numDimsValue(3)->initEnum(AllocAry::linRamp);
    // Reads the names anew at each call, so the same function shows the inputs left after each
    // change.
    const auto inputs = [alloc] {
        std::string names;
        for (std::int16_t n = 1; n <= alloc->numInputs(); ++n) names += std::string(alloc->inputAt(n)->name()) + ";";
        return names;
    };
    // Going from three dimensions to one takes away the second and third size inputs and leaves
    // the ramp's ends. The limit of 3 matches the one size plus From and Thru.
    alloc->numDimsValue(1);
    EXPECT_EQ(inputs(), "Dim Size 1;From;Thru;");
    EXPECT_EQ(alloc->maxNumInputs(), 3);
    alloc->initEnum(AllocAry::initValueFill);
    EXPECT_EQ(inputs(), "Dim Size 1;");
    EXPECT_EQ(alloc->maxNumInputs(), 2);
}

// Before its first run the output already holds the run's start.
TEST_F(DataValues, TimeStampHoldsTheTimeFromThePreRunOn) {
    auto* stamp = made<RTClock>({}, {{"Time Stamp", nullptr}});
    // The two clock readings bracket the preRun, so the stamp can be checked without knowing the
    // exact time. Both add the same offset as a stamp counts from; no execute is called, so the
    // value must come from the preRun alone.
    const double before = eventClockSeconds() + clockEpochOffset;
    stamp->preRun();
    const double after = eventClockSeconds() + clockEpochOffset;
    const double started = stamp->outputAt(1)->signal()->realValue();
    EXPECT_GE(started, before);
    EXPECT_LE(started, after);
    // Without its output pin the clock has nowhere to put the start time, and the preRun raises
    // 308.
    EXPECT_EQ(raised([&] { made<RTClock>({}, {})->preRun(); }), "-> error 308");
}

TEST_F(DataValues, ConcatenatorFlattensArraysAndLeavesOutMissingValues) {
    auto* concat = made<VecConcat>({{"A", nullptr}, {"B", nullptr}, {"C", nullptr}}, {{"Array", "Array"}});
    concat->preRun();
    concat->execute();
    EXPECT_EQ(valueText(concat->outputAt(1)->signal()), "nil");
    // B stays empty and is skipped. The 2x2 table gives its four elements first, then the Int32 5
    // joins them as a Real.
    concat->inputAt(1)->newOwnedSignal(reals({1, 2, 3, 4}, 2));
    concat->inputAt(3)->newOwnedSignal(ints({5}));
    concat->execute();
    EXPECT_EQ(valueText(concat->outputAt(1)->signal()), "Real 5: 1 2 3 4 5");
    // A text among them makes every value a text.
    concat->inputAt(2)->newOwnedSignal(texts({"x", "y"}));
    // A and C still hold their values from the run before, so only B is new, and its texts land
    // between theirs: the result follows the order of the inputs, not the order of arrival.
    concat->execute();
    EXPECT_EQ(joinedTexts(concat->outputAt(1)->signal()), "1|2|3|4|x|y|5");
}

// A Real scalar for one value, else a one-dimensional array.
Container* DataValuesReals(std::initializer_list<double> values) {
    // The setter for a single value returns the container, so the scalar can be returned directly.
    // For a row, the number of dimensions and then of elements is set before the elements are
    // written by offset.
    auto* value = static_cast<Real*>(Real::new_());
    if (values.size() == 1) return value->realValue(*values.begin());
    value->numDims(1);
    value->curNumElements(static_cast<std::int32_t>(values.size()));
    std::int32_t k = 0;
    for (double v : values) value->scalarValueAtOffset(&v, k++);
    return value;
}

}  // namespace
}  // namespace qel
