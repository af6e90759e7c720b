#pragma once

// FORMAT images of panel-driver OUTPUT and ENTER statements: the compiled items, a value
// written under them and a value read under them from the instrument. Failures raise the
// driver messages (error 810) with the device's name and the action line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "instio/actionvalue.h"

namespace qel {

class DriverBus;

struct FormatItem {
    std::int16_t width = 0;
    std::uint8_t kind = 0;
    char radix = 0;
    char sign = 0;
    char fill = 0;
    char exponent = 0;
    std::int16_t repeat = 1;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
    std::string literal;
};

// Where a FORMAT's messages come from.
struct FormatPlace {
    const std::string& device;
    int line;
};

// The items of a compiled image: the item count, then the items (at most 100 bytes are
// read). An item that does not fit raises 1067.
std::vector<FormatItem> readFormatItems(std::span<const std::uint8_t> image, const FormatPlace& at);

// The bytes OUTPUT writes for the value under the items.
std::string formatOutput(const std::vector<FormatItem>& items, const ActionValue& value, const FormatPlace& at);

// The value ENTER reads under the items: a text of at most `capacity` characters when
// `text`, else a number.
ActionValue formatEnter(const std::vector<FormatItem>& items, bool text, std::size_t capacity, DriverBus& bus,
                        const FormatPlace& at);

}  // namespace qel
