#pragma once

// What a run reads wherever it stands: the compatibility mode it runs in, the angle unit
// of the context running, the program it runs and who hears its assignments. One session is in force at a time: the
// process's own, or one that a run installs for its length (RunSessionScope), so that a
// call served while the main program is paused leaves the main program's state as it
// was. The value classes read the mode and the unit here and need nothing above them;
// the program is the model's, only named here.

#include <cstdint>
#include <optional>

#include "runtime/parkederrorsource.h"
#include "values/compatmode.h"

namespace qel {

class Container;
class NPortDevice;

// The angle unit of new contexts and of a session no context has set yet: 1 radians,
// 2 degrees, 3 gradians.
inline constexpr std::int16_t defaultAngleUnit = 2;

// Told of a variable just stored, by name with the value it now holds (globalwatch.h).
using GlobalAssigned = void (*)(const char* name, const Container* value);

struct RunSession {
    std::int16_t compatMode = COMPAT_50;
    std::int16_t angleUnit = defaultAngleUnit;
    // The main program a run starts from and ends with; nil when none is open.
    NPortDevice* program = nullptr;
    // The record of the last error caught during the run, which errorInfo() copies; nil
    // when there is none. Not owned.
    Container* trappedError = nullptr;
    // Who hears of each assignment the run makes to a variable it could watch; nil:
    // nobody. A run in a session of its own is heard by nobody who listens to another.
    GlobalAssigned assignmentHearer = nullptr;
};

// The session in force; the process's own unless a scope installed another. Inline:
// every object a run runs reads it.
extern constinit RunSession* theRunSessionInForce;
inline RunSession& runSession() { return *theRunSessionInForce; }
// The process's own session, which the main window's program runs in.
RunSession& processSession();

inline std::int16_t currentCompatMode() { return runSession().compatMode; }

[[noreturn]] void unknownCompatMode();

inline bool isCompilerEnabled() {
    const std::int16_t mode = runSession().compatMode;
    if (mode == COMPAT_3X) return false;
    if (mode == COMPAT_4X || mode == COMPAT_50) return true;
    unknownCompatMode();
}

// Puts a session in force until the scope ends, and then the one before it. Each session
// has its own error source while it is in force (runtime errorState): one that another
// session interrupts starts with none and gives the interrupted one back as it ends
// (ParkedErrorSource); installing the session already in force changes nothing.
class RunSessionScope {
public:
    explicit RunSessionScope(RunSession& session);
    ~RunSessionScope();
    RunSessionScope(const RunSessionScope&) = delete;
    RunSessionScope& operator=(const RunSessionScope&) = delete;

private:
    RunSession* previous_;
    std::optional<ParkedErrorSource> parked_;
};

}  // namespace qel
