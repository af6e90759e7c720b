#pragma once

// Asking for a file to write or to read: the file dialog, made on first use and kept by
// the caller, with OK and Cancel, and for writing the overwrite question and an optional
// file type.

#include <string>

namespace qel {

class FileDlg;

// Proposes the name given, else the folder last looked at; empty when cancelled.
std::string askFileToWrite(FileDlg*& dialog, const char* title, const char* proposed, const char* description = nullptr,
                           const char* filter = nullptr);
// A file that exists, not a secured copy; starts where the dialog last looked; empty when
// cancelled.
std::string askFileToRead(FileDlg*& dialog, const char* title);

}  // namespace qel
