#pragma once

// Profile files of a machine that has none: a section of a profile file is kept as a
// key of the registry stand-in, "Profiles\<file name>\<section>" of the current user,
// so that the settings live in the user's configuration folder whatever folder the
// program is installed in. Only the file's last path component names it.

#include <optional>
#include <string>
#include <string_view>

namespace qel {

// The value; nothing when the file, the section or the key is missing.
std::optional<std::string> profileReadText(std::string_view file, std::string_view section, std::string_view key);

// False when the value could not be stored.
bool profileWriteText(std::string_view file, std::string_view section, std::string_view key, std::string_view value);

}  // namespace qel
