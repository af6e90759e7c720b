#pragma once

// Start-up of the engine. The model sits below the engine and reaches its compiler, code
// buffer and the 3.x mode's tasks and threads through hooks; installEngine fills them.
// Every program that links the engine calls it once at start-up, after the runtime has
// started; a second call changes nothing.

namespace qel {

void installEngine();

// Every layer's hooks up to the engine, in the order installLayers fills them, for the
// programs that stop at the engine: its tests, benchmarks and fuzz targets. The runtime
// must have started.
void installLayersToEngine();

}  // namespace qel
