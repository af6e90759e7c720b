/*
 * Derives the configuration folder from the environment alone; a relative HOME is passed over too,
 * and no folder is created.
 */
#include "platform/configfolder.h"

#include <cstdlib>

namespace qel {

std::string configFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return std::string(config) + "/qel";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.config/qel";
    return {};
}

}  // namespace qel
