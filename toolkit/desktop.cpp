#include "toolkit/desktop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "platform/registry.h"
#include "runtime/strfifo.h"

extern char** environ;

namespace qel {

namespace {

constexpr const char mruKey[] = "Software\\Tessaly\\Qel";
constexpr const char mruValue[] = "MRU File List";

std::string opener = "xdg-open";

}  // namespace

// The names are kept one a line: the store refuses NUL bytes.
StrFifo* recentFileList(int max) {
    StrFifo* list = StrFifo::new_();
    list->maxElements(max);
    const auto stored = registryReadText(RegistryRoot::currentUser, mruKey, mruValue);
    if (!stored) return list;
    std::size_t start = 0;
    while (start < stored->size()) {
        const std::size_t end = stored->find('\n', start);
        const std::string name = stored->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty()) list->addStr(name.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return list;
}

bool storeRecentFileList(const StrArray* list) {
    std::string value;
    for (int i = 0; list && i < list->size(); ++i) {
        const std::string name = list->strAt(i) ? list->strAt(i) : "";
        if (name.find('\n') != std::string::npos) return false;
        value += name + "\n";
    }
    return registryWriteText(RegistryRoot::currentUser, mruKey, mruValue, value);
}

void documentOpener(const char* program) { opener = program && *program ? program : "xdg-open"; }

pid_t startDocumentOpener(const char* document) {
    if (!document) return -1;
    std::string program = opener;
    std::string arg = document;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

void reapInBackground(pid_t pid) {
    if (pid <= 0) return;
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace qel
