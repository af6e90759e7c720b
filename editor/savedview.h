#pragma once

// What windows and frames share in their blocks of a program file: a view's block under
// its key, and the description entry.

namespace qel {

class Object;
class Stream;
class StrArray;
class View;

// The view's own block, or, for a view not built yet, the text it was read from, written
// back unchanged; nothing when there is neither.
void putViewBlock(Stream* writer, int level, const char* key, View* v, const char* info);

// The rest of the block being read, kept as text in place of what the field held (an older
// description's lines as they stand).
void rememberBlockInto(char*& field, Stream* reader);

// The lines of a "description" entry (a count n, an indent k, then n lines, each less
// its first k characters); nil, with a caution from the owner, for a damaged count. The
// caller owns the lines.
StrArray* readSavedDescription(Object* owner, Stream* reader);

}  // namespace qel
