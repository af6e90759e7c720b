/*
 * Turns a profile file and section into a registry key and hands reads and writes to the registry
 * store.
 */
#include "platform/profile.h"

#include "platform/registry.h"

namespace qel {

namespace {

// /a/set.ini with section View gives Profiles\set.ini\View, so files of one name in different
// folders share their settings.
std::string profileKey(std::string_view file, std::string_view section) {
    const auto slash = file.find_last_of('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    return "Profiles\\" + std::string(file) + "\\" + std::string(section);
}

}  // namespace

std::optional<std::string> profileReadText(std::string_view file, std::string_view section, std::string_view key) {
    return registryReadText(RegistryRoot::currentUser, profileKey(file, section), key);
}

bool profileWriteText(std::string_view file, std::string_view section, std::string_view key, std::string_view value) {
    return registryWriteText(RegistryRoot::currentUser, profileKey(file, section), key, value);
}

}  // namespace qel
