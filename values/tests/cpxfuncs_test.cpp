#include "values/cpxfuncs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/tests/complexvalues.h"

namespace qel {
namespace {

using std::numbers::pi;

TEST(CpxFuncs, KnownValues) {
    expectNear(cpxTan(0), 0);
    expectNear(cpxAsin(2), {pi / 2, -1.3169578969248166});
    expectNear(cpxAtan({0, 0.5}), {0, 0.5493061443340549});
    expectNear(cpxAcos(0), pi / 2);
    expectNear(cpxAtan(1e41), pi / 2);
    expectNear(cpxAtan(-1e41), -pi / 2);
}

// Away from the branch cuts the functions agree with the standard library; the table
// covers both sides of |z| = 0.1, where the series gives way to the closed forms.
TEST(CpxFuncs, AgreeWithTheStandardFunctions) {
    using F = Cpx (*)(Cpx);
    struct Pair {
        const char* name;
        F own;
        F reference;
    };
    const Pair pairs[] = {
        {"tan", cpxTan, [](Cpx z) { return std::tan(z); }},
        {"cot", cpxCot, [](Cpx z) { return 1.0 / std::tan(z); }},
        {"asin", cpxAsin, [](Cpx z) { return std::asin(z); }},
        {"acos", cpxAcos, [](Cpx z) { return std::acos(z); }},
        {"atan", cpxAtan, [](Cpx z) { return std::atan(z); }},
        {"sinh", cpxSinh, [](Cpx z) { return std::sinh(z); }},
        {"cosh", cpxCosh, [](Cpx z) { return std::cosh(z); }},
        {"tanh", cpxTanh, [](Cpx z) { return std::tanh(z); }},
        {"asinh", cpxAsinh, [](Cpx z) { return std::asinh(z); }},
        {"atanh", cpxAtanh, [](Cpx z) { return std::atanh(z); }},
    };
    const Cpx points[] = {{0.03, 0.02}, {-0.05, 0.07}, {0.3, -0.2}, {-0.7, 0.4}, {1.5, 2.5}, {-2, -0.5}};
    for (const Pair& p : pairs)
        for (Cpx z : points) {
            SCOPED_TRACE(std::string(p.name));
            expectNear(p.own(z), p.reference(z), 1e-13);
        }
    // acosh is i acos(z): the principal value above the real axis, its negative below.
    for (Cpx z : points) {
        const Cpx principal = std::acosh(z);
        expectNear(cpxAcosh(z), z.imag() >= 0 ? principal : -principal, 1e-13);
    }
}

TEST(CpxFuncs, ZeroDenominatorsRaise) {
    EXPECT_EQ(raisedCode([] { cpxCot(0); }), 911);
    EXPECT_EQ(raisedCode([] { cpxTan(pi / 2); }), 911);
    EXPECT_EQ(raisedCode([] { cpxAtan({0, 1}); }), 911);
    EXPECT_EQ(raisedCode([] { cpxAtan({0, -1}); }), 911);
    EXPECT_EQ(raisedCode([] { cpxAtanh(1); }), 911);
    errClear();
}

}  // namespace
}  // namespace qel
