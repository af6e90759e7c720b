#pragma once

// Block text over a file, a pipe or an open file handle. Reads go to the descriptor
// in 8192-byte chunks; a compressed file is recognised by its first two bytes and
// decompressed on the way, so readers see plain text either way.

#include <cstdint>
#include <cstdio>

#include "runtime/stream.h"

namespace qel {

class CompressedStreamFile;

class AsciiStream : public Stream {
    QEL_CLASS(AsciiStream, Stream)
public:
    enum Mode : std::int16_t { readMode = 1, writeMode = 2, appendMode = 4 };

    Object* initialize() override;

    bool compressedStream() const { return compressed_; }
    AsciiStream* compressedStream(bool on);

    // New streams; an opening failure frees the stream and raises.
    static AsciiStream* pipeClass(std::FILE* handle);
    static AsciiStream* readFromClass(const char* path);
    static AsciiStream* readFromFDClass(std::FILE* handle);
    static AsciiStream* writeToClass(const char* path);
    static AsciiStream* writeToFDClass(std::FILE* handle);
    static AsciiStream* appendToClass(const char* path);

    AsciiStream* pipe(std::FILE* handle) { return stream(handle); }
    AsciiStream* stream(std::FILE* handle);
    AsciiStream* streamFor(std::FILE* handle, std::int16_t mode);
    AsciiStream* recordInodeInfo();
    AsciiStream* guessReadWriteMode();
    AsciiStream* openFileFor(const char* path, std::int16_t mode);
    AsciiStream* readFrom(const char* path) { return openFileFor(path, readMode); }
    AsciiStream* readFromFD(std::FILE* handle) { return streamFor(handle, readMode); }
    AsciiStream* writeTo(const char* path) { return openFileFor(path, writeMode); }
    AsciiStream* writeToFD(std::FILE* handle) { return streamFor(handle, writeMode); }
    AsciiStream* appendToFD(std::FILE* handle) { return streamFor(handle, appendMode); }
    AsciiStream* appendTo(const char* path) { return openFileFor(path, appendMode); }

    bool isReadMode() const { return mode_ == readMode; }
    bool isWriteMode() const { return mode_ == writeMode; }
    bool isAppendMode() const { return mode_ == appendMode; }
    const char* fileName() const override { return fileName_; }
    bool isOpen() const { return file_ != nullptr; }

    AsciiStream* seek(long offset);
    long seekPosition();
    AsciiStream* rewind();
    AsciiStream* clear();
    AsciiStream* flush();
    Stream* close() override;
    Stream* writeDataLength(const void* bytes, int count) override;
    int readChars() override;
    int getBytesIntoCount(void* destination, int count) override;
    AsciiStream* progressCounter(Object* counter);

private:
    template <class Open>
    static AsciiStream* opened(Open open);
    [[noreturn]] void raiseErrno(int error, const char* text) const;
    void dropBuffered();
    bool moveTo(long offset);
    void reportProgress();
    void copyForDiagnosis(const char* bytes, int count);
    void writePlain(const char* bytes, std::size_t count);

    std::FILE* file_ = nullptr;
    char* fileName_ = nullptr;
    std::int64_t fileSize_ = 0;
    std::int64_t progressStep_ = 0;
    std::int64_t progressMark_ = 0;
    std::int16_t mode_ = 0;
    Object* progressCounter_ = nullptr;
    std::int32_t refillCount_ = 0;
    bool compressed_ = false;
    // The last byte written plainly was a carriage return.
    bool wroteCR_ = false;
    CompressedStreamFile* compressedFile_ = nullptr;  // owned
};

}  // namespace qel
