/*
 * Runs the instructions that take or return arrays, waveforms and spectra, and checks element
 * values, axis limits and errors. Registers are loaded through the ValueMachine setters or, for
 * shapes these do not cover, with values made by the qdcCreate functions and stored through reg().
 * Where a result carries an axis, its type is asserted before its mappings are read. Several tests
 * chain instructions on one machine, so the order of their steps matters: a later run may read or
 * replace what an earlier one stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tests/valuemachine.h"
#include "runtime/qdc.h"

namespace qel {
namespace {

TEST(ValueInstrArrays, StatisticsOfARealArray) {
    struct Case {
        int op;
        std::vector<double> x;
        double expected;
    };
    // Empty input gives the neutral element, 0 for the sum (63) and 1 for the product (64). The
    // median (67) of an even count averages the middle two: sorted 1, 2, 3, 4 gives 2.5. For the
    // mode (68), the tie in {3, 1, 3, 1} gives 1, yet {3, 1, 2}, without repeats, gives 3, so
    // "smallest of the most frequent" does not describe it. Variance (70) divides by n - 1:
    // squared deviations of 5 over 3 give 1.666..., and a single element gives 0 instead of 0 / 0.
    const std::vector<Case> cases = {
        {63, {1, 2, 3, 4}, 10},
        {63, {}, 0},
        {64, {1, 2, 3, 4}, 24},
        {64, {}, 1},
        {65, {3, -1, 2}, -1},
        {66, {3, -1, 2}, 3},
        {67, {1, 3, 2, 4}, 2.5},
        {67, {5, 1, 3}, 3},
        {67, {7}, 7},
        {68, {3, 1, 2}, 3},
        {68, {3, 1, 3, 1}, 1},
        {68, {5, 2, 2}, 2},
        {69, {1, 2, 3, 4}, 2.5},
        {70, {1, 2, 3, 4}, 1.6666666666666667},
        {70, {42}, 0},
        {71, {42}, 0},
        {71, {2, 4, 4, 4, 5, 5, 7, 9}, std::sqrt(32.0 / 7)},
        {72, {3, -4}, std::sqrt(12.5)},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        m.setReal(1, -1);
        m.reg(2) = qdcCreateDouble1DArray(static_cast<std::int32_t>(c.x.size()), c.x.data());
        const std::string text = "func_real_array op#" + std::to_string(c.op) + " qdc:1 qdc:2 qdc:0 ";
        m.run(text);
        EXPECT_DOUBLE_EQ(m.real(1), c.expected) << text << " over " << c.x.size() << " elements";
    }
}

TEST(ValueInstrArrays, StatisticsRefuseAnEmptyArrayAndNameTheSumThatOverflows) {
    // Sum and product, ops 63 and 64, are left out because they have an answer for an empty array.
    for (int op : {65, 66, 67, 68, 69, 70, 71, 72}) {
        ValueMachine m;
        m.setReal(1, -1);
        m.setReals(2, {});
        const std::string text = "func_real_array op#" + std::to_string(op) + " qdc:1 qdc:2 qdc:0 ";
        EXPECT_EQ(m.raises(text).code, 400) << text;
        EXPECT_EQ(m.real(1), -1) << text;
    }
    struct Case {
        int op;
        const char* name;
    };
    // Op 71 is the standard deviation, but its overflow is reported under "variance", the quantity
    // it takes the root of.
    for (const Case& c : {Case{69, "mean"}, Case{70, "variance"}, Case{71, "variance"}, Case{72, "rms"}}) {
        ValueMachine m;
        m.setReal(1, -1);
        // Both elements are finite, but their sum of 3e308 is beyond the largest double, about
        // 1.8e308.
        m.setReals(2, {1.5e308, 1.5e308});
        const RaisedInfo r = m.raises("func_real_array op#" + std::to_string(c.op) + " qdc:1 qdc:2 qdc:0 ");
        EXPECT_EQ(r.code, 516) << c.op;
        EXPECT_NE(r.message.find(c.name), std::string::npos) << r.message;
    }
}

TEST(ValueInstrArrays, RampsAndSortedCopies) {
    ValueMachine m;
    m.setInt(2, 5);
    m.setReal(3, 10);
    m.setReal(4, 20);
    // The ramp includes both ends, so five points are 1 / (5 - 1) = 0.25 apart.
    m.run("func_real_array op#47 qdc:1 qdc:2 qdc:0 ");
    EXPECT_EQ(m.reals(1), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    m.run("func_real_array op#48 qdc:1 qdc:2 qdc:3 qdc:4 qdc:0 ");
    EXPECT_EQ(m.reals(1), (std::vector<double>{10, 12.5, 15, 17.5, 20}));
    // With one point, a step divided by n - 1 would divide by zero; the result is the start value
    // alone.
    m.setInt(2, 1);
    m.run("func_real_array op#48 qdc:1 qdc:2 qdc:3 qdc:4 qdc:0 ");
    EXPECT_EQ(m.reals(1), (std::vector<double>{10}));

    m.setReals(5, {3, 1, 2});
    m.run("func_real_array op#83 qdc:1 qdc:5 qdc:0 ");
    EXPECT_EQ(m.reals(1), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(m.reals(5), (std::vector<double>{3, 1, 2})) << "the argument is sorted in place";
    // Op 84 takes a direction after the array: 0 sorts descending, 1 ascending.
    m.setInt(6, 0);
    m.run("func_real_array op#84 qdc:1 qdc:5 qdc:6 qdc:0 ");
    EXPECT_EQ(m.reals(1), (std::vector<double>{3, 2, 1}));
    m.setInts(7, {5, -1, 9});
    m.setInt(6, 1);
    m.run("func_int_array op#84 qdc:1 qdc:7 qdc:6 qdc:0 ");
    EXPECT_EQ(m.ints(1), (std::vector<std::int32_t>{-1, 5, 9}));
}

TEST(ValueInstrArrays, TheSineOfEveryElementInTheAngleUnit) {
    ValueMachine m;
    m.trigMode = 2;
    m.setReals(2, {0, 90, -30});
    m.run("func_real_array op#35 qdc:1 qdc:2 qdc:0 ");
    const std::vector<double> y = m.reals(1);
    // Stops the test on a wrong size, since the lines below index y directly.
    ASSERT_EQ(y.size(), 3u);
    EXPECT_NEAR(y[0], 0, 1e-15);
    EXPECT_NEAR(y[1], 1, 1e-15);
    EXPECT_NEAR(y[2], -0.5, 1e-15);
    EXPECT_EQ(m.reals(2), (std::vector<double>{0, 90, -30}));
}

TEST(ValueInstrArrays, SortingAWaveformKeepsItsTimeAxis) {
    ValueMachine m;
    // The axis runs from 5 to 8 so that limits reset to a default starting at 0 would show.
    // Sorting reorders the samples only.
    m.setWaveform(2, {3, 1, 2}, 5, 8);
    m.run("func_waveform op#83 qdc:1 qdc:2 qdc:0 ");
    ASSERT_EQ(qdcType(m.reg(1)), QEL_WAVEFORM);
    EXPECT_EQ(m.reals(1), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(m.reg(1)->vs->mappings->lowerLimit, 5);
    EXPECT_EQ(m.reg(1)->vs->mappings->upperLimit, 8);
}

TEST(ValueInstrArrays, FftAndItsInverseGiveTheSamplesBack) {
    // One even and one odd count, 8 and 7. Seven samples give 7 / 2 + 1 = 4 bins, the same as six
    // would, so the bin count alone does not tell the inverse how many samples to return.
    for (const std::vector<double>& samples :
         {std::vector<double>{1, 2, 0, -1, 3, 0.5, -2, 4}, std::vector<double>{1, -2, 3, 0.25, 5, 6, -1}}) {
        ValueMachine m;
        const auto n = static_cast<std::int32_t>(samples.size());
        m.setWaveform(2, samples, 0, 2);
        m.run("func_waveform op#73 qdc:3 qdc:2 qdc:0 ");
        ASSERT_EQ(qdcType(m.reg(3)), QEL_SPECTRUM);
        const std::int32_t bins = n / 2 + 1;
        ASSERT_EQ(m.reg(3)->vs->curNumElements, bins);
        EXPECT_EQ(m.reg(3)->vs->mappings->lowerLimit, 0);
        // The waveform spans 2, so bins lie 1 / 2 apart and the upper limit is the bin count times
        // that spacing: 5 bins give 2.5, 4 bins give 2. It is not the position of the last bin,
        // which is one spacing lower.
        EXPECT_DOUBLE_EQ(m.reg(3)->vs->mappings->upperLimit, bins / 2.0);
        // Bin 0 is the sum of the samples.
        double sum = 0;
        for (double s : samples) sum += s;
        // The data holds a real and an imaginary part for each bin in turn, so pairs[0] is the
        // real part of bin 0. Only its size is compared, not its sign.
        const auto* pairs = static_cast<const double*>(m.reg(3)->data);
        EXPECT_NEAR(std::fabs(pairs[0]), std::fabs(sum), 1e-12);

        m.run("func_spectrum op#74 qdc:4 qdc:3 qdc:0 ");
        ASSERT_EQ(qdcType(m.reg(4)), QEL_WAVEFORM);
        const std::vector<double> back = m.reals(4);
        ASSERT_EQ(back.size(), samples.size()) << "an odd count comes back odd";
        for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(back[i], samples[i], 1e-12) << i;
        // The inverse recovers the time span from the frequency axis: 5 bins over 2.5 give 2
        // again.
        EXPECT_DOUBLE_EQ(m.reg(4)->vs->mappings->upperLimit, 2);
    }
}

// Two samples, or one bin, are too few to transform, but this is not an error: run() completes and
// the destination becomes null. The 5 stored beforehand proves that the old value is removed
// rather than left in place.
TEST(ValueInstrArrays, TransformsOfTooFewPointsLeaveTheDestinationEmpty) {
    ValueMachine m;
    m.setWaveform(2, {1, 2}, 0, 1);
    m.setReal(3, 5);
    m.run("func_waveform op#73 qdc:3 qdc:2 qdc:0 ");
    EXPECT_EQ(m.reg(3), nullptr);
    m.reg(4) = qdcCreateSpectrum(1, 0, 1, QDC_LINEAR, nullptr);
    m.setReal(5, 5);
    m.run("func_spectrum op#74 qdc:5 qdc:4 qdc:0 ");
    EXPECT_EQ(m.reg(5), nullptr);
}

TEST(ValueInstrArrays, TransformsRefuseAnAxisTheyCannotScale) {
    ValueMachine m;
    m.setReal(3, 5);
    // Equal limits make a time span of zero, which leaves no finite bin spacing.
    m.setWaveform(2, {1, 2, 3, 4}, 1, 1);
    EXPECT_EQ(m.raises("func_waveform op#73 qdc:3 qdc:2 qdc:0 ").code, 450) << "zero time span";
    EXPECT_EQ(m.real(3), 5);

    const double bins[] = {1, 0, 1, 0, 1, 0};
    // The axis starts at 1, not 0. The scaling is linear, so the start frequency alone causes the
    // 464.
    m.reg(4) = qdcCreateSpectrum(3, 1, 2, QDC_LINEAR, bins);
    const RaisedInfo r = m.raises("func_spectrum op#74 qdc:3 qdc:4 qdc:0 ");
    EXPECT_EQ(r.code, 464);
    EXPECT_NE(r.message.find("Unable to convert spectrum to waveform"), std::string::npos) << r.message;
    ASSERT_EQ(r.info.size(), 1u);
    EXPECT_EQ(r.info[0], "Need linear scaling and start frequency of 0");
    // The next line overwrites the register's pointer, so the first spectrum has to be freed here
    // or it would leak.
    qdcFree(m.reg(4));
    m.reg(4) = qdcCreateSpectrum(3, 0, 0, QDC_LINEAR, bins);
    EXPECT_EQ(m.raises("func_spectrum op#74 qdc:3 qdc:4 qdc:0 ").code, 450) << "zero frequency span";
    EXPECT_EQ(m.real(3), 5);
}

TEST(ValueInstrArrays, ArithmeticBetweenAnArrayAndAScalarInEitherOrder) {
    ValueMachine m;
    m.setWaveform(2, {1, 2, 4}, 0, 3);
    m.setReal(3, 8);
    // The scalar is the left operand: 8 / {1, 2, 4} = {8, 4, 2}. The result takes its type and
    // axis from the waveform, even though that is the second operand.
    m.run("math3_real_array1d op#4 qdc:1 qdc:3 qdc:2");
    ASSERT_EQ(qdcType(m.reg(1)), QEL_WAVEFORM);
    EXPECT_EQ(m.reals(1), (std::vector<double>{8, 4, 2}));
    EXPECT_EQ(m.reg(1)->vs->mappings->upperLimit, 3);
    m.run("math3_real_array1d op#2 qdc:1 qdc:2 qdc:3");
    EXPECT_EQ(m.reals(1), (std::vector<double>{-7, -6, -4}));

    // The zero stands in the middle, so 8 / 1 succeeds before the division fails. Writing
    // quotients straight into register 1 would leave it half changed.
    m.setReals(4, {1, 0, 2});
    const RaisedInfo r = m.raises("math3_real_array1d op#4 qdc:1 qdc:3 qdc:4");
    EXPECT_EQ(r.code, 511);
    EXPECT_EQ(m.reals(1), (std::vector<double>{-7, -6, -4})) << "the destination changed before the raise";
}

// A comparison with an array answers one Int32 for the whole array: every element must
// hold, in the operands' own order; != is the negation of ==.
TEST(ValueInstrArrays, ComparisonsAnswerForTheWholeArray) {
    struct Case {
        const char* instr;  // register 2 holds {1, 2}, 3 the scalar 2, 4 an empty array
        std::int32_t result;
    };
    // Op 6 shows why != is not tested element by element: in {1, 2} against 2 the second element
    // is equal, so "every element differs" would give 0, while the negation of == gives 1. On the
    // empty array the two readings differ the other way round. The orderings are not negations of
    // each other: op 10 holds for {1, 2} and 2, and ops 9 and 8 both depend on which side the
    // array is.
    const Case cases[] = {
        {"math3_real_array1d op#10 qdc:1 qdc:2 qdc:3", 1},  // {1, 2} <= 2
        {"math3_real_array1d op#9 qdc:1 qdc:2 qdc:3", 0},   // 2 < 2 fails
        {"math3_real_array1d op#9 qdc:1 qdc:3 qdc:2", 0},   // 2 < 1 fails
        {"math3_real_array1d op#8 qdc:1 qdc:3 qdc:2", 1},   // 2 >= {1, 2}
        {"math3_real_array1d op#7 qdc:1 qdc:2 qdc:3", 0},
        {"math3_real_array1d op#5 qdc:1 qdc:2 qdc:3", 0},
        {"math3_real_array1d op#6 qdc:1 qdc:2 qdc:3", 1},   // not every element equal
        {"math3_real_array1d op#11 qdc:1 qdc:2 qdc:3", 0},
        {"math3_real_array1d op#5 qdc:1 qdc:4 qdc:3", 1},   // no elements: every one holds
        {"math3_real_array1d op#6 qdc:1 qdc:4 qdc:3", 0},
    };
    for (const Case& c : cases) {
        ValueMachine m;
        m.setReals(2, {1, 2});
        m.setReal(3, 2);
        m.reg(4) = qdcCreateDouble1DArray(0, nullptr);
        m.setInt(1, 7);
        m.run(c.instr);
        EXPECT_EQ(m.integer(1), c.result) << c.instr;
    }
}

TEST(ValueInstrArrays, ElementAccessChecksEveryIndex) {
    ValueMachine m;
    const double values[] = {1, 2, 3, 4, 5, 6};
    m.reg(2) = qdcCreateDouble1DArray(6, values);
    // The same six elements viewed as 2 by 3. Indexes count from 0, so (1, 2) is the last element,
    // 6.
    const std::int32_t sizes[] = {2, 3};
    qdcSetNumDims(m.reg(2), 2);
    qdcSetDimSizes(m.reg(2), sizes);
    m.setReal(1, 0);
    m.setInt(3, 1);
    m.setInt(4, 2);
    m.run("real_array_access result:1 array:2 qdc:3 qdc:4 qdc:0 ");
    EXPECT_EQ(m.real(1), 6);

    // 3 equals the size of the second dimension and is the first index past its end. The info line
    // counts dimensions from 0, hence "dimension 1".
    m.setInt(4, 3);
    const RaisedInfo r = m.raises("real_array_access result:1 array:2 qdc:3 qdc:4 qdc:0 ");
    EXPECT_EQ(r.code, 431);
    EXPECT_NE(r.message.find("3"), std::string::npos) << r.message;
    ASSERT_EQ(r.info.size(), 1u);
    EXPECT_EQ(r.info[0], "For dimension 1");

    EXPECT_EQ(m.raises("real_array_access result:1 array:2 qdc:3 qdc:0 ").code, 432) << "one index for two dimensions";
}

TEST(ValueInstrArrays, AssigningAnElementWritesTheArrayAndTheResult) {
    ValueMachine m;
    m.setInts(2, {10, 20, 30});
    // Registers 2 and 5 now hold the same array, so the assignment has to give register 2 a copy
    // of its own before writing to it.
    m.share(5, 2);
    m.setInt(1, 0);
    m.setInt(3, 1);
    m.setInt(4, -7);
    // Register 3 is the index and register 4 the value: element 1 changes from 20 to -7, and
    // register 1 receives the assigned value as well.
    m.run("assign int array: result qdc 1 lhsArray 2 #dims 1 at qdc:3 qdc:4");
    EXPECT_EQ(m.ints(2), (std::vector<std::int32_t>{10, -7, 30}));
    EXPECT_EQ(m.integer(1), -7);
    EXPECT_EQ(m.ints(5), (std::vector<std::int32_t>{10, 20, 30})) << "another holder of the array saw the change";
}

}  // namespace
}  // namespace qel
