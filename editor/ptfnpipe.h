#pragma once

// The open view of Named Pipe (and To/From Xo BASIC/UX): the write and read pipes' names
// over the transaction list. A control input that feeds a pipe's name makes its field
// read-only.

#include "editor/psettingstrans.h"

namespace qel {

class SubViewCopies;
class TFNPipe;

class PTFNPipe : public PSettingsTrans {
    QEL_CLASS(PTFNPipe, PSettingsTrans)
public:
    Object* initialize() override;

    TFNPipe* pipe() const;
    GenField* writePipeField() const { return write_; }
    GenField* readPipeField() const { return read_; }
    // The names typed into the object.
    PTFNPipe* pipeNameChanged();

    void adoptCopies(const SubViewCopies& copies) override;

protected:
    void showSettings() override;

private:
    void bindFields();

    GenField* write_ = nullptr;
    GenField* read_ = nullptr;
};

}  // namespace qel
