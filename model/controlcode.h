#pragma once

// How an object's run on the interpretive engine of the 3.x mode ended. Besides Done,
// each value is a control code that the object hands its thread by value, on every run
// that needs one; the numbers are the escape codes the same outcome has when it is
// raised from deep inside a call, so a thread treats both alike.

#include <cstdint>

namespace qel {

enum class [[nodiscard]] ControlCode : std::int16_t {
    Done = 0,
    Paused = 950,
    Aborted = 951,
    Exit = 952,
    Break = 953,
    Continue = 954,
    Blocked = 955,
    Asleep = 956,
    NotReady = 957,
    ExitUserObject = 958,
    Next = 960,
};

// True for the codes a thread turns into its own state rather than passes on as an error.
constexpr bool isControlCode(int code) { return (code >= 950 && code <= 958) || code == 960; }

}  // namespace qel
