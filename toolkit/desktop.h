#pragma once

// Desktop services without a window system: the recent-file list kept in the user's
// registry stand-in, and opening a document or web address with the desktop's
// associated program, started by argument vector, never through a shell.

#include <sys/types.h>

namespace qel {

class StrArray;
class StrFifo;

// A new list of at most max names in stored order; empty when nothing is stored.
StrFifo* recentFileList(int max);
// Stores the names in order; false when the store cannot be written or a name holds a
// line break.
bool storeRecentFileList(const StrArray* list);

// The program that opens documents, "xdg-open" unless set; looked up in PATH.
void documentOpener(const char* program);
// Starts the opener on the document; the process id, or -1 when it cannot start. The
// caller reaps it, or hands that to reapInBackground.
pid_t startDocumentOpener(const char* document);
void reapInBackground(pid_t pid);

}  // namespace qel
