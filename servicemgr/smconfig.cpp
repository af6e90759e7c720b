/*
 * Turns a text file of one key and one value per line into a ManagerConfig. managerConfigPath()
 * names the file and readManagerConfig() walks it line by line, stopping at the first line it
 * refuses. Settings read before that line are thrown away too.
 */
#include "servicemgr/smconfig.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/configfolder.h"

namespace qel {

std::string managerConfigPath() {
    const std::string folder = configFolder();
    return folder.empty() ? std::string() : folder + "/qelsm.conf";
}

ManagerConfig readManagerConfig(const std::string& path, std::string& error) {
    ManagerConfig config;
    error.clear();
    std::ifstream in(path);
    std::string line;
    for (int number = 1; in && std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string key, value, extra;
        words >> key;
        if (key.empty() || key[0] == '#') continue;
        // A third word lands in extra and refuses the line, so "port 6000 # x" is an error.
        words >> value >> extra;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (value.empty() || !extra.empty()) {
            error = where + "expected one value after \"" + key + "\"";
        } else if (key == "port") {
            int port = 0;
            const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), port);
            // from_chars stops at the first non-digit: for "12x" end points at the x, which
            // refuses the value.
            if (fault != std::errc() || end != value.data() + value.size() || port < 1 || port > 65535)
                error = where + "port must be a number from 1 to 65535";
            config.port = port;
        } else if (key == "log") {
            config.logPath = value;
        } else if (key == "allow") {
            config.allowedHosts.push_back(value);
        } else {
            error = where + "unknown setting \"" + key + "\"";
        }
        if (!error.empty()) return ManagerConfig{};
    }
    return config;
}

}  // namespace qel
