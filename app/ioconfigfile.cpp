/*
 * Picks the I/O configuration path, makes a first file from the installed default, reads it
 * through SysConfig and later drops what was configured. An empty path, which stands for no
 * configuration folder, makes both the copy and the read do nothing.
 */
#include "app/ioconfigfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/readfile.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "platform/configfolder.h"
#include "platform/writeall.h"
#include "runtime/scfile.h"
#include "runtime/scinstall.h"
#include "textio/iopath.h"

namespace qel {

std::string ioConfigFilePath(const std::optional<std::string>& named) {
    if (named) return *named;
    const std::string folder = configFolder();
    return folder.empty() ? std::string() : folder + "/qel.io";
}

void copyDefaultIoConfig(const std::string& path) {
    struct stat st {};
    // Only ENOENT goes on: a stat that fails for another reason does not prove that the user has
    // no file.
    if (path.empty() || ::stat(path.c_str(), &st) == 0 || errno != ENOENT) return;
    if (!installDir || !*installDir || ::stat(installDir, &st) != 0) return;
    const std::string source = std::string(installDir) + "/dqel.io";
    // No default installed: nothing to copy, and nothing to report at every start.
    if (::stat(source.c_str(), &st) != 0 && errno == ENOENT) return;
    // Read before the folder and the file are made, so a default that cannot be read leaves
    // nothing behind.
    const std::string text = readWholeFile(source);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // O_EXCL: a file that appeared meanwhile is the user's and stays as it is.
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        if (errno == EEXIST) return;
        raiseFileError(path, errno);
    }
    const bool written = writeAll(out, text);
    // Kept now, since close and unlink may change errno.
    const int writeErr = errno;
    ::close(out);
    // A file cut short would pass for the user's own at the next start and never be replaced.
    if (!written) {
        ::unlink(path.c_str());
        raiseFileError(path, writeErr);
    }
}

void readIoConfig(const std::string& path, bool named) {
    if (path.empty()) return;
    SysConfig::configFilePath(path);
    if (named || sc_fileexists(path.c_str())) SysConfig::readSysConfig();
}

void releaseIoConfig() {
    IOPath::clearConfigList();
    IODriver::removeAll();
    IODevCreat::dropManager();
    SysConfig::dropTarq();
}

}  // namespace qel
