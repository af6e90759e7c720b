#pragma once

// To File, and the base of From File: transactions against a named file. All file
// objects that name the same file share one stream, its positions and its buffers;
// overwrite or append is one setting per file. The file opens at the first transaction
// that needs it and closes after the run. What a run writes replaces the file only when
// it closes; a run that ends in error leaves the file as it was.

#include <cstdint>
#include <string>

#include "kinds/miostream.h"

namespace qel {

class StrArray;

class TFFile : public MIOStream {
    QEL_CLASS(TFFile, MIOStream)
public:
    void transOptions(TransBuffer& record) const override;
    enum WriteMode : std::int16_t { ReadFile = 1, Overwrite = 2, Append = 4 };

    Object* initialize() override;
    Object* free() override;

    // The read path's file, else the write path's; nil without paths.
    const char* fileName() const;
    // Attaches the file for reading (1), overwriting (2) or appending (4); another
    // object's stream for the same file is shared.
    TFFile* fileNameDirection(const char* name, int mode);
    // Re-attaches to another file, keeping the direction and mode (999 for an object
    // that both reads and writes).
    TFFile* fileName(const char* name);
    std::int16_t writeMode() const { return writeMode_; }
    // Overwrite (2) or append (4) for every file object that writes this one's file (999
    // "Cannot find path for file" without a write path).
    TFFile* setWriteModeTo(int mode);
    // The control input that names the file, or nil.
    InputTerm* fileNameInput() const;
    // The control input that names the file; an empty label offers none.
    TFFile* fileNamePinLabel(const char* label);
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    TFFile* fileNamePing();
    bool isWriteMode() const { return (ioDirection_ & Writes) && writeMode_ == Overwrite; }

    MIOStream* ioPathForRead(IOStream* path) override;
    MIOStream* ioPathForWrite(IOStream* path) override;
    using MIOStream::ioPathForRead;
    using MIOStream::ioPathForWrite;
    void openForRead() override;
    void openForWrite() override;

    // The read side starts again at the file's start; an overwritten file is emptied
    // by its first open.
    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;
    void saveIoPathsToLevel(Stream* writer, int level) override;
    // The read and write paths' names, so that a file name finds the object.
    using NPortDevice::findUsing;
    void findUsing(FindEngine* finder) override;

protected:
    IOStream* attachPath(const char* mode, const char* name) override;

private:
    IOStream* streamFor(const char* name) const;
    bool anotherUses(const IOStream* path) const;
    void abandonWriting();
    void release(IOStream* old, IOStream* keep);

    std::int16_t writeMode_ = Append;
    std::string fileNameLabel_ = "File Name";
};

// From File: reads a file; an output named "EOF" fires instead of an error when the
// reads run past the end.
class FromFile : public TFFile {
    QEL_CLASS(FromFile, TFFile)
public:
    void execute() override;
    bool hasConditionalOutputs() const override;
    void queryOutputPinsState(std::uint8_t* fired) const override;
    void xferSymbolsToOutputTerm() override;

private:
    OutputTerm* eofOutput() const;
    bool eofReached_ = false;
};

}  // namespace qel
