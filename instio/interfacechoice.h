#pragma once

// Binding an object to an interface that a program file names but the configuration
// lacks: the user picks another configured interface from the list box "Select
// Interface", or configures an instrument whose interface it becomes. With nobody to ask
// (ioConfigCanAsk) the missing interface is a configuration error (801).

#include <vector>

namespace qel {

class IODriver;
class Object;

// The interfaces an object works on, and what it says of an instrument that gives none.
struct InterfaceNeed {
    // Bus types (1 GPIB, 2 GPIO, 3 serial, 4 VXI); empty: any interface.
    std::vector<int> busTypes;
    // The caution for an instrument configured on an interface of another kind.
    const char* wrongKind = "";
    // The last information line of the caution after a text no list row has.
    const char* addAfterUnknown = "Press 'OK' to add an instrument";
    // Cancelling the edit of an instrument stops the whole choice silently instead of
    // asking for a new instrument.
    bool stopWhenEditCancelled = false;

    bool usable(int busType) const;
};

// The driver at selectCode on gateway; when there is none, the user's choice (nil for a
// select code below 0). Abort in a caution ends the choice with error 0.
IODriver* chooseInterfaceAt(const Object* asker, int selectCode, const char* gateway, const InterfaceNeed& need);

// Asks the Instrument Manager for a new instrument, and the user to edit it again until
// it has an address on a usable interface; writes the configuration, tells the manager's
// dependents and answers the instrument's interface driver.
IODriver* addInterfaceByDevice(const Object* asker, const InterfaceNeed& need);

}  // namespace qel
