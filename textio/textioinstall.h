#pragma once

// The I/O layer's start-up: transaction lines parse into IOTrans objects.

namespace qel {

void installTextio();

}  // namespace qel
