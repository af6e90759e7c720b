/*
 * Turns a C header into callable functions and manages the shared library behind them.
 * importFromFile reads the prototypes and records the names, preRun loads the file and hands the
 * library to the functions, and they then ask it for their entry addresses. Loads are counted per
 * resolved path in one process-wide map, so several library objects can share a file while
 * libEntry and libExit run at the first hold and the last release. Dropping the library also makes
 * the functions forget their entries.
 */
#include "extcall/dlllib.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "expr/namescope.h"
#include "extcall/cheader.h"
#include "extcall/dllfunc.h"
#include "instio/syslib.h"
#include "model/namespace.h"
#include "platform/installprefix.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/scfile.h"

namespace qel {

QEL_DEFINE_CLASS(DLLLib, nullptr);

namespace {

// Holds on each loaded file, by its path: libEntry and libExit run once per real load.
std::map<std::string, int>& holds() {
    static std::map<std::string, int> counts;
    return counts;
}

using EntryPoint = long (*)();

void callIfExported(void* handle, const char* name) {
    if (auto entry = reinterpret_cast<EntryPoint>(::dlsym(handle, name))) entry();
}

bool endsWithIgnoringCase(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}

}  // namespace

std::string DLLLib::resolveLibraryPath(const std::string& saved) {
    std::string path = saved;
    // Backslashes go first, because the folder and prefix steps below look for '/' alone.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.compare(0, 10, "~installDi") == 0) {
        const std::size_t slash = path.find('/');
        // Everything before the first slash is replaced: "~installDir\lib\a.dll" becomes the
        // install prefix followed by "/lib/a.dll". With no slash the prefix alone is left.
        path = installPrefix() + (slash == std::string::npos ? "" : path.substr(slash));
    }
    std::vector<std::string> names{path};
    // The saved name is tried first, then two Linux spellings: "user/Foo.DLL" adds
    // "user/libFoo.so" and "user/libfoo.so". A base that already starts with "lib" gets no second
    // one.
    if (endsWithIgnoringCase(path, ".dll")) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        std::string base = path.substr(folder.size(), path.size() - folder.size() - 4);
        if (strncasecmp(base.c_str(), "lib", 3) != 0) base = "lib" + base;
        names.push_back(folder + base + ".so");
        std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(folder + base + ".so");
    }
    for (const std::string& name : names) {
        std::string found = SysLib::findLibrary(name.c_str());
        if (!found.empty()) return found;
    }
    return {};
}

Object* DLLLib::free() {
    dropLibrary();
    freeFunctions();
    return Library::free();
}

void DLLLib::freeFunctions() {
    for (DLLFunc* f : functions_) f->free();
    functions_.clear();
}

void DLLLib::importFromFile(const char* libraryPath, const char* headerPath, CDefines* defines) {
    // The old load and functions go before the names change; the new file is opened by the next
    // preRun.
    dropLibrary();
    freeFunctions();
    dotHName_ = headerPath ? headerPath : "";
    sharedLibFileName_ = libraryPath ? libraryPath : "";
    std::vector<CPrototype> prototypes;
    if (!dotHName_.empty()) parseCHeaderFile(dotHName_.c_str(), prototypes, defines != nullptr, defines);
    for (CPrototype& p : prototypes) functions_.push_back(DLLFunc::fromPrototype(std::move(p)));
    if (!functions_.empty()) {
        NameSpace* names = createNameSpace();
        for (DLLFunc* f : functions_) names->addNameValueType(f->name(), f, NS_USER_FUNCTION);
    }
    fileName(sharedLibFileName_.c_str());
    definitionTime_ = dotHName_.empty() ? 0 : sc_filemtime(dotHName_.c_str());
}

