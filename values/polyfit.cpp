#include "values/polyfit.h"

#include <cstddef>
#include <vector>

#include "values/matroutines.h"

namespace qel {

void polyPowerSums(const double* xy, std::int32_t n, int m, double* p, double* q) {
    for (int k = 0; k <= 2 * m; ++k) p[k] = 0;
    for (int k = 0; k <= m; ++k) q[k] = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = xy[2 * i], y = xy[2 * i + 1];
        double power = 1;
        for (int k = 0; k <= m; ++k, power *= x) {
            p[k] += power;
            q[k] += y * power;
        }
        // power arrives here as x^(m + 1), left by the loop above; q needs no powers beyond m.
        for (int k = m + 1; k <= 2 * m; ++k, power *= x) p[k] += power;
    }
}

void polyFromPowerSums(const double* p, const double* q, int m, double* c) {
    const int size = m + 1;
    std::vector<double> a(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) a[static_cast<std::size_t>(i * size + j)] = p[i + j];
    realMatInverse(a.data(), size);
    // The row q times the inverse.
    for (int k = 0; k < size; ++k) {
        double sum = 0;
        for (int j = 0; j < size; ++j) sum += q[j] * a[static_cast<std::size_t>(j * size + k)];
        c[k] = sum;
    }
}

double polyValue(const double* c, int m, double x) {
    double y = c[m];
    // Horner's rule, from the top down: c = 1, 2, 3 at x = 2 goes 3, 8, 17.
    for (int k = m - 1; k >= 0; --k) y = y * x + c[k];
    return y;
}

}  // namespace qel
