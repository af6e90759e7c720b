#pragma once

// The editor's main window as qel builds it, on the X server DISPLAY names, else on an
// Xvfb of the benchmark's own that ends with it.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/installlayers.h"
#include "app/mainwindow.h"
#include "app/startoptions.h"
#include "app/workspace.h"
#include "editor/workspaceframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mswindow.h"

namespace qel {

struct XServer {
    XServer() {
        if (std::getenv("DISPLAY")) return;
        const std::string display = ":" + std::to_string(60 + getpid() % 30);
        const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "1024x768x24", nullptr};
        if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~XServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid_t pid = 0;
};

struct EditorSession {
    EditorSession(const char* geometry, bool debugging) {
        unsetenv("QT_QPA_PLATFORM");
        installLayers();
        // The screen driver linked in: a benchmark has no module folder beside it.
        DispDriver* driver = MSWindow::openGeometry(nullptr, geometry);
        if (!driver) return;
        window = MainWindowSession::adopt(settings, driver);
        workspace.reset(installWorkspace());
        workspace->configPreferredExecuteEngine();
        if (debugging) workspace->enableDebugging();
        window->build(workspace.get());
        // On the screen, as the editor's loop puts it, so that the views' redraws are drawn
        // and counted.
        driver->setErased(false);
    }
    ~EditorSession() {
        window.reset();
        workspace.reset();
    }
    bool open(const std::string& path) {
        if (!window) return false;
        window->frame()->getProgramFrom(path.c_str());
        return window->frame()->rootContext() != nullptr;
    }

    XServer x;
    StartSettings settings;
    Owned<Workspace> workspace;
    std::unique_ptr<MainWindowSession> window;
};

}  // namespace qel
