#pragma once

// A start in service mode (-s1 or -s2): the environment connects back to the client
// that asked a service manager for it, greets it, takes its display parameters and
// serves its requests until it says goodbye.

#include <optional>
#include <string>

namespace qel {

struct StartSettings;
class Workspace;

// The exit status: 0 after the client's goodbye, 255 when the client cannot be reached
// or the service failed (reported to the client while its link stands).
int serveClient(Workspace* workspace, const StartSettings& settings);

// The display the client names for the service's window: nothing for "default" (any
// case: the service's own), a bare machine name as its first screen.
std::optional<std::string> serviceDisplay(const char* text);

}  // namespace qel
