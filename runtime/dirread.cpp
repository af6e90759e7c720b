/*
 * Wraps the POSIX directory calls in a handle that owns the stream and a single entry record.
 * dirOpen() reads one entry ahead, dirRead() hands that one out first and then reads on, and
 * dirClose() releases everything, so an entry is valid only until the next read or the close.
 */
#include "runtime/dirread.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qel {

struct DirHandle {
    char* pattern;
    DIR* dir;
    DirEntry entry;
    bool firstFetched;
};

namespace {

// Names longer than the record holds are cut: no POSIX file system makes one.
bool fetch(DirHandle* h) {
    const dirent* e = ::readdir(h->dir);
    if (!e) return false;
    const std::size_t n = std::min(std::strlen(e->d_name), sizeof h->entry.name - 1);
    std::memcpy(h->entry.name, e->d_name, n);
    h->entry.name[n] = '\0';
    h->entry.nameLength = static_cast<std::uint16_t>(n);
    // A five-letter name gives 11.
    h->entry.recordLength = static_cast<std::uint16_t>(n + 6);
    return true;
}

}  // namespace

DirHandle* dirOpen(const char* path) {
    if (!path || !*path) return nullptr;
    auto* h = new (std::nothrow) DirHandle{};
    if (!h) return nullptr;
    h->pattern = ::strdup(path);
    h->dir = h->pattern ? ::opendir(path) : nullptr;
    if (!h->dir) {
        std::free(h->pattern);
        delete h;
        return nullptr;
    }
    // Reading ahead turns a directory that yields no entry into a failed open.
    h->firstFetched = fetch(h);
    if (!h->firstFetched) {
        dirClose(h);
        return nullptr;
    }
    return h;
}

DirEntry* dirRead(DirHandle* handle) {
    if (!handle) return nullptr;
    if (handle->firstFetched) {
        // Cleared so that the entry read ahead is handed out once.
        handle->firstFetched = false;
        return &handle->entry;
    }
    return fetch(handle) ? &handle->entry : nullptr;
}

void dirClose(DirHandle* handle) {
    if (!handle) return;
    if (handle->dir) ::closedir(handle->dir);
    std::free(handle->pattern);
    delete handle;
}

}  // namespace qel
