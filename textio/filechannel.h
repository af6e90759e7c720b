#pragma once

// A named file as a stream's back end, through the program file layer (FileIO), which
// keeps a read and a write position on one open file.

#include "textio/streamchannel.h"

namespace qel {

class FileIO;

class FileChannel : public StreamChannel {
    QEL_CLASS(FileChannel, StreamChannel)
public:
    Object* free() override;
    // mode: 1 read, 2 write (emptying the file), 4 append. What is written replaces
    // the file only when it closes (FileIO::replaceWhole). The file layer's errors
    // (700 not found, 702 permission) pass through.
    FileChannel* open(const char* path, int mode);
    const char* fileName() const;

    bool isOpenForRead() const override;
    bool isOpenForWrite() const override;
    // Files never wait, so a refill takes as much as there is room for.
    int getTextIntoCountTermChar(char* into, int room, int term) override;
    int getBytesIntoCount(void* into, int count) override;
    void putBytesCount(const void* bytes, int count) override;
    void flush() override;
    void rewindRead() override;
    void rewindWrite() override;
    void clear() override;
    void delete_() override;
    void close() override;
    // Closes; a file being written keeps its old contents.
    void abandon();
    int getSizeHint() override;

private:
    FileIO* file_ = nullptr;
};

}  // namespace qel
