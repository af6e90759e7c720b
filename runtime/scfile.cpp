/*
 * Answers questions about files by path, opens, closes and writes streams, and creates temporary
 * files, all over POSIX calls. The stat questions use the path as given, while the open probes and
 * sc_fopen first make it absolute. sc_writetextfile is built on sc_fopen and sc_fclose, so their
 * raises pass through it.
 */
#include "runtime/scfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

using Text = std::unique_ptr<char, void* (*)(void*)>;

// The result frees itself with sc_free on leaving scope, also when a raise unwinds the caller.
Text absoluteText(const char* path) { return Text(sc_abspath(path), sc_free); }

bool statOf(const char* path, struct stat& st) { return path && ::stat(path, &st) == 0; }

// Non-blocking, so that a pipe without a partner answers at once.
int openProbe(const char* path, int flags) { return ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }

}  // namespace

bool sc_fileexists(const char* path) {
    struct stat st {};
    return statOf(path, st);
}

bool sc_canread(const char* path) {
    const Text abs = absoluteText(path);
    const int fd = openProbe(abs.get(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    // A directory also opens with O_RDONLY, so the open alone does not settle the answer.
    const bool file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return file;
}

bool sc_canappend(const char* path) {
    const Text abs = absoluteText(path);
    const int fd = openProbe(abs.get(), O_WRONLY | O_APPEND);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Only a missing file leads on to the folder check; any other failure, such as a denied
    // permission, is already the answer.
    if (errno != ENOENT) return false;
    // Appending would create the file: the folder must take it.
    const Text folder(sc_dirname(abs.get()), sc_free);
    return ::access(folder ? folder.get() : "/", W_OK | X_OK) == 0;
}

std::int64_t sc_filesize(const char* path) {
    struct stat st {};
    // The -1 keeps a missing file apart from an empty one, whose size is 0.
    return statOf(path, st) ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::int64_t sc_filemtime(const char* path) {
    struct stat st {};
    return statOf(path, st) ? static_cast<std::int64_t>(st.st_mtime) : 0;
}

bool sc_isdir(const char* path) {
    if (!path || !*path) return false;
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sc_chdir(const char* path) { return path && ::chdir(path) == 0; }

std::FILE* sc_fopen(const char* path, const char* mode) {
    const Text abs = absoluteText(path);
    // Files never leak into the programs the system starts.
    const std::string closeOnExec = std::string(mode ? mode : "") + "e";
    std::FILE* stream = std::fopen(abs.get(), closeOnExec.c_str());
    if (!stream) {
        // An open that a signal broke ends as that signal.
        if (errno == EINTR) escPollSignals();
        errNumberWithStr(errErrnoToNumber(errno), path);
    }
    // The system opens a directory for reading; its reads would all fail.
    struct stat st {};
    // Checked on the open stream rather than the path, so the answer concerns the very file that
    // was opened.
    if (::fstat(::fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(stream);
        errNumberWithStr(errErrnoToNumber(EISDIR), path);
    }
    return stream;
}

void sc_fclose(std::FILE* stream) {
    if (!stream) errNumber(errErrnoToNumber(EBADF));
    // Closing flushes buffered bytes, so a full disk may show up only here.
    if (std::fclose(stream) != 0) errNumber(errErrnoToNumber(errno));
}

void sc_writetextfile(const char* path, const char* text) {
    std::FILE* stream = sc_fopen(path, "w");
    const std::size_t n = sc_strlen(text);
    // An empty text skips the write and leaves the file empty, as mode "w" has already truncated
    // it.
    if (n > 0 && std::fwrite(text, 1, n, stream) != n) {
        // Saved first, because fclose may change errno.
        const int failure = errno;
        std::fclose(stream);
        errNumberWithStr(errErrnoToNumber(failure), path);
    }
    sc_fclose(stream);
}

char* sc_tempfilename() {
    const Text dir(sc_tempdir(), sc_free);
    // Avoids a double slash when the folder is the root: "/tmp" gives "/tmp/qelXXXXXX", "/" gives
    // "/qelXXXXXX". mkostemp then replaces the X's in place.
    std::string name = std::string(dir.get()) + (dir.get()[1] ? "/qelXXXXXX" : "qelXXXXXX");
    // mkostemp creates with O_EXCL and mode 0600, so a planted link is never followed.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::close(fd);
    return sc_strdup(name.c_str());
}

int sc_siblingtempfile(const std::string& target, std::string& path) {
    const auto slash = target.rfind('/');
    // "a/b" gives "a/.b.XXXXXX", "b" gives "./.b.XXXXXX" and "/b" gives "/.b.XXXXXX". Staying in
    // the target's folder lets a later rename replace it within one file system.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "" : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    path = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        path.clear();
        return -1;
    }
    // Held while the descriptor is open: sc_removestaletemps leaves a living writer's file.
    ::flock(fd, LOCK_EX | LOCK_NB);
    struct stat st {};
    mode_t mode = 0666;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 turns
        // 0666 into 0644, which fchmod then applies over the 0600 that mkostemp gave.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);
    return fd;
}

}  // namespace qel
