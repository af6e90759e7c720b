#include "app/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/readall.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"

namespace qel {

void raiseFileError(const std::string& path, int err) {
    Object::classRecord()->errorNumberWithStr(errErrnoToNumber(err), path.c_str());
}

std::string readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raiseFileError(path, errno);
    struct stat st {};
    std::string text;
    const bool isDir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    const bool ok = !isDir && readAll(fd, text);
    const int err = isDir ? EISDIR : errno;
    ::close(fd);
    if (!ok) raiseFileError(path, err);
    return text;
}

}  // namespace qel
