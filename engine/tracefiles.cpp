#include "engine/tracefiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/scinstall.h"
#include "runtime/scmemory.h"

namespace qel {

namespace {

const char* const names[] = {"split.debug", "blobs.debug", "guard.debug", "pcode.debug", "stats.debug"};

int createExclusively(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// An old file of the name, or whatever stands there, is unlinked (never followed) and
// the file made again; losing a race to another creator leaves no trace file.
std::FILE* createTrace(const std::string& path) {
    int fd = createExclusively(path);
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = createExclusively(path);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "w");
    if (!stream) ::close(fd);
    return stream;
}

}  // namespace

std::string TraceFiles::pathOf(Trace trace) {
    char* dir = sc_tempdir();
    std::string path(dir);
    sc_free(dir);
    if (path.empty() || path.back() != '/') path += '/';
    return path + names[static_cast<int>(trace)];
}

std::FILE* TraceFiles::file(Trace trace) {
    std::FILE*& f = files_[static_cast<int>(trace)];
    if (!f) f = createTrace(pathOf(trace));
    return f;
}

std::FILE* TraceFiles::reopen(Trace trace) {
    std::FILE*& f = files_[static_cast<int>(trace)];
    if (f) std::fclose(f);
    f = nullptr;
    return file(trace);
}

void TraceFiles::closeAll() {
    for (std::FILE*& f : files_) {
        if (f) std::fclose(f);
        f = nullptr;
    }
}

}  // namespace qel
