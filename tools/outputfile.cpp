#include "tools/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/readall.h"
#include "platform/writeall.h"
#include "runtime/scfile.h"
#include "runtime/screplace.h"

namespace qel {

namespace {

bool truncateTo(int fd, off_t size) { return ::ftruncate(fd, size) == 0; }

// Rewrites a regular file where it stands. The bytes that make it longer go first, so a
// full disk stops the writing before any old byte has changed; a failure after that
// writes the old bytes back.
bool rewriteInPlace(int fd, std::string_view text) {
    std::string old;
    if (!readAll(fd, old)) return false;  // freshly opened: reads from the start
    const auto oldSize = static_cast<off_t>(old.size());
    if (text.size() > old.size() && !writeAllAt(fd, text.substr(old.size()), static_cast<long long>(old.size()))) {
        truncateTo(fd, oldSize);
        return false;
    }
    const std::string_view overlap = text.substr(0, std::min(text.size(), old.size()));
    if (writeAllAt(fd, overlap, 0) && truncateTo(fd, static_cast<off_t>(text.size()))) return true;
    writeAllAt(fd, old, 0);
    truncateTo(fd, oldSize);
    return false;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& name) {
    const std::optional<std::string> target = sc_linktarget(name);
    if (!target) return false;
    struct stat existing {};
    const bool exists = ::stat(target->c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        target_ = *target;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        return fd_ >= 0;
    }
    fd_ = sc_siblingtempfile(*target, temporary_);
    if (fd_ < 0) return exists && openInPlace(*target);
    target_ = *target;
    return true;
}

bool OutputFile::openInPlace(const std::string& name) {
    // Read as well as written: the old bytes are what a failed write puts back.
    fd_ = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) discard();
    if (fd_ < 0) return false;
    target_ = name;
    inPlace_ = true;
    return true;
}

bool OutputFile::commit(std::string_view text) {
    const bool written = inPlace_ ? rewriteInPlace(fd_, text) : writeAll(fd_, text);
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
