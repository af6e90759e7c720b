#pragma once

// Desktop services without a window system: the recent-file list kept in the user's
// registry stand-in, and opening a document or web address with the desktop's
// associated program (platform/documentopener.h).

#include "platform/documentopener.h"  // IWYU pragma: export

namespace qel {

class StrArray;
class StrFifo;

// A new list of at most max names in stored order; empty when nothing is stored.
StrFifo* recentFileList(int max);
// Stores the names in order; false when the store cannot be written or a name holds a
// line break.
bool storeRecentFileList(const StrArray* list);

}  // namespace qel
