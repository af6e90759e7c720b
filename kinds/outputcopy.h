#pragma once

// Handing an evaluated value on: the output keeps its own container when it can.

namespace qel {

class Container;
class OutputTerm;

// The value, copied, onto the output: into the container there when of the same class,
// else as a new one; nil empties the output.
void putCopyOnOutput(OutputTerm* out, Container* value);

}  // namespace qel
