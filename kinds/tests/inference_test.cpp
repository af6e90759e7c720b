#include <gtest/gtest.h>

#include "kinds/tests/kindrun.h"
#include "model/nportdev.h"
#include "model/rootcontext.h"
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

}  // namespace
}  // namespace qel
