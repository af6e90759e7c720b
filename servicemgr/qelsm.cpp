// qelsm: the service manager that starts services for remote-function clients.

#include <signal.h>

#include <cstdio>
#include <string>

#include "runtime/classregistry.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "servicemgr/servicemanager.h"

// The exit status is 2 when the configuration cannot be read, else what listen() or run() answers.
int main(int argc, char** argv) {
    using namespace qel;
    registerProgramClasses();
    msgStartRuntime(0, 0);
    errorState.errorReporter = nullptr;
    // Services are not waited for: the system reaps them.
    ::signal(SIGCHLD, SIG_IGN);

    const ManagerOptions options = parseManagerOptions(argc, argv);
    std::string configError;
    const ManagerConfig config = readManagerConfig(managerConfigPath(), configError);
    // Checked before the log is opened, because the log's path comes from this same configuration;
    // the message therefore goes to stderr.
    if (!configError.empty()) {
        std::fprintf(stderr, "qelsm: %s\n", configError.c_str());
        return 2;
    }
    const ManagerLog log(config.logPath);
    if (options.verbose) {
        log.line("Command line params passed to qelsm:");
        for (int i = 0; i < argc; ++i) log.line("  argv[" + std::to_string(i) + "] = '" + argv[i] + "'");
    }
    ServiceManager manager(options, config);
    // A nonzero status (255 or 254) ends the program here, so run() starts only with a bound
    // socket.
    if (const int status = manager.listen()) return status;
    return manager.run();
}
