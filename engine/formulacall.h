#pragma once

// The node's side of a formula's call of a user function in compiled code. The call
// node waits at start_async_device until the function is free (callers take turns,
// first come first served), is handed to the engine at call_device to run as a nested
// frame on the same green thread, and lets the function go at stop_async_device, or
// when its frame is unwound by an error.

#include <cstdint>

struct QDC;

namespace qel {

class ExprNode;
class FormulaCallee;
class Object;
class NPortDevice;
class PCode;
class RunCode;
class UserFunc;

// What one call in decoded code keeps from turn to turn: the formula it belongs to and
// its number of arguments, fixed with the code, and the function it last found bound,
// which a turn takes again while the node is still bound to that very object.
// A sequence of many calls walks its sites one after another: what a quick call reads
// comes first, so each call touches one cache line of its site.
struct alignas(64) CallSite {
    ExprNode* node = nullptr;
    NPortDevice* owner = nullptr;
    UserFunc* function = nullptr;
    // Its decoded form, kept with code.
    const RunCode* run = nullptr;
    // Where a call run at once finds its argument registers and puts its results (each
    // list ended by -1), and how many instructions after the start it goes on; 0 when
    // the code around the call has another form.
    const std::int32_t* argumentRegs = nullptr;
    const std::int32_t* resultRegs = nullptr;
    std::int32_t arguments = 0;
    // Start found the node bound to the function this turn: nothing before the turn's
    // stop rebinds it (edits wait for the run to end).
    bool held = false;
    // ExprNode::bindingChanges() when a quick call last found the node bound to the
    // function and to no built-in; 0 when none has since the function was found.
    std::uint64_t boundAt = 0;
    std::int32_t afterCall = 0;
    // The function was compiled and pre-run by this code's run, and its code found:
    // nothing in a run can undo that (edits are refused while it runs).
    bool ready = false;
    PCode* code = nullptr;
    // The function such a call found, while the node stays bound to it and no function
    // has been freed since.
    Object* directFunction = nullptr;
    FormulaCallee* directCallee = nullptr;
    std::uint64_t directGeneration = 0;
};

namespace formulacall {

// The site of a node's call, as its code is decoded.
CallSite siteOf(ExprNode* node);
// The bound user function; nil when none is bound.
NPortDevice* functionOf(const CallSite& site);
// Whether the node is still bound to the function the site found.
bool boundAsFound(const CallSite& site);
// A call of a function that runs at once on the caller's thread (a compiled function):
// binds the node, hands the function copies of the argument registers and puts its
// first output in the result register. False, doing nothing more, when the node calls
// a user function, which the engine enters as a frame of its own.
bool callAtOnce(CallSite& site, QDC** registers);
// Binds the node to its function, readies the function and takes the lock: true when
// the caller must wait until it is unblocked.
bool start(CallSite& site, QDC** registers);
// Checks the call and enters the function: the function the engine runs. Code that
// runs no object inside lets a repeated entry skip resetting them.
NPortDevice* enter(CallSite& site, bool codeRunsObjects);
// Ends the node's turn with the function; nothing when the node holds none.
void stop(ExprNode* node);
// Ends the call as stop does but leaves the function its caller: an error passing out
// through the call is reported, and its marks cleared, along the chain of callers.
void stopFailed(ExprNode* node);
void stop(CallSite& site);

}  // namespace formulacall
}  // namespace qel
