#pragma once

// Execute Program (PC): starts a program from a command line (by argument vector, no
// shell) in a chosen working directory, and waits for its end or lets it run on. It
// has no transactions and no outputs; a "Command" input supplies the command line. The
// wait ends with Stop as every other wait does.

#include <string>

#include "kinds/shellesc.h"

namespace qel {

class PCEsc : public ShellEsc {
    QEL_CLASS(PCEsc, ShellEsc)
public:
    enum RunStyle : int { Normal = 1, Minimized = 2, Maximized = 3 };

    PropertyList* createPropertyList() override;
    int runStyleValue() const { return runStyle_; }
    PCEsc* runStyleValue(int style);
    int defaultRunStyle() const { return Normal; }
    const char* workingDirStr() const { return workingDir_.c_str(); }
    PCEsc* workingDirStr(const char* text);
    void getComponentFrom(const char* name, Stream* reader) override;

    void execute() override;

private:
    int runStyle_ = Normal;
    std::string workingDir_;
};

}  // namespace qel
