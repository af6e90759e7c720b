#include <gtest/gtest.h>

#include <vector>

#include "runtime/testsupport/raised.h"
#include "values/polyfit.h"

namespace qel {
namespace {

// Sums over the points (1, 2), (2, 3), (-1, 5): x^0..x^4 and y x^0..y x^2.
TEST(PolyFit, PowerSumsOfThePoints) {
    const double xy[] = {1, 2, 2, 3, -1, 5};
    std::vector<double> p(5), q(3);
    polyPowerSums(xy, 3, 2, p.data(), q.data());
    EXPECT_EQ(p, (std::vector<double>{3, 2, 6, 8, 18}));
    EXPECT_EQ(q, (std::vector<double>{10, 3, 19}));
}

// Through three points a parabola fits exactly; its value at each x gives the y back.
TEST(PolyFit, AParabolaThroughThreePoints) {
    const double xy[] = {-1, 6, 0, 1, 2, 3};  // y = 1 - 3x + 2x^2
    std::vector<double> p(5), q(3), c(3);
    polyPowerSums(xy, 3, 2, p.data(), q.data());
    polyFromPowerSums(p.data(), q.data(), 2, c.data());
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], -3, 1e-12);
    EXPECT_NEAR(c[2], 2, 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(polyValue(c.data(), 2, xy[2 * i]), xy[2 * i + 1], 1e-12);
}

// Two points cannot fix a parabola: the normal matrix is singular.
TEST(PolyFit, TooFewDistinctXIsSingular) {
    const double xy[] = {1, 1, 1, 2, 3, 4};
    std::vector<double> p(5), q(3), c(3);
    polyPowerSums(xy, 3, 2, p.data(), q.data());
    EXPECT_EQ(raisedCode([&] { polyFromPowerSums(p.data(), q.data(), 2, c.data()); }), 911);
}

}  // namespace
}  // namespace qel
