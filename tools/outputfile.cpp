#include "tools/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qel {

namespace {

// Where the file that a name stands for lives: a symbolic link is replaced through to
// what it points at, not turned into a plain file.
std::string resolved(const std::string& name) {
    std::error_code ec;
    const auto path = std::filesystem::canonical(name, ec);
    return ec ? name : path.string();
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& name) {
    struct stat existing {};
    const bool exists = ::stat(name.c_str(), &existing) == 0;
    if (!exists || S_ISREG(existing.st_mode)) {
        target_ = exists ? resolved(name) : name;
        const std::filesystem::path path(target_);
        std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
        fd_ = ::mkstemp(pattern.data());
        if (fd_ >= 0) {
            temporary_ = pattern;
            // The replacement gets the mode the file has, or that a new file would get.
            ::fchmod(fd_, exists ? existing.st_mode & 07777 : 0666 & ~currentUmask());
            return true;
        }
        // A folder that takes no new files may still hold a file that can be written.
        if (!exists) return false;
    }
    target_ = name;
    fd_ = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd_ >= 0;
}

bool OutputFile::commit(std::string_view text) {
    const bool written = writeAll(fd_, text);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!written || !closed) {
        discard();
        return false;
    }
    if (!temporary_.empty()) {
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            discard();
            return false;
        }
        temporary_.clear();
    }
    return true;
}

void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace qel
