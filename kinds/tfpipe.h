#pragma once

// To StdOut, To StdErr and From StdIn: transactions against the process's standard
// streams, which stay attached for the life of the process (closing them is refused,
// and a path found closed is attached again by its name). Every From StdIn shares one
// standard-input path and its buffered input. Also the base of Execute Program, whose
// pipes go to a child process.

#include "kinds/miostream.h"

namespace qel {

class TFPipe : public MIOStream {
    QEL_CLASS(TFPipe, MIOStream)
public:
    void transOptions(TransBuffer& record) const override;
    Object* free() override;

    TFPipe* readFromStdin();
    TFPipe* writeToStdout();
    TFPipe* writeToStderr();
    MIOStream* ioPathForRead(IOStream* path) override;
    using MIOStream::ioPathForRead;
    // "stdin", "stdout" and "stderr" reattach; another pipe found closed raises 322.
    void openForRead() override;
    void openForWrite() override;
    void saveIoPathsToLevel(Stream* writer, int level) override;

protected:
    IOStream* attachPath(const char* mode, const char* name) override;
    const char* pathTypeWord() const override { return "pipe"; }
    // A pipe path of another name: only a subclass opens it.
    virtual IOStream* namedPipe(const char* name);
};

}  // namespace qel
