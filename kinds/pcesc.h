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

    Object* initialize() override;
    PropertyList* createPropertyList() override;
    int runStyleValue() const;
    PCEsc* runStyleValue(int style);
    int defaultRunStyle() const { return Normal; }
    const char* workingDirStr() const;
    PCEsc* workingDirStr(const char* text);
    Enum* runStyle() const { return runStyle_; }
    CString* workingDir() const { return workingDir_; }
    void getComponentFrom(const char* name, Stream* reader) override;
    bool transactionsSupported() const override { return false; }

    void execute() override;

private:
    Enum* runStyle_ = nullptr;
    CString* workingDir_ = nullptr;
};

}  // namespace qel
