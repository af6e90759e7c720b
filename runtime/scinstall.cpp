/*
 * Sets the edition's globals and finds the folders that paths are resolved against.
 * sc_seteditionglobals empties installDir, so it has to run before that text is filled in. The
 * folder functions answer new texts that the caller frees, except sc_getinstalldir, which fills
 * the caller's buffer.
 */
#include "runtime/scinstall.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/installprefix.h"
#include "platform/registry.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

std::int32_t edition = 1;
bool runOnly = false;
const char* productTitle = "Xo Qel";
char* installDir = nullptr;
char* homeDir = nullptr;
char* startDir = nullptr;

namespace {

char* withoutTrailingSeparator(const char* path) {
    char* copy = sc_strdup(path);
    // Stopping at one character keeps a lone "/", while "/home/me//" becomes "/home/me".
    for (std::size_t n = std::strlen(copy); n > 1 && copy[n - 1] == '/'; --n) copy[n - 1] = '\0';
    return copy;
}

}  // namespace

void sc_seteditionglobals() {
    runOnly = edition == 2;
    productTitle = runOnly ? "Xo Qel RunTime" : "Xo Qel";
    installDir = sc_strassign(installDir, "");
}

char* sc_productregkey(std::int32_t forEdition) {
    const char* product = forEdition == 2 ? "Software\\Tessaly\\Qel RunTime" : "Software\\Tessaly\\Qel";
    return sc_strconcat3(product, "\\", "5.0");
}

char* sc_getinstalldir(std::int32_t forEdition, char* buffer, int size) {
    if (!buffer || size < 1) return buffer;
    const std::unique_ptr<char, void* (*)(void*)> key(sc_productregkey(forEdition), sc_free);
    const std::string dir = registryReadText(RegistryRoot::localMachine, key.get(), "BaseDir").value_or(installPrefix());
    // Tested first because sc_strncpytobuf would cut a long folder short instead of leaving it
    // out.
    sc_strncpytobuf(buffer, dir.size() < static_cast<std::size_t>(size) ? dir.c_str() : "", size);
    return buffer;
}

char* sc_getcwd() {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return sc_strdup(".");
    char* answer = withoutTrailingSeparator(cwd);
    // Given a null buffer, getcwd allocates with malloc, so the block goes back through std::free.
    std::free(cwd);
    return answer;
}

char* sc_gethomedir() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, and installDir then takes its place.
    return withoutTrailingSeparator(home && *home ? home : installDir ? installDir : "");
}

char* sc_tempdir() {
    const char* dir = std::getenv("TMPDIR");
    return withoutTrailingSeparator(dir && dir[0] == '/' ? dir : "/tmp");
}

}  // namespace qel
