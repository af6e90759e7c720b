/*
 * Finds installed instrument drivers by listing the folders inside the framework folder. Every
 * search starts from the sorted folder list, drops the names known to hold no driver, and then
 * either matches a name loosely or collects the rest for a dialog. The disk is read anew on each
 * call, so nothing is cached between them.
 */
#include "instio/pnpdrivers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace qel {

namespace {

namespace fs = std::filesystem;

// Folders of the framework that hold no driver; "support" only where drivers are offered.
constexpr const char* notDrivers[] = {"lib", "LIB", "kbase", "KBASE", "include", "INCLUDE", "bin", "BIN"};

// The comparison is exact, so only the two spellings in the table are left out; a folder called
// Lib would pass.
bool isNotDriver(const std::string& entry) {
    return std::find_if(std::begin(notDrivers), std::end(notDrivers), [&](const char* n) { return entry == n; }) !=
           std::end(notDrivers);
}

std::string pnpUpper(const std::string& text) {
    std::string out = text.substr(0, 127);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The folders of the framework folder in name order; nothing when it cannot be listed.
std::optional<std::vector<std::string>> driverFolders() {
    // An empty optional means the folder could not be listed, an empty vector that it holds no
    // folders; pnpDriverChoices offers "Unknown" only in the second case.
    std::error_code error;
    fs::directory_iterator it(pnpFrameworkFolder(), error);
    if (error) return std::nullopt;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : it) {
        std::error_code ignored;
        if (entry.is_directory(ignored)) names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, and findPnpDriverPathFrom takes the first match,
    // so sorting keeps its answer stable.
    std::sort(names.begin(), names.end());
    return names;
}

// The function panel file the driver loader reads (".fp"), or as other systems name it.
bool hasPanelFile(const std::string& folder) {
    const std::string base = pnpFrameworkFolder() + folder + "/" + folder;
    std::error_code ignored;
    return fs::is_regular_file(base + ".fp", ignored) || fs::is_regular_file(base + ".FP", ignored);
}

}  // namespace

std::string pnpFrameworkFolder() {
    const char* set = std::getenv("VXIPNPPATH");
    std::string folder = set && *set ? set : "/opt/vxipnp/";
    if (folder.back() != '/') folder += '/';
    return folder + "linux/";
}

bool subStringOf(const std::string& directory, const char* name) {
    if (!name) return false;
    std::string t = pnpUpper(name);
    const std::string s = pnpUpper(directory);
    if (s.find(t) != std::string::npos) return true;
    const std::size_t from =
        std::find_if(t.begin(), t.end(), [](char c) { return !std::isalpha(static_cast<unsigned char>(c)); }) - t.begin();
    // A name of letters only has no tail to try, and an empty tail would be found in every folder
    // name.
    if (from >= t.size()) return false;
    if (s.find(t.substr(from)) != std::string::npos) return true;
    while (t.size() > 1 && !std::isdigit(static_cast<unsigned char>(t.back()))) t.pop_back();
    // For AB1234A the tries are AB1234A, 1234A and 1234. A name without digits is trimmed to one
    // character, so the length test must come before the tail is taken.
    return from < t.size() && s.find(t.substr(from)) != std::string::npos;
}

std::string findPnpDriverPathFrom(const std::string& name, const std::string& modelName) {
    const std::string& wanted = name.empty() ? modelName : name;
    // An empty text would match the first folder that is not excluded.
    if (wanted.empty()) return {};
    const auto folders = driverFolders();
    if (!folders) return {};
    for (const std::string& f : *folders)
        if (!isNotDriver(f) && subStringOf(f, wanted.c_str())) return f;
    return {};
}

std::vector<std::string> pnpDriverChoices() {
    std::vector<std::string> names;
    const auto folders = driverFolders();
    if (!folders) return names;
    for (const std::string& f : *folders)
        if (!isNotDriver(f) && f != "support" && f != "SUPPORT" && hasPanelFile(f)) names.push_back(f);
    names.emplace_back("Unknown");
    return names;
}

std::vector<std::string> pnpDriverFolders() {
    std::vector<std::string> names;
    const auto folders = driverFolders();
    if (!folders) return names;
    bool haveVisa = false;
    for (const std::string& f : *folders) {
        if (isNotDriver(f)) continue;
        if (f == "xovisa")
            haveVisa = true;
        else
            names.push_back(f);
    }
    if (haveVisa) names.emplace_back("xovisa");
    return names;
}

}  // namespace qel
