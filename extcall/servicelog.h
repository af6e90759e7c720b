#pragma once

// The trace a service keeps of its client's requests while the start-up debug level
// (-x) is above 0: one line a message, "time: texts", appended to QEL_server.log in the
// temporary folder ($TMPDIR, else /tmp).

#include <string>

namespace qel {

std::string serviceLogPath();

// Nothing at debug level 0, or when the file cannot be opened as a plain file of its
// own; a nil text counts as empty.
void serviceLog(const char* a, const char* b = "", const char* c = "", const char* d = "");

}  // namespace qel
