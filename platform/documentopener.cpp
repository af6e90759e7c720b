/*
 * Spawns the configured opener on one document and lets a detached thread collect its exit status,
 * so the caller waits for neither.
 */
#include "platform/documentopener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

extern char** environ;

namespace qel {

namespace {

std::string opener = "xdg-open";

}  // namespace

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
    // waitpid would take 0 or -1 as a wait for other children, so the -1 of a failed start ends
    // here.
    if (pid <= 0) return;
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace qel
