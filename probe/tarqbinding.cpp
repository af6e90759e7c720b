/*
 * Locates and loads the instrument I/O library, resolves the listed entries into one static table,
 * and maps unit kinds to discovery's own numbers. The first request does the loading; its result,
 * null included, is kept for later ones. The kind mapping works without the library being loaded.
 */
#include "probe/tarqbinding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace qel::probe {

namespace {

constexpr const char* libraryFile = "libtarq.so.1";

std::string besideThisLibrary() {
    Dl_info info{};
    // The address of a function defined here leads to the file this code was loaded from. Without
    // a slash in that path there is no directory to look in.
    if (!::dladdr(reinterpret_cast<const void*>(&tarqEntries), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path = path.substr(0, slash + 1) + libraryFile;
    return ::access(path.c_str(), F_OK) == 0 ? path : std::string();
}

void* openLibrary() {
    // A non-empty variable is final: if its file is missing, nothing else is tried.
    if (const char* named = std::getenv("QEL_TARQ_LIBRARY"); named && *named)
        return ::access(named, F_OK) == 0 ? ::dlopen(named, RTLD_NOW | RTLD_LOCAL) : nullptr;
    const std::string beside = besideThisLibrary();
    return ::dlopen(beside.empty() ? libraryFile : beside.c_str(), RTLD_NOW | RTLD_LOCAL);
}

const TarqEntries* bind() {
    void* library = openLibrary();
    if (!library) return nullptr;
    static TarqEntries entries;
    bool whole = true;
#define TARQ_PROBE_ENTRY(name)                                                               \
    if (whole) {                                                                             \
        entries.name = reinterpret_cast<decltype(entries.name)>(::dlsym(library, #name));    \
        whole = entries.name != nullptr;                                                     \
    }
#include "probe/tarqentries.def"
#undef TARQ_PROBE_ENTRY
    // Only a complete table is handed out, and the library then stays open because the pointers
    // lead into it.
    if (whole) return &entries;
    ::dlclose(library);
    return nullptr;
}

struct CardName {
    const char* text;
    int kind;
};

constexpr CardName cardNames[] = {
#define CARD_NAME(text, kind) {text, kind},
#include "probe/cardnames.def"
#undef CARD_NAME
};

}  // namespace

const TarqEntries* tarqEntries() {
    static const TarqEntries* const bound = bind();
    return bound;
}

int busKindOfUnit(int type, const char* card) {
    // The library's own kind codes, by what they name.
    switch (type) {
    case TQ_KIND_GPIB: return 2;
    case TQ_KIND_VXI: return 7;
    case TQ_KIND_SERIAL: return 3;
    case TQ_KIND_GPIO: return 10;
    case TQ_KIND_LAN: return 6;
    default: break;
    }
    std::string upper;
    for (const char* c = card; c && *c; ++c) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    // The first row whose text occurs in the upper-cased card name wins, so row order matters. A
    // null card is treated as an empty name.
    for (const CardName& name : cardNames)
        if (upper.find(name.text) != std::string::npos) return name.kind;
    return 0;
}

}  // namespace qel::probe
