/*
 * Derives the install folder from the path of the running executable, which Linux gives through
 * /proc/self/exe.
 */
#include "platform/installprefix.h"

#include <unistd.h>

#include <climits>

namespace qel {

std::string installPrefix() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink truncates without an error: a completely filled buffer may hold a cut path and
    // counts as unreadable.
    if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) return {};
    return installPrefixOf(std::string_view(buffer, static_cast<std::size_t>(n)));
}

std::string installPrefixOf(std::string_view program) {
    const auto slash = program.rfind('/');
    if (slash == std::string_view::npos) return {};
    std::string_view folder = program.substr(0, slash);
    const auto above = folder.rfind('/');
    if (above != std::string_view::npos && folder.substr(above + 1) == "bin") folder = folder.substr(0, above);
    // /opt/qel/bin/qel gives /opt/qel; /bin/qel leaves nothing before the slash, which means the
    // root.
    return folder.empty() ? "/" : std::string(folder);
}

}  // namespace qel
