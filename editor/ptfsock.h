#pragma once

// The open view of To/From Socket: the connect mode beside the port, the host name and
// the time-out, over the transaction list. Bind Port names this computer, so the host
// cannot be typed then; a control input that feeds the host or the port makes its field
// read-only, and a compiled run holds the mode.

#include "editor/psettingstrans.h"

namespace qel {

class EnumCycField;
class SubViewCopies;
class TFSock;

class PTFSock : public PSettingsTrans {
    QEL_CLASS(PTFSock, PSettingsTrans)
public:
    Object* initialize() override;

    TFSock* socket() const;
    EnumCycField* connectModeField() const { return mode_; }
    GenField* portField() const { return port_; }
    GenField* hostField() const { return host_; }
    GenField* timeoutField() const { return timeout_; }

    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void adoptCopies(const SubViewCopies& copies) override;

protected:
    void showSettings() override;
    void formatApplied() override;

private:
    void bindFields();

    EnumCycField* mode_ = nullptr;
    GenField* port_ = nullptr;
    GenField* host_ = nullptr;
    GenField* timeout_ = nullptr;
};

}  // namespace qel
