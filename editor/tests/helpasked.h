#pragma once

// Records the help asked for while it lives, as "file command topic"; then the editor's
// help windows show help again.

#include <string>
#include <vector>

#include "editor/helpwindows.h"
#include "toolkit/help.h"

namespace qel {

struct HelpAsked {
    HelpAsked() {
        asked().clear();
        Help::viewer(&viewer);
    }
    ~HelpAsked() { installHelpWindows(); }
    HelpAsked(const HelpAsked&) = delete;
    HelpAsked& operator=(const HelpAsked&) = delete;
    static std::vector<std::string>& asked() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void engine(const char* file, int command, const char* topic, int) {
        asked().push_back(std::string(file) + " " + std::to_string(command) + " " + (topic ? topic : "nil"));
    }
    static constexpr Help::Viewer viewer{&engine, [](const char*, const char*) {}, [] {}};
};

}  // namespace qel
