/*
 * Builds the operands, whose first byte is 1 for a number and 0 for a component id, and files
 * named records in hashed buckets for lookup by name and kind.
 */
#include "tools/xoidc/driver.h"

namespace qel::xoidc {

Operand numberOperand(double v) {
    Operand o{};
    o[0] = 1;
    putF64(o.data() + cid::kOperandValue, v);
    return o;
}

Operand componentOperand(std::uint16_t id) {
    Operand o{};
    putU16(o.data() + cid::kOperandValue, id);
    return o;
}

int NameTable::hash(const std::string& name) {
    unsigned sum = 0;
    for (const char c : name) sum += static_cast<unsigned char>(c);
    return static_cast<int>(sum % kBuckets);
}

void* NameTable::find(const std::string& name, NameKind kind) const {
    for (const Entry& e : buckets_[static_cast<std::size_t>(hash(name))]) {
        if (e.kind == kind && e.name == name) return e.record;
    }
    return nullptr;
}

// Duplicates are not checked: of two equal entries, find returns the older, while forEach visits
// the newer first.
void NameTable::add(const std::string& name, NameKind kind, void* record) {
    buckets_[static_cast<std::size_t>(hash(name))].push_back({name, kind, record});
}

}  // namespace qel::xoidc
