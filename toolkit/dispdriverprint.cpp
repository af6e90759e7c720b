#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/printsettings.h"

namespace qel {

std::FILE* DispDriver::openPrintFile() {
    const PrintSettings& s = printSettings();
    const std::string& command = s.printCommand;
    const std::size_t first = command.find_first_not_of(" \t");
    if (!s.printToFile || (first != std::string::npos && command[first] == '|'))
        raiseNamed(this, NamedError::printPipesUnsupported);
    const std::string name = command + "/page" + std::to_string(printSettings().printFileCounter++);
    // The default folder is in /tmp, where anyone may have made it or planted a link in
    // it: another user's writable folder is refused and a link is never followed.
    struct stat folder {};
    if (::stat(command.c_str(), &folder) == 0 && folder.st_uid != ::geteuid() && (folder.st_mode & S_IWOTH))
        errorNumberWithStr(errErrnoToNumber(EACCES), name.c_str());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file) {
        const int failure = errno;
        if (fd >= 0) ::close(fd);
        errorNumberWithStr(errErrnoToNumber(failure), name.c_str());
    }
    printFile_ = file;
    try {
        initPrintFile(file);
    } catch (...) {
        closePrintFile(file);
        throw;
    }
    return file;
}

void DispDriver::closePrintFile(std::FILE* file) {
    if (!file) return;
    std::fclose(file);
    if (file == printFile_) printFile_ = nullptr;
}

void DispDriver::initPrintFile(std::FILE*) { subclassResponsibility("initPrintFile:"); }

}  // namespace qel
