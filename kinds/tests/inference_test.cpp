#include <gtest/gtest.h>

#include "kinds/clearable.h"
#include "kinds/tests/kindrun.h"
#include "model/nportdev.h"
#include "model/rootcontext.h"
#include "values/container.h"
#include "values/inferredtype.h"

namespace qel {
namespace {

class Inference : public KindTest {
protected:
    // The type the program's object at that position puts on output n.
    InferredType* outputType(const char* file, int position, std::int16_t n) {
        RootContext* program = load(file);
        if (!program) return nullptr;
        program->inferContext();
        return program->deviceAt(position)->outputInferredTypeAt(n);
    }
};

TEST_F(Inference, LoopsHandOutRealsButUntilBreakNothing) {
    EXPECT_TRUE(outputType("forcount.qel", 0, 1)->isRealScalar());
    EXPECT_TRUE(outputType("forrange.qel", 0, 1)->isRealScalar());
    EXPECT_TRUE(outputType("forlogrange.qel", 0, 1)->isRealScalar());
    EXPECT_TRUE(outputType("untilbreak.qel", 0, 1)->isNilNil());
}

// A comparison of the loop's Real is an integer on Then, and Else carries the last
// condition's type.
TEST_F(Inference, IfThenElseOutputsCarryTheirConditionsTypes) {
    EXPECT_TRUE(outputType("ifthenelse.qel", 1, 1)->isIntScalar());
    EXPECT_TRUE(outputType("ifthenelse.qel", 1, 2)->isIntScalar());
}

TEST_F(Inference, GatePassesItsInputsTypeAndDoCarriesNothing) {
    EXPECT_TRUE(outputType("gate.qel", 1, 1)->isRealScalar());
    EXPECT_TRUE(outputType("do.qel", 1, 1)->isNilNil());
}

// A Formula's "Result" takes the answer's type, another output the type its name's
// value has (an input's, or what a statement assigned); Get Values' facts have fixed
// types; Get Variable takes a declared variable's.
TEST_F(Inference, FormulaAndVariableOutputs) {
    struct Case {
        const char* file;
        int position;
        std::int16_t output;
        std::int16_t type;
        std::int16_t shape;
    };
    const Case cases[] = {
        {"formula.qel", 2, 2, EVAL_INT32, SHAPE_SCALAR},    // B = B*2, B the Int32 3
        {"operators.qel", 4, 1, EVAL_INT32, SHAPE_SCALAR},  // x, the Int32 2
        {"getvalues.qel", 1, 2, EVAL_TEXT, SHAPE_SCALAR},
        {"getvalues.qel", 1, 4, EVAL_INT32, SHAPE_ARRAY_1D},
        {"getvalues.qel", 1, 5, EVAL_REAL, SHAPE_SCALAR},
        {"variables.qel", 6, 1, EVAL_REAL, SHAPE_SCALAR},   // y, declared Real
        {"variables.qel", 7, 1, EVAL_INT32, SHAPE_SCALAR},  // c, declared Int32
    };
    for (const Case& c : cases) {
        dropPrograms();
        const InferredType* type = outputType(c.file, c.position, c.output);
        ASSERT_NE(type, nullptr) << c.file << " " << c.position;
        EXPECT_EQ(type->typeAt(0), c.type) << c.file << " " << c.position << ":" << c.output;
        EXPECT_EQ(type->shapeAt(0), c.shape) << c.file << " " << c.position << ":" << c.output;
    }
    // An undeclared global's type is not known before the run.
    EXPECT_TRUE(outputType("variables.qel", 8, 1)->isAnyAny());
}

// What the data kinds put out, as (type, shape).
TEST_F(Inference, DataKindsOutputsHaveTheirKindsTypes) {
    struct Case {
        const char* file;
        int position;
        std::int16_t output;
        std::int16_t type, shape;
    };
    const Case cases[] = {
        {"counter.qel", 2, 1, EVAL_REAL, SHAPE_SCALAR},
        {"accumulator.qel", 1, 1, EVAL_REAL, SHAPE_SCALAR},      // its input's
        {"collector.qel", 2, 1, EVAL_REAL, SHAPE_ARRAY_2D},      // one more dimension than its input
        {"allocarray.qel", 0, 1, EVAL_INT32, SHAPE_ARRAY_1D},
        {"comparator.qel", 2, 1, EVAL_INT32, SHAPE_SCALAR},      // Passed
        {"comparator.qel", 2, 3, EVAL_COORD, SHAPE_ARRAY_1D},    // Failures
        {"timestamp.qel", 2, 1, EVAL_REAL, SHAPE_SCALAR},
        {"random.qel", 2, 1, EVAL_REAL, SHAPE_SCALAR},           // Random Number
        {"random.qel", 4, 1, EVAL_WAVEFORM, SHAPE_ARRAY_1D},     // Noise Generator
        {"funcgen.qel", 1, 1, EVAL_WAVEFORM, SHAPE_ARRAY_1D},
        {"pulsegen.qel", 0, 1, EVAL_WAVEFORM, SHAPE_ARRAY_1D},
        {"arbwave.qel", 1, 1, EVAL_WAVEFORM, SHAPE_ARRAY_1D},
        {"regression.qel", 1, 1, EVAL_COORD, SHAPE_ARRAY_1D},  // Fitted Data
        {"regression.qel", 1, 2, EVAL_REAL, SHAPE_ARRAY_1D},   // Coeffs
        {"regression.qel", 1, 3, EVAL_REAL, SHAPE_SCALAR},     // Goodness
        {"buildsignals.qel", 5, 1, EVAL_SPECTRUM, SHAPE_ARRAY_1D},
        {"buildsignals.qel", 6, 1, EVAL_PCOMPLEX, SHAPE_ARRAY_1D},
        {"buildsignals.qel", 6, 3, EVAL_REAL, SHAPE_SCALAR},        // Span
        {"buildsignals.qel", 8, 1, EVAL_WAVEFORM, SHAPE_ARRAY_1D},
        {"buildsignals.qel", 9, 2, EVAL_REAL, SHAPE_SCALAR},        // Time Span
        {"buildnumbers.qel", 5, 1, EVAL_COMPLEX, SHAPE_ANY},        // of an array and a scalar
        {"buildrecords.qel", 3, 1, EVAL_RECORD, SHAPE_SCALAR},
        {"buildrecords.qel", 4, 2, EVAL_TEXT, SHAPE_ARRAY_1D},      // Type List
    };
    for (const Case& c : cases) {
        InferredType* type = outputType(c.file, c.position, c.output);
        ASSERT_NE(type, nullptr) << c.file;
        std::int16_t t = 0, shape = 0;
        type->queryUnionShape(t, shape);
        EXPECT_EQ(t, c.type) << c.file << " " << c.output;
        EXPECT_EQ(shape, c.shape) << c.file << " " << c.output;
    }
}

// Without clearing at pre-run a run may start from an earlier run's values.
TEST_F(Inference, HeldValuesWithoutClearingAtPreRunHaveNoType) {
    struct Case {
        const char* file;
        int position;
    };
    for (const Case& c : {Case{"accumulator.qel", 1}, Case{"collector.qel", 2}}) {
        RootContext* program = load(c.file);
        ASSERT_NE(program, nullptr);
        auto* held = static_cast<Clearable*>(program->deviceAt(c.position));
        held->clearAtPrerun(false);
        program->inferContext();
        EXPECT_TRUE(held->outputInferredTypeAt(1)->isAnyAny()) << c.file;
    }
}

}  // namespace
}  // namespace qel
