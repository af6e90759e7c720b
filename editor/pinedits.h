#pragma once

// Adding and deleting an object's pins by command, for its frame and for a context's
// edit window alike. The names on offer are chosen in a list dialog when there is a
// choice; each change stops the program, lets the caller show the object (`showing`),
// goes through the model, which tells its views, marks the program modified and
// uncompiles.

#include <cstdint>
#include <functional>

#include "toolkit/packedpoint.h"

namespace qel {

class NPortDevice;

namespace pinedits {

// A position below 0 adds after the last data pin. False when the dialog was cancelled.
bool addDataInputAt(NPortDevice* m, std::int16_t p, const std::function<void()>& showing);
bool addDataOutputAt(NPortDevice* m, std::int16_t p, const std::function<void()>& showing);
// A trigger input stays the last input.
bool addControlInput(NPortDevice* m, const std::function<void()>& showing);
void addExceptionHandler(NPortDevice* m);
// The optional pin chosen in a list dialog placed at `at`; -1 when cancelled.
int chooseOptionalPin(NPortDevice* m, bool input, PackedPoint at);

}  // namespace pinedits
}  // namespace qel
