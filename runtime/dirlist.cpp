/*
 * Keeps the entries of one directory in two parallel arrays, names_ and infos_, and completes a
 * typed path against them. open() stores the path and lists again only if its directory part
 * changed; reRead() fills and sorts the names, then tells the dependents. File status is fetched
 * per entry when strAt() first needs it, which also gives a directory's name its closing slash.
 * Slots from count_ up to capacity_ hold null in both arrays, and width_ is never less than the
 * longest name.
 */
#include "runtime/dirlist.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "runtime/classrecord.h"
#include "runtime/dirread.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "runtime/textlength.h"

namespace qel {

// The type string has one character per field, in the order the class declares them, so the two
// must change together.
QEL_DEFINE_CLASS(DirList, "^^iii***",
                 QEL_METHOD("extension:", &DirList::extension),
                 QEL_METHOD("open:", &DirList::open),
                 QEL_METHOD("reRead", &DirList::reRead),
                 QEL_METHOD("size", &DirList::size),
                 QEL_METHOD("strAt:", &DirList::strAt),
                 QEL_METHOD("createFileInfoAt:", &DirList::createFileInfoAt),
                 QEL_METHOD("firstOffsetMatching:", &DirList::firstOffsetMatching),
                 QEL_METHOD("offsetOfStr:", &DirList::offsetOfStr),
                 QEL_METHOD("deleteAt:", &DirList::deleteAt),
                 QEL_METHOD("addStr:", &DirList::addStr),
                 QEL_METHOD("addStr:length:", &DirList::addStrLength),
                 QEL_METHOD("capacity:", &DirList::capacity),
                 QEL_METHOD("computeMaxWidth", &DirList::computeMaxWidth),
                 QEL_METHOD("maxWidth", &DirList::maxWidth),
                 QEL_METHOD("fullPath", &DirList::fullPath),
                 QEL_METHOD("directoryName", &DirList::directoryName),
                 QEL_METHOD("baseName", &DirList::baseName),
                 QEL_METHOD("baseNameOffset", &DirList::baseNameOffset),
                 QEL_METHOD("autoComplete:", &DirList::autoComplete),
                 QEL_METHOD("clearFileList", &DirList::clearFileList),
                 QEL_METHOD("clear", &DirList::clear));

namespace {

// A filter names one extension (".txt") or several (".gif;*.icn;*.bmp"), compared
// ignoring case.
bool hasListedExtension(const char* name, const char* filter) {
    // Only the part from the last dot counts: "a.tar.gz" is compared as ".gz", and a name without
    // a dot never passes.
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    const std::size_t length = std::strlen(dot);
    for (const char* at = filter; *at;) {
        while (*at == '*' || *at == ';') ++at;
        const char* end = std::strchr(at, ';');
        const std::size_t n = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        if (n == length && sc_strnicmp(at, dot, static_cast<int>(n)) == 0) return true;
        // This stops on the ';' or the terminator. For "b.icn" and ".gif;*.icn", the first round
        // ends at ';', the next skips ";*" and matches ".icn".
        at += n;
    }
    return false;
}

bool startsWith(const char* name, const char* prefix, int n) { return sc_strncmp(name, prefix, n) == 0; }

}  // namespace

Object* DirList::initialize() {
    DepObject::initialize();
    return this;
}

DirList* DirList::extension(const char* filter) {
    // The new filter takes effect at the next reRead(); names already listed stay.
    extension_ = sc_strassign(extension_, filter);
    return this;
}

bool DirList::deriveDirectoryName() {
    // Reads fullPath_, so that must be set first. A missing directory part compares equal to an
    // empty one.
    char* dir = sc_dirname(fullPath_);
    // File names are case-sensitive: /a/X/ and /a/x/ are two directories.
    const bool differs = sc_strcmp(dir ? dir : "", directoryName_ ? directoryName_ : "") != 0;
    sc_free(directoryName_);
    directoryName_ = dir;
    return differs;
}

DirList* DirList::open(const char* path) {
    fullPath_ = sc_strassign(fullPath_, path);
    // A path that changes only in its file name keeps the list, along with the status already
    // fetched.
    if (deriveDirectoryName()) reRead();
    return this;
}

bool DirList::isDirectory(const char* name) const {
    // The two parts are joined without a separator, so directoryName_ has to end in its own slash.
    OwnedBlock<char> path(sc_strconcat2(directoryName_ ? directoryName_ : "", name));
    struct stat st {};
    return ::stat(path.get(), &st) == 0 && S_ISDIR(st.st_mode);
}

DirList* DirList::reRead() {
    clearFileList();
    const std::unique_ptr<DirHandle, void (*)(DirHandle*)> dir(dirOpen(directoryName_ ? directoryName_ : "."),
                                                              &dirClose);
    if (!dir) {
        // Dependents are told on failure too, because the list has already been emptied.
        changed(Change::value);
        return nullptr;
    }
    for (const DirEntry* e; (e = dirRead(dir.get()));) {
        if (std::strcmp(e->name, ".") == 0) continue;
        // The stat call comes last, so it is spent only on names that the filter rejects.
        // Directories stay listed whatever the filter says.
        if (extension_ && !hasListedExtension(e->name, extension_) && !isDirectory(e->name)) continue;
        addStrLength(e->name, e->nameLength);
    }
    // Sorting names_ alone keeps the arrays in step only because no entry has its status yet. It
    // must run before any strAt().
    sc_sortptrs(names_, count_, false, 0, [](const char* a, const char* b) { return sc_stricmp(a, b); });
    changed(Change::value);
    return this;
}

void DirList::checkIndex(int i) const {
    if (i < 0 || i >= count_) boundsErrorRange(i, 0, count_ - 1);
}

const char* DirList::strAt(int i) {
    checkIndex(i);
    // Must precede the return: fetching the status can replace names_[i] with a longer string.
    // Pointers answered earlier for this entry may then be stale.
    if (!infos_[i]) createFileInfoAt(i);
    return names_[i];
}

DirList* DirList::createFileInfoAt(int i) {
    checkIndex(i);
    OwnedBlock<char> path(sc_strconcat2(directoryName_ ? directoryName_ : "", names_[i]));
    struct stat st {};
    // On failure the entry keeps what it had. If that was null, the next strAt() tries again and
    // fileInfoAt() answers null.
    if (::stat(path.get(), &st) != 0) return this;
    auto* info = static_cast<DirFileInfo*>(sc_calloc(1, sizeof(DirFileInfo)));
    info->size = st.st_size;
    info->modified = st.st_mtime;
    info->mode = st.st_mode;
    sc_free(infos_[i]);
    infos_[i] = info;
    const int n = textLength(names_[i]);
    // The test for an existing slash keeps a second fetch from adding another: "docs" becomes
    // "docs/" once, and width_ rises to at least 5.
    if (S_ISDIR(st.st_mode) && (n == 0 || names_[i][n - 1] != '/')) {
        names_[i] = sc_strappend(names_[i], "/");
        width_ = std::max(width_, n + 1);
    }
    return this;
}

const DirFileInfo* DirList::fileInfoAt(int i) {
    strAt(i);
    return infos_[i];
}

int DirList::firstOffsetMatching(const char* prefix) const {
    if (!prefix) return -1;
    const int n = textLength(prefix);
    for (int i = 0; i < count_; ++i)
        if (sc_strnicmp(names_[i], prefix, n) == 0) return i;
    return -1;
}

int DirList::offsetOfStr(const char* text) {
    if (!text) return -1;
    const int n = textLength(text);
    for (int i = 0; i < count_; ++i) {
        if (sc_strcmp(names_[i], text) == 0) return i;
        // A directory is found with or without its slash having been added: "docs" matches
        // "docs/", while "doc" leaves "s/" and fails. The prefix test comes first to spare a
        // status fetch for unrelated names.
        if (sc_strncmp(names_[i], text, n) == 0 && std::strcmp(strAt(i) + n, "/") == 0) return i;
    }
    return -1;
}

DirList* DirList::deleteAt(int i) {
    checkIndex(i);
    const int removed = textLength(names_[i]);
    sc_free(names_[i]);
    sc_free(infos_[i]);
    std::move(names_ + i + 1, names_ + count_, names_ + i);
    std::move(infos_ + i + 1, infos_ + count_, infos_ + i);
    --count_;
    // The shift leaves the last pointer in two slots. Clearing it here avoids a double free and
    // gives the next added name an empty info slot.
    names_[count_] = nullptr;
    infos_[count_] = nullptr;
    if (removed >= width_) computeMaxWidth();
    return this;
}

DirList* DirList::addStr(const char* text) { return addStrLength(text, textLength(text)); }

DirList* DirList::addStrLength(const char* text, int n) {
    // A length beyond the text is cut to it, and a negative one becomes 0: "abc" with 10 stores
    // three bytes.
    n = std::clamp(n, 0, textLength(text));
    // Room grows from 0 to 10, then 20, then 40.
    if (count_ == capacity_) capacity(std::max(2 * capacity_, 10));
    auto* copy = static_cast<char*>(sc_malloc(static_cast<std::size_t>(n) + 1));
    if (n > 0) std::memcpy(copy, text, static_cast<std::size_t>(n));
    copy[n] = '\0';
    names_[count_++] = copy;
    width_ = std::max(width_, n);
    return this;
}

DirList* DirList::capacity(int n) {
    n = std::max(n, 0);
    // Shrinking below count_ drops the names at the end, which must be freed before the arrays
    // lose their slots.
    for (int i = n; i < count_; ++i) {
        names_[i] = static_cast<char*>(sc_free(names_[i]));
        infos_[i] = static_cast<DirFileInfo*>(sc_free(infos_[i]));
    }
    count_ = std::min(count_, n);
    const auto bytes = [n](std::size_t size) { return size * static_cast<std::size_t>(n); };
    names_ = static_cast<char**>(sc_realloc(names_, bytes(sizeof(char*))));
    infos_ = static_cast<DirFileInfo**>(sc_realloc(infos_, bytes(sizeof(DirFileInfo*))));
    for (int i = capacity_; i < n; ++i) {
        names_[i] = nullptr;
        infos_[i] = nullptr;
    }
    capacity_ = n;
    return this;
}

DirList* DirList::computeMaxWidth() {
    int longest = 0;
    for (int i = 0; i < count_; ++i) longest = std::max(longest, textLength(names_[i]));
    // One more than the longest name: a longest of 12 gives 13.
    width_ = longest + 1;
    return this;
}

int DirList::maxWidth() const { return std::max(width_, 15); }

const char* DirList::baseName() const { return fullPath_ ? sc_basename(fullPath_) : nullptr; }

DirList* DirList::autoComplete(const char* text) {
    open(text);
    // Copied because fullPath_ is extended further down.
    OwnedBlock<char> prefix(sc_strdup(baseName() ? baseName() : ""));
    const int n = textLength(prefix.get());
    OwnedBlock<char> completion;
    int matches = 0;
    int lowest = -1;
    // Names are matched as they are spelled: a completion must name an existing file.
    for (int i = count_ - 1; i >= 0; --i) {
        if (!startsWith(names_[i], prefix.get(), n)) continue;
        const char* rest = names_[i] + n;
        if (!completion) {
            completion.reset(sc_strdup(rest));
        } else {
            int shared = 0;
            while (completion.get()[shared] && completion.get()[shared] == rest[shared]) ++shared;
            // Cuts the completion back to what all matches so far share. With "rep" typed,
            // "report2" gives "ort2" and then "report1" cuts it to "ort". sc_charstart picks the
            // place of the cut.
            completion.get()[sc_charstart(completion.get(), shared)] = '\0';
        }
        ++matches;
        lowest = i;
    }
    // A single match goes through strAt() so that a directory is completed with its slash; the
    // check below then lists that directory if the directory part changed.
    if (matches == 1) completion.reset(sc_strdup(strAt(lowest) + n));
    if (completion && *completion) {
        fullPath_ = sc_strappend(fullPath_, completion.get());
        if (deriveDirectoryName()) reRead();
    }
    return this;
}

DirList* DirList::clearFileList() {
    for (int i = 0; i < count_; ++i) {
        sc_free(names_[i]);
        sc_free(infos_[i]);
    }
    names_ = static_cast<char**>(sc_free(names_));
    infos_ = static_cast<DirFileInfo**>(sc_free(infos_));
    count_ = 0;
    width_ = 0;
    // Must be 0 together with the null arrays, or the next addStrLength() would write without
    // allocating.
    capacity_ = 0;
    return this;
}

DirList* DirList::clear() {
    clearFileList();
    fullPath_ = static_cast<char*>(sc_free(fullPath_));
    directoryName_ = static_cast<char*>(sc_free(directoryName_));
    return this;
}

Object* DirList::free() {
    clear();
    extension_ = static_cast<char*>(sc_free(extension_));
    return DepObject::free();
}

}  // namespace qel
