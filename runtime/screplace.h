#pragma once

// Replacing a file whole: where a name's file really lives, the temporaries that
// sc_siblingtempfile makes beside it, and copies that keep a file's old bytes.

#include <optional>
#include <string>

namespace qel {

// The file a name stands for, following symbolic links even when the last one points at
// nothing yet; nothing for a loop of links.
std::optional<std::string> sc_linktarget(const std::string& name);

// Removes the temporaries beside target that a killed writer left: files of
// sc_siblingtempfile's pattern, owned by this user, that no open descriptor locks.
void sc_removestaletemps(const std::string& target);

// Copies the bytes of the file at from into the open descriptor to (from its start, which
// it leaves at the end); errno of the first failure, 0 when all were copied.
int sc_copyinto(const std::string& from, int to);

}  // namespace qel
