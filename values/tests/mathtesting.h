#pragma once

// Helpers of the vector, matrix and statistics tests: real vectors and matrices from
// lists, and the whole report of a raise.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/real.h"
#include "values/tests/valuetesting.h"

namespace qel {

inline Container* realVector(const std::vector<double>& v) {
    Container* c = realArray({0});
    c->curNumElements(static_cast<std::int32_t>(v.size()));
    std::copy(v.begin(), v.end(), static_cast<double*>(c->writableBits()));
    return c;
}

// A rows x columns Real matrix filled row by row.
inline Container* realMatrix(std::int32_t rows, std::int32_t columns, const std::vector<double>& v) {
    Container* c = Real::new_();
    const std::int32_t sizes[] = {rows, columns};
    c->numDims(2);
    c->dimSizes(sizes);
    std::copy(v.begin(), v.end(), static_cast<double*>(c->writableBits()));
    return c;
}

// The message of a raise after the lines added to it.
inline std::string reported(const Raised& r) {
    std::string text;
    for (const std::string& line : errorInfoLines()) text += line + "\n";
    return text + r.message;
}

}  // namespace qel
