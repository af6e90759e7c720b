#pragma once

// The back end of a stream path (IOStream): where its bytes come from and go to. A
// file, a Text value, a pipe, a child process, a standard stream or a socket each
// answer these; the path above does the scanning and encoding. The base is no channel:
// its operations raise 991.

#include "runtime/depobject.h"

namespace qel {

class StreamChannel : public DepObject {
    QEL_CLASS(StreamChannel, DepObject)
public:
    virtual bool isOpenForRead() const { return false; }
    virtual bool isOpenForWrite() const { return false; }
    bool isOpen() const { return isOpenForRead() || isOpenForWrite(); }
    // At least one byte and at most room, stopping after term when it comes (a
    // channel may stop earlier at a line's end); 0 at the end of the data.
    virtual int getTextIntoCountTermChar(char* into, int room, int term);
    // Up to count bytes; 0 at the end of the data.
    virtual int getBytesIntoCount(void* into, int count);
    virtual void putBytesCount(const void* bytes, int count);
    virtual void flush() {}
    // Back to the start for reading, writing or both; clear also empties the target.
    virtual void rewindRead() {}
    virtual void rewindWrite() {}
    void rewind() {
        rewindRead();
        rewindWrite();
    }
    virtual void clear() {}
    // Removes what the channel names (a file); 313 where there is nothing to remove.
    virtual void delete_();
    virtual void close() {}
    // A channel that may not be closed (a standard stream) stays open through close.
    virtual void closeAllowed(bool allowed) {}
    // How long a read or a write may wait for its peer; 0 waits until Stop.
    virtual void timeout(double seconds) {}
    virtual int getSizeHint() { return 1024; }
};

}  // namespace qel
