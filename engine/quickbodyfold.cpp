// A planned body's copies and literals, each a step of every run, taken out where the
// register they write is written nowhere else: a copy's readers read its source, and a
// literal's register holds the literal from the plan on.

#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/quickbody.h"

namespace qel {

void QuickBody::fold() {
    const std::size_t numRegisters = values_.size();
    std::vector<std::int32_t> writes(numRegisters, 0);
    std::vector<std::ptrdiff_t> lastWrite(numRegisters, -1);
    for (std::size_t k = 0; k < ops_.size(); ++k) {
        const auto dest = static_cast<std::size_t>(ops_[k].dest);
        ++writes[dest];
        lastWrite[dest] = static_cast<std::ptrdiff_t>(k);
    }
    std::vector<std::int32_t> source(numRegisters);
    std::iota(source.begin(), source.end(), 0);
    std::vector<Op> kept;
    for (std::size_t k = 0; k < ops_.size(); ++k) {
        Op op = ops_[k];
        op.a = source[static_cast<std::size_t>(op.a)];
        op.b = source[static_cast<std::size_t>(op.b)];
        const auto dest = static_cast<std::size_t>(op.dest);
        if (writes[dest] == 1 && op.step == Step::Literal) {
            values_[dest] = op.literal;
            continue;
        }
        // The source keeps its value from here on: written before the copy, or an input.
        if (writes[dest] == 1 && op.step == Step::Assign &&
            lastWrite[static_cast<std::size_t>(op.a)] < static_cast<std::ptrdiff_t>(k)) {
            source[dest] = op.a;
            continue;
        }
        kept.push_back(op);
    }
    for (std::int32_t& out : outputs_) out = source[static_cast<std::size_t>(out)];
    ops_ = std::move(kept);
}

}  // namespace qel
