#include "extcall/servicelog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "runtime/errors.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"

namespace qel {

std::string serviceLogPath() {
    char* dir = sc_tempdir();
    const std::string path = std::string(dir) + (dir[1] ? "/" : "") + "QEL_server.log";
    sc_free(dir);
    return path;
}

void serviceLog(const char* a, const char* b, const char* c, const char* d) {
    if (errorState.debugLevel == 0) return;
    // A fixed name in a folder every user may write to: never through a link, and only
    // into a plain file.
    const int fd = ::open(serviceLogPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char when[64] = "";
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        // The C library's date and time of the C locale, with the whole year.
        std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
        const auto text = [](const char* p) { return p ? p : ""; };
        const std::string line = std::string(when) + ": " + text(a) + text(b) + text(c) + text(d) + "\n";
        // One write, so that the lines of services sharing the file do not mix.
        [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    }
    ::close(fd);
}

}  // namespace qel
