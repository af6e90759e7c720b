#pragma once

// One activation on a green thread's stack: where the caller goes on, the error
// handler of the activation, the register files it runs on and the objects it is
// busy with. Frames are recycled through the engine's pool, never freed while the
// engine lives.

#include <cstdint>

#include "engine/pcode.h"

namespace qel {

class ExprNode;
class NPortDevice;
class ParmList;
class RunCode;
struct RunInstr;

struct StackFrame {
    const RunInstr* returnPos = nullptr;   // nil for a thread's bottom frame
    const RunInstr* handlerPos = nullptr;  // nil without an error handler
    RegisterFiles regs{};
    std::int16_t trigMode = 2;
    NPortDevice* owner = nullptr;          // the context whose code runs; nil for a start frame
    NPortDevice* currentObject = nullptr;  // the source of an error
    ExprNode* callNode = nullptr;          // a formula's call holding or awaiting its function
    NPortDevice* highlighted = nullptr;    // between debug_begin_device and debug_end_device
    ParmList* inputs = nullptr;
    ParmList* outputs = nullptr;
    PCode* code = nullptr;                 // the owner's compiled code, nil for a start frame
    const RunCode* run = nullptr;          // the decoded form the frame's instructions belong to
    StackFrame* caller = nullptr;          // also the pool's link
    // Set on the bottom frame of a body thread that runs on its parent's stack: what the
    // parent thread holds while it waits, returnPos being where it goes on.
    bool bodyHere = false;
    bool parentBoosted = false;
    std::int32_t parentId = 0;
    std::int32_t parentSlice = 0;
    std::int32_t parentSavedError = 0;
};

}  // namespace qel
