#pragma once

#include <string>

namespace qel {

// The folder of Qel's configuration files: $XDG_CONFIG_HOME/qel, with ~/.config for a
// missing or relative XDG_CONFIG_HOME; empty when no absolute folder is known.
std::string configFolder();

}  // namespace qel
