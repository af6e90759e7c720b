#pragma once

// Asking for a file to write: the file dialog, made on first use and kept by the
// caller, with OK and Cancel, the overwrite question and an optional file type.

#include <string>

namespace qel {

class FileDlg;

// Proposes the name given, else the folder last looked at; empty when cancelled.
std::string askFileToWrite(FileDlg*& dialog, const char* title, const char* proposed, const char* description = nullptr,
                           const char* filter = nullptr);

}  // namespace qel
