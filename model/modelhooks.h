#pragma once

// What the model reaches in the layers above it: the object-kind table's look-ups, the
// compiler, the 3.x mode's run state and the deleting of globals before a run. The layer
// that owns each fills it at start-up (IPFiler::bindClasses, installEngine); until then
// the look-ups answer nothing, nothing compiles and no global is deleted. The engine a
// run goes through is in runcontrol.h.

#include <cstdint>

struct QDC;

namespace qel {

class ClassRecord;
class Collection;
class Context;
class InterpTask;
class InterpThread;
class NPortDevice;
class Object;

// The object-kind table, filled in when it is built: a kind's row by its class, and
// the menu and help names of a row. Unset look-ups answer -1 and nil.
struct KindTableHooks {
    int (*indexFor)(const ClassRecord* cls) = nullptr;
    const char* (*menuNameAt)(int index) = nullptr;
    const char* (*helpNameAt)(int index) = nullptr;
};

// The compiler. compile answers the code of a context's objects and pin objects, in the
// order given (fromStart: a run of the first object alone), which the context keeps and
// frees; it raises when the code cannot be made. traceHeading starts a compile's section
// in the trace files; printRunStats writes the timing summary after a run of one object;
// prepareRun gives a context's code its parameter lists and register storage before a
// run. outputProduced answers whether the last call of that code gave its output n (from
// 1) a value.
struct ContextCompilerHooks {
    Object* (*compile)(Context* context, Collection* devices, bool fromStart) = nullptr;
    void (*traceHeading)(const char* heading) = nullptr;
    void (*printRunStats)() = nullptr;
    void (*prepareRun)(Context* context, Object* code) = nullptr;
    bool (*outputProduced)(Object* code, std::int16_t n) = nullptr;
};

// The 3.x mode's run state, which the interpretive engine keeps: a task for a part of
// the context given (compiling makes one per thread); the thread an outside call of a
// user function runs on, which the function keeps between calls and frees; and the
// execution order of the thread that ran an object last, which the object leaves when
// it is freed.
struct InterpStateHooks {
    InterpTask* (*newTask)(NPortDevice* host) = nullptr;
    InterpThread* (*newCallThread)() = nullptr;
    void (*freeCallThread)(InterpThread* thread) = nullptr;
    void (*leaveExecutionOrder)(NPortDevice* device) = nullptr;
};

struct ModelHooks {
    KindTableHooks kindTable;
    ContextCompilerHooks contextCompiler;
    InterpStateHooks interp;
    // The compiled program's container in a register of a context's code; nil until
    // the compiler is installed.
    QDC* (*compiledRegisterValue)(NPortDevice* context, std::int32_t reg) = nullptr;
};

ModelHooks& modelHooks();

}  // namespace qel
