#pragma once

// An X server of the walkthrough's own (Xvfb on a free display, with twm when asked),
// the programs the walkthrough starts on it, and pictures of its root window. Every
// process started here ends with the session.

#include <sys/types.h>

#include <string>
#include <vector>

#include "app/tests/walkthrough/picture.h"

namespace qel {

// A program run as a child; it is killed when the object goes.
class Child {
public:
    Child() = default;
    // Standard output and error go to the files named (nothing: inherited).
    Child(const std::vector<std::string>& argv, const std::string& out, const std::string& err);
    ~Child();
    Child(Child&& other) noexcept : pid_(other.pid_), exitCode_(other.exitCode_) { other.pid_ = 0; }
    Child& operator=(Child&& other) noexcept;

    bool started() const { return pid_ > 0; }
    // Whether it is still running; false once it ended (its status is then reaped).
    bool running();
    // Its exit code once it ended by exit; -1 while it runs or when a signal ended it.
    int exitCode() const { return exitCode_; }

private:
    pid_t pid_ = 0;
    int exitCode_ = -1;
};

class XSession {
public:
    // Starts the server (and twm); DISPLAY names it from then on. folder holds logs.
    XSession(const std::string& folder, bool windowManager, int width, int height);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ready() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }
    // What the screen shows inside the box (root coordinates).
    Picture grab(Box box);
    // The window's inside in root coordinates; empty when it is gone.
    Box windowBox(unsigned long window);

private:
    std::string folder_;
    std::string name_;
    Child server_;
    Child windowManager_;
    void* display_ = nullptr;
};

// Runs a program to its end: its standard output.
std::string runToEnd(const std::vector<std::string>& argv, const std::string& folder);

}  // namespace qel
