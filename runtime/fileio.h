#pragma once

// The file that a user program's file objects share. Reads and writes alternate on one
// open file, each side continuing where it last stopped: a read position and a write
// position are kept and the file is moved between them when the direction changes.

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/depobject.h"

namespace qel {

class FileIO : public DepObject {
    QEL_CLASS(FileIO, DepObject)
public:
    enum Mode : int { readBit = 1, writeBit = 2, appendBit = 4 };
    enum Direction : int { noDirection = 0, reading = 1, writing = 2 };
    enum Translation : int { textTranslation = 5, binaryTranslation = 6 };

    Object* initialize() override;
    static FileIO* asciiMode();

    FileIO* translationType(int translation);
    std::FILE* stream() const { return file_; }
    // Takes over a handle that cannot seek (a pipe, a standard stream).
    FileIO* stream(std::FILE* handle);
    std::int64_t getSizeHint() const;

    FileIO* openFileFor(const char* path, int bits);
    FileIO* readFrom(const char* path) { return openFileFor(path, readBit); }
    FileIO* writeTo(const char* path) { return openFileFor(path, writeBit); }
    FileIO* appendTo(const char* path) { return openFileFor(path, appendBit); }
    FileIO* turnOffBuffering();

    FileIO* clear();
    FileIO* rewind();
    FileIO* rewindRead();
    FileIO* rewindWrite();
    FileIO* delete_();
    // A file written by name goes to a temporary file beside it that replaces it only
    // when the file closes; until then, and when writing fails or is abandoned, the file
    // keeps its old contents. Appending and updating start from a copy of the old bytes.
    // A file that is not a regular one (a pipe, a device) is written where it stands.
    FileIO* replaceWhole(bool on);
    // Closes without putting the written text in place.
    FileIO* abandon();
    FileIO* closeAllowed(int allowed);
    FileIO* pcloseRequired(int required);
    FileIO* close();

    int getStatus(int code);
    int readyForReceive();
    int rwMode() const { return mode_; }
    int direction() const { return direction_; }
    bool isOpen() const { return file_ != nullptr; }
    bool isOpenForRead() const { return file_ && (mode_ & readBit); }
    bool isOpenForWrite() const { return file_ && (mode_ & (writeBit | appendBit)); }
    const char* itemStr(const char* text) const { return text; }
    const char* fileName() const { return fileName_; }
    FileIO* fileName(const char* path);

    int getChar();
    // The buffer has count + 1 places; the text read is terminated.
    int getTextIntoCountTermChar(char* buffer, int count, int terminator);
    int getTextIntoCount(char* buffer, int count);
    int getBytesIntoCount(void* buffer, int count);
    FileIO* putStr(const char* text);
    FileIO* putBytesCount(const void* bytes, int count);

    FileIO* changeDirectionTo(int direction);
    FileIO* seek(long offset);
    long seekPosition() const;
    FileIO* flush();

    Object* free() override;

private:
    // Raises the translated errno with the path when the last call left the error flag.
    void checkFile();
    void openByMode(int bits);
    std::FILE* openNamed(const char* how);
    std::FILE* startReplacing(const char* how);
    // Closes the file; keep puts a temporary in place, else it is removed. The errno of
    // a failure, 0 when none.
    int release(bool keep);
    // The same for the temporary and its stream held (nil when none).
    int finishTemporary(std::FILE* held, bool keep);

    std::FILE* file_ = nullptr;
    char* fileName_ = nullptr;
    std::int16_t mode_ = 0;
    std::int16_t direction_ = noDirection;
    long readPosition_ = 0;
    long writePosition_ = 0;
    bool closeAllowed_ = true;
    bool pcloseRequired_ = false;
    bool seekable_ = true;
    std::int16_t translation_ = binaryTranslation;
    bool replaces_ = false;
    std::string temporary_;  // the file written in place of target_, empty when none
    std::string target_;
    int temporaryFd_ = -1;   // holds the temporary's lock
};

}  // namespace qel
