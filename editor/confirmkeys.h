#pragma once

// The display's function keys for the OK objects assigned one: each such object gets a
// receiver, never shown, that the display driver offers the keys to.

namespace qel {

void installConfirmKeys();

}  // namespace qel
