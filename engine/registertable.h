#pragma once

// The registers that a formula's names stand for while its code is generated. The
// owning object enters each data input with its pin's register and each other output
// name with register 0 (a name the formula must set before reading it); generation
// rebinds names as assignments and copies give them new registers, so a later
// statement reads the newest one. Names compare without regard to case.

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class RegisterTable {
public:
    // A new entry at the end; an existing name keeps its place and takes the register.
    RegisterTable& atNamePutValue(const char* name, std::int32_t reg);
    // A new entry at the end, unsearched: for a caller that knows no entry has the name.
    RegisterTable& append(const char* name, std::int32_t reg);
    // 401 outside the table.
    RegisterTable& atOffsetPutValue(int offset, std::int32_t reg);

    // 0 when the name is absent or has no register.
    std::int32_t atName(const char* name) const;
    // The name's place, -1 when absent.
    int offsetOfName(const char* name) const;
    int size() const { return static_cast<int>(entries_.size()); }
    const std::string& nameAt(int offset) const { return entries_.at(static_cast<std::size_t>(offset)).name; }

private:
    struct Entry {
        std::string name;
        std::int32_t reg;
    };
    std::vector<Entry> entries_;
};

}  // namespace qel
