#pragma once

// The node's side of a formula's call of a user function in compiled code. The call
// node waits at start_async_device until the function is free (callers take turns,
// first come first served), is handed to the engine at call_device to run as a nested
// frame on the same green thread, and lets the function go at stop_async_device, or
// when its frame is unwound by an error.

struct QDC;

namespace qel {

class ExprNode;
class NPortDevice;

namespace formulacall {

// The object a node's call stands for: its formula.
NPortDevice* ownerOf(const ExprNode* node);
// The bound user function; nil when none is bound.
NPortDevice* functionOf(const ExprNode* node);
// Binds the node to its function, readies the function and takes the lock: true when
// the caller must wait until it is unblocked.
bool start(ExprNode* node, QDC** registers);
// Checks the call and enters the function: the function the engine runs.
NPortDevice* enter(ExprNode* node);
// Ends the node's turn with the function; nothing when the node holds none.
void stop(ExprNode* node);

}  // namespace formulacall
}  // namespace qel
