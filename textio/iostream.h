#pragma once

// The I/O path of every transaction object that talks to no instrument: files, Text
// values, pipes to child processes, the standard streams and sockets. It holds one back
// end (a StreamChannel) and forwards the raw reading and writing to it; scanning and
// encoding come from IOPath and IOBuffer.

#include <cstdint>

#include "textio/iopath.h"

struct VS;

namespace qel {

class CString;
class Container;
class StreamChannel;

class IOStream : public IOPath {
    QEL_CLASS(IOStream, IOPath)
public:
    enum StreamType : std::int16_t { AnyChannel = 0, FileStream = 1, PipeStream = 2, StringStream = 3, SocketStream = 4, DdeStream = 5 };

    Object* initialize() override;
    Object* free() override;

    // Opening. A file open reuses the file back end; the others close the old back
    // end first. Each sets the stream type and line number 1.
    IOStream* readFrom(const char* path);
    IOStream* writeTo(const char* path);
    IOStream* appendTo(const char* path);
    IOStream* readFromCString(Container* value);
    IOStream* writeToCString(CString* value);
    // Takes the back end of a pipe, a standard stream or a socket.
    IOStream* pipe(StreamChannel* channel);
    IOStream* socket(StreamChannel* channel);
    IOStream* backEnd(StreamChannel* channel, StreamType type);
    StreamChannel* backEnd() const { return backEnd_; }

    std::int16_t streamType() const { return streamType_; }
    IOStream* streamType(std::int16_t type);
    std::int32_t lineNumber() const { return lineNumber_; }
    bool isOpen() const;
    bool isOpenForRead() const;
    bool isOpenForWrite() const;
    // A stream that may not be closed (a standard stream) keeps its back end open.
    IOStream* closeAllowed(bool allowed);

    // The device operations of IOBuffer.
    int getBytesIntoCount(void* destination, int count) override;
    // Brings at least one whole line (or the rest of the data); sets the end-of-data
    // flag when the data ended without a read terminator.
    int getBufferedText() override;
    IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end) override;
    IOBuffer* execute(int command) override;
    IOBuffer* littleEndianDevice(bool on) override { return IOPath::littleEndianDevice(on); }
    int getSizeHint() override;
    IOBuffer* deactivate() override;

    // A socket's or DDE stream keeps its time-out (others only one of their own), a
    // socket's its byte order too.
    void saveToLevel(Stream* writer, int level) override;
    using IOPath::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    // The record structures cached for the objects that read and write data sets through
    // this stream; the setters release the old one and adopt the new. Rewinding or
    // closing the stream forgets both.
    const VS* readSchema() const { return readSchema_; }
    IOStream* readSchema(VS* adopted);
    const VS* writeSchema() const { return writeSchema_; }
    IOStream* writeSchema(VS* adopted);

    IOStream* flush();
    IOStream* rewind();
    IOStream* rewindRead();
    IOStream* rewindWrite();
    IOStream* clear();
    IOStream* close();
    IOStream* delete_();

private:
    void opened(StreamType type);
    void replaceBackEnd(StreamChannel* channel);
    void forgetSchemas();

    StreamChannel* backEnd_ = nullptr;
    std::int16_t streamType_ = AnyChannel;
    std::int32_t lineNumber_ = 1;
    VS* readSchema_ = nullptr;
    VS* writeSchema_ = nullptr;
};

}  // namespace qel
