#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/signalbuild.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/real.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// Values put together and taken apart again by the Build and UnBuild kinds. The
// programs' branches run in an order each engine chooses: the logs are compared sorted.
class BuildUnBuild : public KindRunTest {};

// Magnitudes [1, -2, 3] and phases [0, 90, 270] degrees make PComplex values (the
// negative magnitude turned by 180 degrees), then a spectrum from 100 to 300 Hz read
// back as center and span; the magnitudes make a waveform of span 2.
TEST_P(BuildUnBuild, WaveformsSpectraAndPolarNumbersComeBackAsTheyWent) {
    RootContext* program = load("buildsignals.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Polar [1, 2, 3] [0, -90, -90]",
                                       "Spec [(1, @0), (2, @-90), (3, @-90)] 200 200", "Wave [1, -2, 3] 2"}));
}

// X [1, 2, 3] and Y 5: the scalar is spread over the array's points.
TEST_P(BuildUnBuild, CoordsAndComplexNumbersComeBackAsTheyWent) {
    RootContext* program = load("buildnumbers.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Coord [1, 2, 3] [5, 5, 5]", "Cpx [1, 2, 3] [5, 5, 5]"}));
    // Scalars alone make scalars.
    setFormulaText(program, 0, "7");
    program->uncompile();
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", "Coord 7 5", "Cpx 7 5"}));
}

TEST_P(BuildUnBuild, BadInputsRaiseTheirErrors) {
    struct Case {
        const char* file;
        int position;  // of the Formula given the text
        const char* text;
        const char* why;
        Log log;
    };
    const Case cases[] = {
        {"buildnumbers.qel", 1, "[1, 2]", "arrays of different sizes", {"-> error 416"}},
        {"buildnumbers.qel", 0, "[[1, 2], [3, 4]]", "more than one dimension", {"-> error 412"}},
        {"buildsignals.qel", 1, "[0, 90]", "magnitudes and phases of different sizes", {"-> error 416"}},
    };
    for (const Case& c : cases) {
        dropPrograms();
        RootContext* program = load(c.file);
        ASSERT_NE(program, nullptr);
        setFormulaText(program, c.position, c.text);
        Log log = run(program);
        // What ran before the failing object does not matter here.
        log.erase(log.begin(), log.end() - 1);
        EXPECT_EQ(log, c.log) << c.why;
    }
}

// A spectrum's range is checked when it is built: a logarithmic one must start above 0.
// The time span of a waveform must be above 0, whoever sets it.
TEST_P(BuildUnBuild, RangesAndSpansOutsideTheirLimitsAreRefused) {
    RootContext* program = load("buildsignals.qel");
    ASSERT_NE(program, nullptr);
    auto* spectrum = static_cast<ToSpec*>(program->deviceAt(5));
    spectrum->freqMode(centerSpanFreq);
    spectrum->xMapping(2);
    spectrum->startComponent()->realValue(0);
    spectrum->stopComponent()->realValue(1000);
    Log log = run(program);
    EXPECT_EQ(log.back(), "-> error 520");

    auto* wave = static_cast<ToWf*>(program->deviceAt(8));
    const Raised r = raised([&] {
        wave->interval()->realValue(0);
        wave->interval()->changed();
    });
    EXPECT_EQ(r.code, 402);
    EXPECT_EQ(wave->interval()->realValue(), ToWf::defaultSpan);
    errorState.errorSource = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Modes, BuildUnBuild, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

// Switching the mode keeps the numbers and renames the components and the pins.
class BuildSpectrum : public KindTest {};

TEST_F(BuildSpectrum, ModeRenamesTheRangeButKeepsItsNumbers) {
    Owned<ToSpec> spectrum(ToSpec::new_());
    EXPECT_STREQ(spectrum->startComponent()->name(), "Start");
    spectrum->freqMode(centerSpanFreq);
    EXPECT_STREQ(spectrum->startComponent()->name(), "Center");
    EXPECT_STREQ(spectrum->stopComponent()->name(), "Span");
    EXPECT_EQ(spectrum->stopComponent()->realValue(), 1000);
    // Either name finds the component, so a pin saved under the other one binds.
    EXPECT_EQ(spectrum->componentNamed("Stop"), spectrum->stopComponent());
    EXPECT_EQ(raised([&] { spectrum->freqMode(2); }).code, 999);
    errorState.errorSource = nullptr;
}

}  // namespace
}  // namespace qel
