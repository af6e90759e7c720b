#pragma once

// Named Pipe (and To/From Xo BASIC/UX, the same object with other pipe names):
// transactions that read from one named pipe and write to another, so that a program
// talks to another process through two FIFO files. Both pipes are made (mode 0600, when
// missing) at the first open after they were named; an open waits for the other side at
// most the path's time-out. "Read Pipe" and "Write Pipe" control inputs rename the pipes.
// The names are values the object watches, so that the open view edits them in place.

#include <string>

#include "kinds/tffile.h"

namespace qel {

class CString;
class StrArray;

class TFNPipe : public TFFile {
    QEL_CLASS(TFNPipe, TFFile)
public:
    // The pipes have inputs of their own: no "File Name" input.
    Object* initialize() override;
    Object* free() override;
    // "/tmp/read_pipe" and "/tmp/write_pipe" until named.
    const char* readPipeName() const;
    const char* writePipeName() const;
    CString* readPipeNameContainer() const { return readName_; }
    CString* writePipeNameContainer() const { return writeName_; }
    TFNPipe* readPipeName(const char* name);
    TFNPipe* writePipeName(const char* name);

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    TFNPipe* readPipeNamePing();
    TFNPipe* writePipeNamePing();
    // The control inputs that feed the pipe names, or nil.
    InputTerm* readPipeNameInput() const;
    InputTerm* writePipeNameInput() const;
    // A name edited in its value becomes the read or the write pipe.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void openForRead() override;
    void openForWrite() override;
    void transOptions(TransBuffer& record) const override;
    void saveIoPathsToLevel(Stream* writer, int level) override;

protected:
    // Both pipes exist once either side opens, so a peer can wait for them.
    void makeNodes();
    // The write pipe is always written from its start ("append" reads as "write").
    IOStream* attachPath(const char* mode, const char* name) override;

private:
    CString* readName_ = nullptr;
    CString* writeName_ = nullptr;
    // Until the pipes named now have been made.
    bool nodesNeeded_ = true;
};

}  // namespace qel
