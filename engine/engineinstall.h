#pragma once

// Start-up of the engine. The model sits below the engine and reaches its compiler and
// code buffer through hooks; installEngine fills them. Every program that links the
// engine calls it once at start-up, after the runtime has started; a second call
// changes nothing.

namespace qel {

void installEngine();

}  // namespace qel
