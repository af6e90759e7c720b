#pragma once

// The registry of a machine that has none: named text values under key paths such as
// "Software\Tessaly\Qel\5.0", kept in one text file of the user's configuration
// folder. Key paths and value names match ignoring ASCII case, as registry names do.
//
// The file holds a section per key and a line per value:
//   [HKEY_LOCAL_MACHINE\Software\Tessaly\Qel\5.0]
//   "BaseDir"="/opt/qel"
// Quoted texts take the escapes \\ \" \n \r \t and \xHH. Lines that do not parse are
// passed over when reading and kept as they are when writing.

#include <optional>
#include <string>
#include <string_view>

namespace qel {

enum class RegistryRoot { localMachine, currentUser };

// $XDG_CONFIG_HOME/qel/registry, with ~/.config for a missing or relative
// XDG_CONFIG_HOME; empty when no absolute folder is known.
std::string registryFilePath();

// The value; nothing when the file, the key or the value is missing or unreadable.
std::optional<std::string> registryReadText(RegistryRoot root, std::string_view key, std::string_view name);

// Sets the value, creating the key, and replaces the file in one step. False when the
// file cannot be read back or written, or when a text holds a NUL byte (or the key
// a line break): nothing is changed then.
bool registryWriteText(RegistryRoot root, std::string_view key, std::string_view name, std::string_view value);

}  // namespace qel
