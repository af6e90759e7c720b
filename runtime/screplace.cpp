/*
 * Supports replacing a file by a temporary written beside it. sc_linktarget finds the real file,
 * so that a link is not replaced by a plain file; sc_removestaletemps clears leftovers beside that
 * file, using locks to tell abandoned ones from those in use; sc_copyinto moves bytes between
 * files. The functions share no state.
 */
#include "runtime/screplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/writeall.h"

namespace qel {

namespace fs = std::filesystem;

std::optional<std::string> sc_linktarget(const std::string& name) {
    constexpr int maxLinks = 40;  // as many as the kernel follows in one path
    fs::path path(name);
    for (int followed = 0;; ++followed) {
        std::error_code ec;
        // A name that does not exist is no link either, so it ends the walk and is answered as it
        // stands.
        if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
        if (followed == maxLinks) return std::nullopt;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) return std::nullopt;
        // A relative link counts from the link's own folder: "/a/l" pointing to "b" leads to
        // "/a/b".
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path.string();
}

namespace {

// ".NAME." followed by the six characters mkostemp puts in.
bool isTemporaryOf(const char* entry, const std::string& name) {
    const std::size_t n = name.size();
    // Two dots and six characters make 8 more than the name: ".x.AbC123" has 9 for the name "x".
    if (std::strlen(entry) != n + 8 || entry[0] != '.' || entry[n + 1] != '.') return false;
    if (std::strncmp(entry + 1, name.c_str(), n) != 0) return false;
    for (const char* c = entry + n + 2; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
    return true;
}

}  // namespace

void sc_removestaletemps(const std::string& target) {
    const auto slash = target.rfind('/');
    // For a target directly under the root, the part before the slash would be empty, so "/" is
    // given outright.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, name)) continue;
        // Never follows a link, never waits on a pipe.
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Type and owner are read from the opened descriptor, and closing it also drops the lock
        // taken here.
        struct stat st {};
        // A living writer holds its lock until the temporary is put in place or removed.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

int sc_copyinto(const std::string& from, int to) {
    // O_NONBLOCK keeps the open from waiting when the name is a pipe without a writer.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        if (!writeAll(to, std::string_view(buffer, static_cast<std::size_t>(n)))) {
            error = errno;
            break;
        }
    }
    ::close(in);
    // The error was stored before the close, which may change errno. After a failure, the bytes
    // already written stay in the target.
    return error;
}

}  // namespace qel
