#pragma once

// Reading what instruments answer: identification replies, the model key built from
// them, and a command module's list of the logical addresses behind it.

#include <string>
#include <string_view>
#include <vector>

namespace qel::probe {

// The longest model key kept.
constexpr std::size_t modelKeyLimit = 79;

// The reply less its trailing characters with codes up to 32 (blanks, line ends, NULs).
std::string_view trimReply(std::string_view reply);

// "ACME-TRONICS,X100,..." gives "ATX100": the maker's first letter and the first letter
// after its first non-letter, then the model field, upper-cased; double quotes are
// skipped. At most modelKeyLimit characters.
std::string modelKey(std::string_view reply);

// A resource manager's model text as a model key: without blanks, upper-cased.
std::string modelTextKey(std::string_view text);

// The secondary addresses a command module's logical-address list names: each number
// after a comma that lies in 1..254 and is a multiple of 8, divided by 8 (the text
// before the first comma is not one of them).
std::vector<int> commandModuleSecondaries(std::string_view reply);

}  // namespace qel::probe
