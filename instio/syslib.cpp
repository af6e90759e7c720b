/*
 * Resolves a library name to a readable file, loads that file and looks up entry points in it.
 * Attaching a different name first closes the library held so far, then records the name, searches
 * for the file and opens it. Lookups go through the handle this leaves behind and yield null while
 * there is none; the raising lookup is built on the plain one and turns that null into an error.
 */
#include "instio/syslib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/installprefix.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(SysLib, nullptr);

namespace {

bool isLibraryFile(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace

std::string SysLib::findLibrary(const char* name) {
    if (!name || !*name) return {};
    if (std::strchr(name, '/')) return isLibraryFile(name) ? std::string(name) : std::string();
    std::string folders;
    if (const char* path = std::getenv("LD_LIBRARY_PATH")) folders = path;
    const std::string prefix = installPrefix();
    if (!prefix.empty()) folders += ":" + prefix + "/lib";
    folders += ":/usr/local/lib:/usr/lib/x86_64-linux-gnu:/lib/x86_64-linux-gnu:/usr/lib:/lib";
    std::string_view rest(folders);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // For the last folder find gives npos, so substr took the whole remainder and rest becomes
        // empty, which ends the loop.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // With LD_LIBRARY_PATH unset the list starts with a colon, and the empty folder before it
        // would otherwise make the candidate "/name".
        if (folder.empty()) continue;
        std::string candidate = std::string(folder) + "/" + name;
        if (isLibraryFile(candidate)) return candidate;
    }
    return {};
}

SysLib* SysLib::attachLibrary(const char* name) {
    if (!name) name = "";
    if (fileName_ && std::strcmp(fileName_, name) == 0) return this;
    dropLibrary();
    fileName_ = sc_strassign(fileName_, name);
    const std::string path = findLibrary(name);
    if (path.empty()) errorNumberWithStr(700, name);
    // Cleared so that a nonzero value after a failed dlopen comes from this load and not from an
    // earlier call.
    errno = 0;
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // Saved before addErrorInfo, which could change errno.
        const int failure = errno;
        addErrorInfo("Could not load dynamically linked library");
        errorNumberWithStr(failure ? errErrnoToNumber(failure) : 716, name);
    }
    return this;
}

void* SysLib::findFunctionPtr(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

void* SysLib::getAnyFunctionPtr(const char* name) const {
    void* entry = findFunctionPtr(name);
    if (!entry) raiseNamed(this, NamedError::functionNotLoadable, name);
    return entry;
}

SysLib* SysLib::dropLibrary() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
    return this;
}

Object* SysLib::free() {
    fileName_ = static_cast<char*>(sc_free(fileName_));
    dropLibrary();
    return super::free();
}

}  // namespace qel
