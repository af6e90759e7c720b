#include "servicemgr/smlog.h"

#include <cstdio>
#include <ctime>

namespace qel {

void ManagerLog::line(const std::string& text) const {
    std::FILE* file = std::fopen(path_.c_str(), "a");
    if (!file) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[128];
    // The C library's date and time of the C locale (its %c), with the whole year.
    if (std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &local) == 0) stamp[0] = '\0';
    std::fprintf(file, "%s: %s\n", stamp, text.c_str());
    std::fclose(file);
}

}  // namespace qel
