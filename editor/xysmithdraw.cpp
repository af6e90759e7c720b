// The Smith and inverse Smith charts of a polar graph scale: circles of constant
// resistance and arcs of constant reactance, each drawn as far as it lies inside the
// visible disc of reflection coefficients.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/xygraticule.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

using std::numbers::pi;

// The half-angle at a circle's centre (distance c from the chart centre, radius a) of its
// part inside the disc of radius R.
double visibleHalfAngle(double c, double a, double R) {
    // Callers pass circles that meet the disc. A circle about the chart centre, c = 0, then lies
    // wholly inside and ends here, before the division by c.
    if (c + a <= R) return pi;
    const double cosTheta = (c * c + a * a - R * R) / (2 * a * c);
    if (1 - cosTheta < 2e-5) {
        const double g = (a - c) / c;
        return std::sqrt(g * g / (g - 1) + R * R / (a * c));
    }
    return std::acos(std::clamp(cosTheta, -1.0, 1.0));
}

}  // namespace

void XYGraticule::drawResistance(DispDriver& d, double rho, double R, double P, bool inverse, int width) {
    if (std::fabs(rho + 1) < 0.01) return;
    // The circle of radius a about 1 - a touches the point 1, and the second pass takes its mirror
    // image about that point, in view once the disc reaches past 1. For rho = 1 the centres are
    // 0.5 and 1.5. At rho = -1 the radius would be infinite.
    const double a = 1 / (1 + rho);
    const double unit = P / R;
    for (int pass = 0; pass < (R > 1.01 ? 2 : 1); ++pass) {
        const double c = pass == 0 ? 1 - a : 1 + a;
        if (!(R + a > std::fabs(c) && R + std::fabs(c) > a)) continue;
        const double theta = visibleHalfAngle(std::fabs(c), std::fabs(a), R);
        const double cx = xoffset_ + (inverse ? -c : c) * unit;
        const int w = rho == 0 && pass == 0 ? width : 0;
        if (inverse) drawArc(d, cx, yoffset_, std::fabs(a) * unit, -theta, theta, w);
        else drawArc(d, cx, yoffset_, std::fabs(a) * unit, pi - theta, pi + theta, w);
    }
}

void XYGraticule::drawReactance(DispDriver& d, double x, double R, double P, bool inverse) {
    if (std::fabs(x) < 0.001) {
        drawLine(d, xoffset_ - P, yoffset_, xoffset_ + P, yoffset_);
        return;
    }
    const double a = 1 / std::fabs(x);
    // The arcs for x and -x are drawn together, centred a above and a below the point 1. The
    // tangent of g is |x|, so dist equals sqrt(1 + a * a), the way from an arc's centre to the
    // chart's. Each arc spreads by theta to both sides of that direction.
    const double g = pi / 2 - std::atan(a);
    const double dist = 1 / std::sin(g);
    if (!(R + a > dist && R + dist > a)) return;
    const double theta = visibleHalfAngle(dist, a, R);
    const double unit = P / R;
    const double x1 = inverse ? xoffset_ - unit : xoffset_ + unit;
    const double r = a * unit;
    const double s1 = inverse ? g - theta + 3 * pi / 2 : 3 * pi / 2 - g - theta;
    const double s2 = inverse ? pi / 2 - g - theta : g - theta + pi / 2;
    drawArc(d, x1, yoffset_ + r, r, s1, s1 + 2 * theta, 0);
    drawArc(d, x1, yoffset_ - r, r, s2, s2 + 2 * theta, 0);
}

void XYGraticule::drawSmithChart(DispDriver& d, double R, double P, bool inverse) {
    if (R > 100 || R < 0.01) return;
    // The circles for v and 1 / v cross the real axis halfway to the rim: for R = 1 they are 1/3
    // and 3, crossing at -0.5 and 0.5.
    const double v = (2 - R) / (2 + R);
    drawResistance(d, 1, R, P, inverse, 0);
    drawResistance(d, v, R, P, inverse, 0);
    drawReactance(d, 0, R, P, inverse);
    if (R < 1.4) drawResistance(d, 1 / v, R, P, inverse, 0);
    else drawReactance(d, 4 / R, R, P, inverse);
    if (R < 0.999) {
        const double T = std::min(1.83, visibleHalfAngle(0.5, 0.5, R));
        for (double phi : {T / 4, T / 2, 3 * T / 4}) {
            // X and Y are distances from the point 1 to a point on the circle of resistance 1, and
            // the quotient is the reactance there: R = 0.5 gives T = pi / 3, and the middle phi a
            // reactance of about 0.536.
            const double X = 0.5 + 0.5 * std::cos(phi), Y = 0.5 * std::sin(phi);
            drawReactance(d, 2 * Y / (X * X + Y * Y), R, P, inverse);
        }
    } else {
        drawReactance(d, 1 / R, R, P, inverse);
        drawReactance(d, 2 / R, R, P, inverse);
        if (R > 1.999) drawReactance(d, 0.5 / R, R, P, inverse);
        else drawResistance(d, (1 - R) / (1 + R), R, P, inverse, 0);
    }
    // At R = 1 this circle and the rim coincide, so the fat line goes to the rim alone; past that
    // it moves to this circle.
    drawResistance(d, 0, R, P, inverse, showFatAxis_ && std::fabs(R - 1) > 0.001 ? 3 : 0);
    drawArc(d, xoffset_, yoffset_, P, 0, 0, showFatAxis_ && R < 1.001 ? 3 : 0);
}

}  // namespace qel
