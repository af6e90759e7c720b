// Fuzz target of the path texts that programs, dialogs and settings name files with: the
// input is taken as a path and passes through every path function, with home, install
// and start folders set. It must never crash or leak. Normalising and making absolute
// change nothing a second time, and a normal path holds no prefix left to expand; a path
// split into folder and name joins back to itself, and a path inside an install folder is
// found again from its part inside it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"

namespace qel {
namespace {

using Text = OwnedBlock<char>;

std::string textOf(const Text& t) { return t ? t.get() : "(nil)"; }

void checkPath(const char* path) {
    const Text normal(sc_normpath(path));
    // A normal path has its prefixes expanded: none may appear in it.
    if (textOf(Text(sc_normpath(normal.get()))) != textOf(normal) ||
        textOf(Text(sc_expandpath(normal.get()))) != textOf(normal))
        std::abort();
    const Text absolute(sc_abspath(path));
    if (!sc_isabspath(absolute.get()) || textOf(Text(sc_abspath(absolute.get()))) != textOf(absolute)) std::abort();
    if (!sc_samepath(path, absolute.get())) std::abort();
    Text(sc_expandpath(path));
    sc_extension(path);
    sc_isexamplepath(path);

    if (const Text folder{sc_dirname(path)}) {
        if (textOf(Text(sc_joinpath(sc_basename(path), folder.get()))) != path) std::abort();
    } else if (sc_basename(path) != path) {
        std::abort();
    }

    for (int kind = installRoot; kind <= installDriverHelp; ++kind) {
        const Text inside(sc_installrelpath(path, kind));
        if (!inside != !sc_isininstalldir(path, kind)) std::abort();
        if (inside && textOf(Text(sc_installpath(inside.get(), kind))) != textOf(absolute)) std::abort();
    }
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    static const bool placed = [] {
        installDir = sc_strdup("/opt/qel");
        homeDir = sc_strdup("/home/user/");
        startDir = sc_strdup("/home/user/work");
        return true;
    }();
    (void)placed;
    const std::string path(reinterpret_cast<const char*>(data), size);
    checkPath(path.c_str());
    return 0;
}
