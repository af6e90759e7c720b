#pragma once

// The state of a run as the main window shows it, and what an engine's running operation
// answers (model/runcontrol.h): apart, so that the model's session holds it without the
// engine interface.

#include <cstdint>

namespace qel {

enum class RunState : std::int16_t { Stop = 0, Run = 1, Pause = 2, Break = 3, Error = 9 };

}  // namespace qel
