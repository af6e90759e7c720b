// Fuzz target of the registry stand-in and the profile files kept in it. The input is
// split at NUL bytes: the registry file's text, then a key, a value name, a value and a
// second name. The file must read without crashing or hanging; a value written must read
// back as written, and writing must keep every other value of the file as it was. The same
// holds for a profile file's section named by the key.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzzinput.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace qel {
namespace {

// Under $TMPDIR, as every temporary file of the system.
std::string configFolder;

void removeConfigFolder() {
    std::remove(registryFilePath().c_str());
    std::remove((configFolder + "/qel").c_str());
    std::remove(configFolder.c_str());
}

// A private configuration folder for the whole run.
const std::string& registryFile() {
    static const std::string file = [] {
        std::string pattern = tempPattern("qelfuzz-registry");
        if (!::mkdtemp(pattern.data())) std::abort();
        configFolder = pattern;
        ::setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
        ::mkdir((configFolder + "/qel").c_str(), 0700);
        std::atexit(removeConfigFolder);
        return registryFilePath();
    }();
    return file;
}

void writeFile(std::string_view text) {
    FILE* f = std::fopen(registryFile().c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::vector<std::string_view> piecesOf(std::string_view input) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto nul = input.find('\0');
        pieces.push_back(input.substr(0, nul));
        if (nul == std::string_view::npos) return pieces;
        input.remove_prefix(nul + 1);
    }
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Reads and writes through one of the two front ends over the same file.
struct Store {
    std::optional<std::string> (*read)(std::string_view key, std::string_view name);
    bool (*write)(std::string_view key, std::string_view name, std::string_view value);
};

const Store stores[] = {
    {[](std::string_view key, std::string_view name) { return registryReadText(RegistryRoot::currentUser, key, name); },
     [](std::string_view key, std::string_view name, std::string_view value) {
         return registryWriteText(RegistryRoot::currentUser, key, name, value);
     }},
    {[](std::string_view key, std::string_view name) { return profileReadText("/etc/qel.ini", key, name); },
     [](std::string_view key, std::string_view name, std::string_view value) {
         return profileWriteText("qel.ini", key, name, value);
     }},
};

void writeAndReadBack(const Store& store, std::string_view file, std::string_view key, std::string_view name,
                      std::string_view value, std::string_view other) {
    writeFile(file);
    const auto otherBefore = store.read(key, other);
    const auto fileOtherBefore = registryReadText(RegistryRoot::localMachine, key, name);
    if (!store.write(key, name, value)) return;
    if (store.read(key, name) != std::optional<std::string>(value)) std::abort();
    if (!sameName(name, other) && store.read(key, other) != otherBefore) std::abort();
    if (registryReadText(RegistryRoot::localMachine, key, name) != fileOtherBefore) std::abort();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    const auto pieces = piecesOf(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto piece = [&pieces](std::size_t i) { return i < pieces.size() ? pieces[i] : std::string_view(); };
    writeFile(piece(0));
    registryReadText(RegistryRoot::localMachine, piece(1), piece(2));
    for (const Store& store : stores) writeAndReadBack(store, piece(0), piece(1), piece(2), piece(3), piece(4));
    return 0;
}
