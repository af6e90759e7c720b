#pragma once

// Execute Program: starts a program and talks to it through pipes with transactions,
// writing to its standard input ("pipeout") and reading its standard output
// ("pipein"). The command is split into an argument vector and run directly; only a
// shell chosen in the program ("sh", "csh", "ksh") runs it as a shell command line.
// Waiting for the exit ends the program's input after each execution, reads what it
// still writes, and hands its exit status to an output named "Exit code".

#include "kinds/shellesc.h"

namespace qel {

class FdChannel;

class UXEsc : public ShellEsc {
    QEL_CLASS(UXEsc, ShellEsc)
public:
    void transOptions(TransBuffer& record) const override;
    enum Shell : int { NoShell = 0, Sh = 1, Csh = 2, Ksh = 3 };

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;

    int shellValue() const;
    UXEsc* shellValue(int shell);
    Enum* shell() const { return shell_; }
    int defaultShellValue() const { return NoShell; }

    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // Ends the running child and what it started, without waiting for it.
    void killChild();

    void openForRead() override;
    void openForWrite() override;
    void execute() override;
    NPortDevice* postRun(bool endedInError) override;

private:
    // Starts the program unless it runs; the read path gets its output, the write
    // path its input.
    void startChild();
    void endChild(bool wait);
    FdChannel* childChannel() const;

    Enum* shell_ = nullptr;
    // The shell the running child was started under.
    int childShell_ = NoShell;
    int exitStatus_ = -1;
};

}  // namespace qel
