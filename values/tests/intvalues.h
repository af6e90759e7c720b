#pragma once

// Int16 and Int32 values made from element lists, for the integer tests.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "values/int.h"
#include "values/longint.h"
#include "values/tests/valuetesting.h"

namespace qel {

// A value of class C holding the elements, with the dimension sizes given (none: a
// scalar holding the first element); elements not listed are 0.
template <class C>
Container* intValue(const std::vector<std::int32_t>& elements, const std::vector<std::int32_t>& sizes = {}) {
    Container* value = C::new_();
    if (!sizes.empty()) {
        std::int32_t all[QDC_MAX_DIMS] = {};
        for (std::size_t d = 0; d < sizes.size(); ++d) all[d] = sizes[d];
        value->numDims(static_cast<std::int16_t>(sizes.size()));
        value->dimSizes(all);
    }
    using T = std::conditional_t<std::is_same_v<C, Int>, std::int16_t, std::int32_t>;
    auto* x = static_cast<T*>(value->writableBits());
    for (std::int32_t i = 0; i < value->curNumElements(); ++i)
        x[i] = static_cast<T>(static_cast<std::size_t>(i) < elements.size() ? elements[i] : 0);
    return value;
}

inline Container* shortVector(const std::vector<std::int32_t>& elements) {
    return intValue<Int>(elements, {static_cast<std::int32_t>(elements.size())});
}
inline Container* longVector(const std::vector<std::int32_t>& elements) {
    return intValue<LongInt>(elements, {static_cast<std::int32_t>(elements.size())});
}

// The elements of an integer value of either width, as Int32.
inline std::vector<std::int32_t> intsOf(const Container* value) {
    if (value->isShortInt()) {
        const std::vector<std::int16_t> shorts = elementsOf<std::int16_t>(value);
        return std::vector<std::int32_t>(shorts.begin(), shorts.end());
    }
    return elementsOf<std::int32_t>(value);
}

// The message of a division or modulo by zero.
inline constexpr const char* byZero = "Division/Modulo by zero";

}  // namespace qel