bool DLLLib::isLibrarySame(const char* libraryPath, const char* headerPath) const {
    const std::string path = resolveLibraryPath(libraryPath ? libraryPath : "");
    const std::string header = headerPath ? headerPath : "";
    // The library's time counts just while it is loaded, since preRun records it at the load. A
    // path that resolves to no file passes this test too.
    return strcasecmp(libraryPath ? libraryPath : "", sharedLibFileName_.c_str()) == 0 &&
           strcasecmp(header.c_str(), dotHName_.c_str()) == 0 &&
           (path.empty() || sc_filemtime(path.c_str()) == libraryTime_ || !handle_) &&
           (header.empty() || sc_filemtime(header.c_str()) == definitionTime_);
}

DLLFunc* DLLLib::functionNamed(const char* name) const {
    for (DLLFunc* f : functions_)
        if (name && strcasecmp(f->name(), name) == 0) return f;
    return nullptr;
}

Object* DLLLib::callableNamed(const char* name) const { return functionNamed(name); }

void DLLLib::preRun() {
    if (!handle_) {
        const std::string path = resolveLibraryPath(sharedLibFileName_);
        if (path.empty()) errorNumberWithStr(700, sharedLibFileName_.c_str());
        // Cleared so that a value left by an earlier call is not taken for the reason of this
        // failure. If dlopen fails without setting it, error 716 is used.
        errno = 0;
        // RTLD_NOW makes a missing symbol fail here instead of in the middle of a call, and
        // RTLD_LOCAL keeps this library's symbols from resolving those of later ones.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // Saved at once, because the calls that add error text may change errno.
            const int failure = errno;
            libraryTime_ = 0;
            addErrorInfo("Could not load dynamically linked library");
            if (const char* why = ::dlerror()) addErrorInfo(why);
            errorNumberWithStr(failure ? errErrnoToNumber(failure) : 716, sharedLibFileName_.c_str());
        }
        handle_ = handle;
        loadedPath_ = path;
        // A second object on the same path raises the count from 1 to 2 and does not run libEntry
        // again.
        if (holds()[path]++ == 0) callIfExported(handle_, "libEntry");
        libraryTime_ = sc_filemtime(path.c_str());
    }
    // Done at each pre-run, loaded just now or earlier, so functions get their library back and
    // start without turns.
    for (DLLFunc* f : functions_) {
        f->dllLib(this);
        f->initPreRun();
    }
}

void DLLLib::dropLibrary() {
    if (!handle_) return;
    auto hold = holds().find(loadedPath_);
    // libExit has to run before dlclose, while its code is still mapped. The count is kept under
    // loadedPath_, the path preRun resolved.
    if (hold != holds().end() && --hold->second == 0) {
        holds().erase(hold);
        callIfExported(handle_, "libExit");
    }
    ::dlclose(handle_);
    handle_ = nullptr;
    // Clears the entry addresses, which would otherwise point into unloaded code.
    for (DLLFunc* f : functions_) f->dllLib(nullptr);
}

void* DLLLib::cFunctionPtr(const char* name) const {
    if (!handle_) return nullptr;
    // The underscored name wins over the plain one when a library exports both.
    const std::string decorated = std::string("_") + name;
    if (void* entry = ::dlsym(handle_, decorated.c_str())) return entry;
    return ::dlsym(handle_, name);
}

void* DLLLib::stdcallFunctionPtr(const char* name, int argumentBytes) const {
    if (!handle_) return nullptr;
    // The suffix is the argument size in the 32-bit block: f with 12 bytes is sought as "_f@12",
    // then as plain "f".
    const std::string decorated = std::string("_") + name + "@" + std::to_string(argumentBytes);
    if (void* entry = ::dlsym(handle_, decorated.c_str())) return entry;
    return ::dlsym(handle_, name);
}

void* DLLLib::pascalFunctionPtr(const char* name) const {
    if (!handle_) return nullptr;
    // Pascal names are sought in upper case alone, with no fall back to the name as declared.
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return ::dlsym(handle_, upper.c_str());
}

void* DLLLib::dataPtr(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

void DLLLib::eachFunctionName(const std::function<void(const char*)>& each) const {
    for (const auto* f : functions_) each(f->name());
}

}  // namespace qel
