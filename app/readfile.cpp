/*
 * Reads a regular file into a string, checking its kind and size on the open descriptor before
 * taking any bytes. Each failure after the open closes the descriptor first and raises afterwards.
 */
#include "app/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/readall.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {

void raiseFileError(const std::string& path, int err) {
    // A call that a signal broke ends as that signal.
    if (err == EINTR) escPollSignals();
    Object::classRecord()->errorNumberWithStr(errErrnoToNumber(err), path.c_str());
}

std::string readWholeFile(const std::string& path, std::size_t maxSize) {
    // Opening a pipe that has no writer would wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) raiseFileError(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // The zeroed st is no directory, so a failed fstat reports its own errno, while a folder
        // gets EISDIR.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        raiseFileError(path, err);
    }
    if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > maxSize) {
        ::close(fd);
        if (S_ISREG(st.st_mode))
            Object::classRecord()->addErrorInfo(
                ("The file is larger than the " + std::to_string(maxSize >> 20) + " MB it may have.").c_str());
        Object::classRecord()->errorNumberWithStr(731, path.c_str());
    }
    std::string text;
    const bool ok = readAll(fd, text);
    // Saved at once, because close may change errno.
    const int err = errno;
    ::close(fd);
    if (!ok) raiseFileError(path, err);
    return text;
}

}  // namespace qel
