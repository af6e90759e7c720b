#pragma once

// The service manager's configuration file: which port it listens on, where it logs,
// and which other hosts may reach it. Without the file, or without an "allow" line, it
// listens on the loopback address only.
//
//     # comment
//     port 4789
//     log /tmp/qelsm.log
//     allow lab-pc.example.com
//     allow 192.168.1.20

#include <string>
#include <vector>

namespace qel {

struct ManagerConfig {
    int port = 4789;
    std::string logPath = "/tmp/qelsm.log";
    std::vector<std::string> allowedHosts;
};

// The file beside Qel's other configuration files: qelsm.conf in configFolder().
std::string managerConfigPath();

// A missing file gives the defaults. A line that cannot be read fills error with its
// number and why, and the answer is the defaults.
ManagerConfig readManagerConfig(const std::string& path, std::string& error);

}  // namespace qel
