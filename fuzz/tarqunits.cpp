// Fuzz target of the instrument library's unit table: the input is the text of a units
// file. Every line either becomes a unit or is skipped with a message; nothing may crash
// or leak, every unit is found by its name and its number, and the numbers end in -1.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tarq/unittable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::tq;
    const UnitTable table = UnitTable::parse(std::string_view(reinterpret_cast<const char*>(data), size), "units");
    const auto& numbers = table.numbers();
    if (numbers.empty() || numbers.back() != -1) std::abort();
    for (std::size_t k = 0; k + 1 < numbers.size(); ++k) {
        const Unit* unit = table.byNumber(numbers[k]);
        if (!unit || unit->number != numbers[k]) std::abort();
        if (table.find(unit->name) != unit) std::abort();
        if (table.find(std::to_string(unit->number)) != unit) std::abort();
    }
    return 0;
}
