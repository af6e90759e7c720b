#pragma once

// The pieces of the simulator's line protocols (GPIO ports, VXI mainframes): data as
// hex digit pairs and whole decimal numbers.

#include <string>

namespace qel::qelsim {

std::string hex(const std::string& bytes);
// The bytes of an even run of hex digits; false for anything else.
bool unhex(const std::string& text, std::string& bytes);
// A whole decimal number in [low, high]; false for anything else.
bool number(const std::string& text, long long low, long long high, long long& value);

}  // namespace qel::qelsim
