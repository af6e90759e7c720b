#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qel::xoidc {

// A compiled image specifier: u16 total size of the item records, u8 item count, then the
// records (16 bytes each, a literal 15 + its length). The total width (the sum of the
// items' widths, -1 when any is not fixed) stays with the compiler for default sizes.
struct Image {
    std::vector<std::uint8_t> bytes;
    int width = -1;
};

// Fails for a text that is not an image specifier, such as "DD.Z" or "ES".
std::optional<Image> compileImage(std::string_view text);

}  // namespace qel::xoidc
