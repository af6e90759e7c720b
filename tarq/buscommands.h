#pragma once

#include <cstdint>

// The command bytes a GPIB controller sends with ATN asserted, a board's and a map unit's alike.

namespace qel::tq {

enum BusCommand : std::uint8_t {
    goToLocal = 0x01, selectedClear = 0x04, groupTrigger = 0x08, takeControl = 0x09, deviceClear = 0x14,
    serialPollEnable = 0x18, serialPollDisable = 0x19, listenBase = 0x20, unlisten = 0x3f, talkBase = 0x40,
    untalk = 0x5f, secondaryBase = 0x60
};

}  // namespace qel::tq
