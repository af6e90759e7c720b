#pragma once

// The GPIB boards of the 488.2 bus library: the units 14, 15, 17 and 18 are the boards
// "GPIB0" to "GPIB3". A board opened and prepared once keeps its descriptor for the life
// of the process. Without the library no board opens.

#include <string>

namespace qel::probe {

// The units that name a board, in the order discovery tries them.
constexpr int niUnits[] = {14, 15, 17, 18};

// The board's name ("GPIB0" for unit 14); empty for a unit that names none.
std::string niBoardName(int unit);
// Opens the unit's board and prepares it as the bus's system controller; false when the
// unit names no board or the board is not there.
bool openNiBoard(int unit);
// The bus address of the board itself (21 when it cannot be asked).
int niOwnAddress(int unit);
// Whether a device listens at the address (secondary -1: none).
bool niListener(int unit, int primary, int secondary);
// Sends the query to the device with END and reads its answer up to a line feed or
// limit bytes; false when a step fails.
bool niAsk(int unit, int primary, int secondary, const std::string& query, int limit, std::string& answer);

}  // namespace qel::probe
