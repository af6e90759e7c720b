#pragma once

// Program-wide state of the program model: the switches and run flags of the main
// window that objects read, the shared modified flag, the angular unit in force and
// the look-ups into the object-kind table. One instance; reset() clears the state, so
// a test or a newly opened program starts clean.

#include <cstdint>
#include <string>
#include <vector>

struct QDC;

namespace qel {

class ClassRecord;
class Collection;
class Context;
class NPortDevice;
class Object;

// The object-kind table, filled in when it is built: a kind's row by its class, and
// the menu and help names of a row. Unset look-ups answer -1 and nil.
struct KindTableHooks {
    int (*indexFor)(const ClassRecord* cls) = nullptr;
    const char* (*menuNameAt)(int index) = nullptr;
    const char* (*helpNameAt)(int index) = nullptr;
};

// The compiler, filled in by the engine. compile answers the code of a context's
// objects and pin objects, in the order given (fromStart: a run of the first object
// alone), which the context keeps and frees; it raises when the code cannot be made.
// traceHeading starts a compile's section in the trace files; printRunStats writes the
// timing summary after a run of one object.
struct ContextCompilerHooks {
    Object* (*compile)(Context* context, Collection* devices, bool fromStart) = nullptr;
    void (*traceHeading)(const char* heading) = nullptr;
    void (*printRunStats)() = nullptr;
};

struct ModelSession {
    // The main window's state and switches (it sets them; objects read them).
    bool compilerEnabled = true;  // NO in the 3.x compatibility mode
    bool running = false;
    bool paused = false;
    bool errorOccurred = false;
    bool dataFlowEnabled = false;
    bool execFlowEnabled = false;
    // Requests that the engine takes at its next check.
    bool stopRequested = false;
    bool pauseRequested = false;

    // Any object changed since the flag was last cleared.
    bool modified = false;
    // True while a program file is being read.
    bool loadingProgram = false;
    // True while the environment shuts down: nothing is recompiled any more.
    bool exiting = false;
    // The revision of the file being read; objects made new read as the newest.
    std::int32_t loadRevision = 23000;
    // The main window's compatibility mode (1 3.x, 2 4.x, 3 5.0) and the start-up
    // options that force one on every program read.
    std::int16_t compatMode = 1;
    bool force50 = false;
    bool force4x = false;
    bool force3x = false;
    // Read from program headers: binary reads filter NaN, colours and fonts are saved
    // with programs, and the ID-number texts of the edit windows in stacking order.
    std::uint8_t filterNAN = 0;
    bool saveColorsAndFonts = false;
    std::vector<std::string> stackingOrderList;
    // A program read held a block that could not be read.
    bool seriousErrorHappened = false;
    // Global variables are deleted before each run unless a program retains them.
    bool deleteGlobalsAtPrerun = true;

    // The angular unit and the context whose environment is in force.
    std::int16_t currentTrigMode = 0;
    NPortDevice* environmentContext = nullptr;

    // The angular unit contexts made from now on start with: 1 radians, 2 degrees,
    // 3 gradians. Setting the main program's unit sets it too.
    std::int16_t defaultTrigMode = 2;

    // How contexts renumber their objects: 1 distance from (0,0), 2 x then y, 3 y then x,
    // in bands of the grid size; 4 keeps the order and only renumbers.
    int reorderCriterion = 1;
    int reorderGrid = 50;

    KindTableHooks kindTable;
    // The main window's program and the program explorer while it is shown; contexts
    // tell the explorer of user objects added, removed and renamed in that program.
    NPortDevice* workspaceProgram = nullptr;
    Object* explorer = nullptr;
    // Where an object's frame stands on its work area, filled in by the editor; objects
    // without one stand at (0,0).
    void (*frameOrigin)(const Object* frame, int& x, int& y) = nullptr;
    // The code buffer of a compile, reached by the objects that write their own
    // instructions; filled in by the compiler.
    ContextCompilerHooks contextCompiler;
    // The compiled program's container in a register of a context's code, filled in by
    // the compiler; nil until then.
    QDC* (*compiledRegisterValue)(NPortDevice* context, std::int32_t reg) = nullptr;

    // Forgets the state, the error source included; the look-ups stay, they are wiring.
    void reset();
};

ModelSession& modelSession();

}  // namespace qel
