#pragma once

// What an interface operation and its dialog exchange: which interface kind's choice
// lists are in use (a GPIB bus offers SEND and every bus-wide action, the others only
// their own EXECUTE commands), the line's choices and its argument text. The lists are
// kept here, once, and the dialog builds its fields from them.

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct IntfTransChoice {
    const char* label;
    std::int16_t value;
};
using IntfTransChoices = std::vector<IntfTransChoice>;

struct IntfTransDialogValues {
    enum class Lists { gpib, vxi, serial, gpio };
    // By the interface's bus type (1 GPIB, 2 GPIO, 3 serial, 4 VXI); 999 "Unsupported
    // interface" for any other.
    static Lists listsFor(int busType);

    Lists lists = Lists::gpib;
    std::int16_t action = 0;
    std::int16_t sendOperation = 0;
    std::int16_t executeCommand = 0;
    std::int16_t busMessage = 0;
    std::int16_t triggerLine = 0;
    std::int16_t triggerMode = 0;
    std::int16_t eoi = 0;
    std::string argument;

    // SEND and EXECUTE on GPIB, else EXECUTE alone.
    const IntfTransChoices& actions() const;
    // Empty on an interface other than GPIB.
    const IntfTransChoices& sendOperations() const;
    const IntfTransChoices& executeCommands() const;
    // Empty on an interface other than GPIB; PPC and PPU are never offered.
    const IntfTransChoices& busMessages() const;
    static const IntfTransChoices& triggerLines();
    static const IntfTransChoices& triggerModes();
    static const IntfTransChoices& eoiChoices();
};

}  // namespace qel
