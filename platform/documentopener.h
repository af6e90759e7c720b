#pragma once

// Opening a document or web address with the desktop's associated program, started by
// argument vector, never through a shell.

#include <sys/types.h>

namespace qel {

// The program that opens documents, "xdg-open" unless set; looked up in PATH.
void documentOpener(const char* program);
// Starts the opener on the document; the process id, or -1 when it cannot start. The
// caller reaps it, or hands that to reapInBackground.
pid_t startDocumentOpener(const char* document);
void reapInBackground(pid_t pid);

}  // namespace qel
