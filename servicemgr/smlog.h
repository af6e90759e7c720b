#pragma once

// The service manager's log: each line appended with the local time, the file opened
// and closed for every line, so it can be read or removed while the manager runs. A
// file that cannot be opened is skipped.

#include <string>

namespace qel {

class ManagerLog {
public:
    explicit ManagerLog(std::string path) : path_(std::move(path)) {}
    void line(const std::string& text) const;

private:
    std::string path_;
};

}  // namespace qel
