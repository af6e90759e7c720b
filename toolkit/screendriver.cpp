#include "toolkit/screendriver.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace qel {

namespace {

// The module beside the library this code is linked into, wherever that was installed.
std::string modulePath() {
    Dl_info self{};
    std::string path;
    if (dladdr(reinterpret_cast<void*>(&screenDriverOpener), &self) && self.dli_fname) path = self.dli_fname;
    const std::string::size_type slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + QEL_DRIVER_MODULE;
}

}  // namespace

ScreenDriverOpener screenDriverOpener() {
    static ScreenDriverOpener opener = nullptr;
    if (opener) return opener;
    // Loaded for good: the module's classes and the window system stay until the exit.
    const std::string path = modulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) opener = reinterpret_cast<ScreenDriverOpener>(dlsym(module, "qelOpenScreenDriver"));
    if (!opener) std::fprintf(stderr, "The screen driver cannot be loaded: %s\n", dlerror());
    return opener;
}

DispDriver* openScreenDriver(const ScreenStartOptions& options, const char* display, const char* geometry) {
    const ScreenDriverOpener open = screenDriverOpener();
    return open ? open(&options, display, geometry) : nullptr;
}

}  // namespace qel
