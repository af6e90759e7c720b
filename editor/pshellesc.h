#pragma once

// The open views of the Execute Program kinds. Execute Program (UNIX): the shell and
// whether to wait for the program's exit, the command (a shell command line or a
// program with its parameters, as the shell says), then the transaction list. Execute
// Program (PC): the run style, the wait, the program with its parameters and the
// working directory, without transactions.

#include "editor/psettingstrans.h"

namespace qel {

class EnumCycField;
class EnumField;
class PCEsc;
class ShellEsc;
class SubViewCopies;
class UXEsc;

class PShellEsc : public PSettingsTrans {
    QEL_CLASS(PShellEsc, PSettingsTrans)
public:
    Object* initialize() override;

    UXEsc* program() const;
    EnumField* shellField() const { return shell_; }
    EnumCycField* waitField() const { return wait_; }
    GenField* commandField() const { return command_; }
    const char* commandLabel() const;

    void adoptCopies(const SubViewCopies& copies) override;

protected:
    void showSettings() override;

private:
    void bindFields();
    void setCommandLabel();

    EnumField* shell_ = nullptr;
    EnumCycField* wait_ = nullptr;
    StringView* commandLabel_ = nullptr;
    GenField* command_ = nullptr;
};

class PPCEsc : public PSettingsTrans {
    QEL_CLASS(PPCEsc, PSettingsTrans)
public:
    Object* initialize() override;

    PCEsc* program() const;
    EnumField* runStyleField() const { return runStyle_; }
    EnumCycField* waitField() const { return wait_; }
    GenField* commandField() const { return command_; }
    GenField* workingDirField() const { return workingDir_; }

    void adoptCopies(const SubViewCopies& copies) override;

protected:
    void showSettings() override;

private:
    void bindFields();

    EnumField* runStyle_ = nullptr;
    EnumCycField* wait_ = nullptr;
    GenField* command_ = nullptr;
    GenField* workingDir_ = nullptr;
};

}  // namespace qel
