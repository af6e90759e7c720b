#pragma once

// The start-up settings and the parser of the command-line words that set them, both
// read from the rows of startoptions.def. The parser never ends the process: it answers
// whether to go on or to show the usage text and end with a status, and the caller does
// that.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel {

enum class Edition : std::int32_t { development = 1, runOnly = 2 };

struct StartSettings {
    std::optional<std::string> programFile;
    bool runOption = false;
    bool autoStart = false;
    bool autoExit = false;
    bool ioConfigOnly = false;
    bool noErrorDisplay = false;
    bool secureSave = false;
    bool disallowClose = false;
    bool vga16 = false;
    bool windowPlaced = false;
    bool iconicStart = false;
    bool maximizedStart = false;
    bool runOnly = false;  // "-runonly": the development edition runs as the run-only one
    std::optional<std::string> geometry;
    std::optional<std::string> display;
    std::optional<std::string> menuFile;
    std::vector<std::string> addMenuFiles;
    std::optional<std::string> ioConfigFile;
    std::optional<std::string> installDir;
    std::optional<std::string> serviceVersionText;
    std::optional<std::string> serviceHost;
    std::optional<std::string> servicePort;
    bool debuggerWait = false;
    bool keepServiceManagers = false;
    bool recordEvents = false;
    bool playbackEvents = false;
    std::string eventFile;
    std::int8_t exitOption = 0;
    bool force50 = false;
    bool force4x = false;
    bool force3x = false;
    std::int8_t debugLevel = 0;
};

// The words the entry takes out before the main routine reads the others: each names
// a file or folder in the rest of its word. "-runonly" stays among the words but counts
// from the start, wherever it stands.
struct EntryOptions {
    std::optional<std::string> exitFile;
    std::optional<std::string> input, output, errors;
    std::optional<std::string> homeDir;
    bool runOnly = false;
    std::vector<std::string> passed;  // the other words, in their order
};

EntryOptions takeEntryOptions(const std::vector<std::string>& words);

struct StartParse {
    StartSettings settings;
    // Set when the process is to show the usage text and end with this status.
    std::optional<int> usageStatus;
    // Lines for the error stream ("unrecognized option", the debug level).
    std::string messages;
};

// Reads the words after the program name. runOnly is the edition's own (or "-runonly"
// seen before): it decides which options and combinations are refused.
StartParse parseStartOptions(const std::vector<std::string>& words, bool runOnly);

// The usage text of the edition, ending with the product title and version.
std::string startUsageText(bool runOnly, const char* productTitle);

}  // namespace qel
