#pragma once

// What both Execute Program kinds share: the command line, whether to wait for the
// program's end, and the splitting of a command line into an argument vector (no shell
// is involved unless a kind asks for one). A data input named "Command" supplies the
// command line of each execution.

#include <string>
#include <vector>

#include "kinds/tfpipe.h"

namespace qel {

class ShellEsc : public TFPipe {
    QEL_CLASS(ShellEsc, TFPipe)
public:
    PropertyList* createPropertyList() override;

    const char* commandStr() const { return command_.c_str(); }
    ShellEsc* commandStr(const char* text);
    bool waitForExit() const { return wait_; }
    ShellEsc* waitForExit(bool on);
    void getComponentFrom(const char* name, Stream* reader) override;

    // Words of a command line: blanks separate them outside quotes; double and single
    // quotes group, each literal inside the other. 623 for a quote left open.
    static std::vector<std::string> createArgvList(const char* text);

protected:
    // The "Command" input's text when it has one, else the command.
    std::string commandLine() const;

    std::string command_;
    bool wait_ = true;
};

}  // namespace qel
