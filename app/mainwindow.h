#pragma once

// The main window of a start that runs the event loop: the screen driver with the
// start-up About box, then the main window in its mode, its loop until the window's
// exit command, and the closing of both.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class DispDriver;
class Workspace;
class WorkspaceFrame;
struct ScreenStartOptions;
struct StartSettings;

// Whether the start shows the About box: the development edition unless -nologo (as
// typed), -r, -s1 or -s2 was given or it runs as the run-only edition.
bool startShowsLogo(const std::vector<std::string>& words, bool runOnly);

// Whether the start ends in the event loop, so it needs the main window.
bool startRunsEventLoop(const StartSettings& s);

// The screen's options of the start.
ScreenStartOptions screenStartOptions(const StartSettings& s);

class MainWindowSession {
public:
    // Opens the screen driver and shows the About box when asked; nil, after a line on
    // the error stream, when no display can be reached or the drivers cannot be loaded.
    static std::unique_ptr<MainWindowSession> open(const StartSettings& s, bool logo);
    // The same on a driver already open (owned from now on), without the About box.
    static std::unique_ptr<MainWindowSession> adopt(const StartSettings& s, DispDriver* driver);
    ~MainWindowSession();
    MainWindowSession(const MainWindowSession&) = delete;
    MainWindowSession& operator=(const MainWindowSession&) = delete;

    // Builds the main window in the mode of the start and shows it with its Main
    // window; the About box goes. The window changes programs through the workspace.
    void build(Workspace* workspace);
    // Runs the event loop until the window ends it. first runs before, with the window
    // shown, so that a dialog it opens can be answered.
    void run(const std::function<void()>& first = {});
    DispDriver* driver() const { return driver_; }
    WorkspaceFrame* frame() const { return frame_; }

private:
    MainWindowSession(const StartSettings& s, DispDriver* driver);
    static void linkRunTools();

    class Link;

    const StartSettings& settings_;
    DispDriver* driver_ = nullptr;
    WorkspaceFrame* frame_ = nullptr;
    std::unique_ptr<Link> link_;
};

}  // namespace qel
