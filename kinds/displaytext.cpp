/*
 * Turns a value into text lines, one per element, and holds the number format a display uses,
 * falling back on one shared default.
 */
#include "kinds/displaytext.h"

#include <cstdint>

#include "runtime/qdc.h"
#include "values/container.h"
#include "values/formatter.h"

namespace qel {

Formatter* DisplayFormat::get() const {
    // Shared by every display without a format of its own, never freed.
    static Formatter* shared = static_cast<Formatter*>(Formatter::new_());
    return own_ ? own_ : shared;
}

void DisplayFormat::set(Formatter* format) {
    // Setting the formatter already held must not free it; a different one replaces the old, which
    // is owned and so freed here.
    if (own_ && own_ != format) own_->free();
    own_ = format;
}

std::vector<std::string> displayLines(Container* value, Formatter* format, int width, bool labels) {
    std::vector<std::string> lines;
    if (!value) return lines;
    const std::int16_t dims = value->numDims();
    std::int32_t indices[QDC_MAX_DIMS] = {};
    if (dims == 0) {
        lines.emplace_back(value->formatValueAtUsingWidth(indices, format, width));
        return lines;
    }
    const std::int32_t count = value->curNumElements();
    for (std::int32_t k = 0; k < count; ++k) {
        std::string line;
        if (labels) {
            line = "[";
            for (std::int16_t d = 0; d < dims; ++d) line += (d ? "," : "") + std::to_string(indices[d]);
            line += "]: ";
        }
        // The width is for the value alone; a label's characters come on top.
        line += value->formatValueAtUsingWidth(indices, format, width);
        lines.push_back(std::move(line));
        // The last index moves fastest, as the elements lie.
        for (std::int16_t d = static_cast<std::int16_t>(dims - 1); d >= 0; --d) {
            // For a 2 by 3 array the indices run [0,0], [0,1], [0,2]; then the last reaches 3,
            // returns to 0 and the carry gives [1,0]. dimSizeAt counts dimensions from 1.
            if (++indices[d] < value->dimSizeAt(static_cast<std::int16_t>(d + 1))) break;
            indices[d] = 0;
        }
    }
    return lines;
}

}  // namespace qel
