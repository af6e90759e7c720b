#pragma once

// Reading a directory one entry at a time. The entry record is reused by each read.

#include <cstdint>

namespace qel {

struct DirEntry {
    std::uint16_t recordLength;  // name length + 6
    std::uint16_t nameLength;
    char name[261];
};

struct DirHandle;

// Nil for a nil or empty path, when memory cannot be had or the directory cannot be read.
// The first entry is fetched at once.
DirHandle* dirOpen(const char* path);
// The next entry, or nil when there are no more.
DirEntry* dirRead(DirHandle* handle);
void dirClose(DirHandle* handle);

}  // namespace qel
