/*
 * Wraps a C stream as a file object that keeps separate read and write positions and can replace a
 * file as a whole. An open goes from openFileFor through openByMode to openNamed, which opens the
 * file itself or, for a replacement, a temporary that takes over the name only at close. A
 * transfer against the current direction first goes through changeDirectionTo, which saves one
 * position and seeks to the other. Stream failures are raised as numbered errors with the file
 * name, from an errno copied before clean-up can change it.
 */
#include "runtime/fileio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scfile.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/screplace.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(FileIO, "^*sslsCCCs",
                 QEL_CLASS_METHOD("asciiMode", &FileIO::asciiMode),
                 QEL_METHOD("translationType:", &FileIO::translationType),
                 QEL_METHOD("stream", static_cast<std::FILE* (FileIO::*)() const>(&FileIO::stream)),
                 QEL_METHOD("stream:", static_cast<FileIO* (FileIO::*)(std::FILE*)>(&FileIO::stream)),
                 QEL_METHOD("getSizeHint", &FileIO::getSizeHint),
                 QEL_METHOD("openFile:for:", &FileIO::openFileFor),
                 QEL_METHOD("readFrom:", &FileIO::readFrom),
                 QEL_METHOD("writeTo:", &FileIO::writeTo),
                 QEL_METHOD("appendTo:", &FileIO::appendTo),
                 QEL_METHOD("turnOffBuffering", &FileIO::turnOffBuffering),
                 QEL_METHOD("clear", &FileIO::clear),
                 QEL_METHOD("rewind", &FileIO::rewind),
                 QEL_METHOD("rewindRead", &FileIO::rewindRead),
                 QEL_METHOD("rewindWrite", &FileIO::rewindWrite),
                 QEL_METHOD("delete", &FileIO::delete_),
                 QEL_METHOD("closeAllowed:", &FileIO::closeAllowed),
                 QEL_METHOD("pcloseRequired:", &FileIO::pcloseRequired),
                 QEL_METHOD("close", &FileIO::close),
                 QEL_METHOD("getStatus:", &FileIO::getStatus),
                 QEL_METHOD("readyForReceive", &FileIO::readyForReceive),
                 QEL_METHOD("rwMode", &FileIO::rwMode),
                 QEL_METHOD("isOpen", &FileIO::isOpen),
                 QEL_METHOD("isOpenForRead", &FileIO::isOpenForRead),
                 QEL_METHOD("isOpenForWrite", &FileIO::isOpenForWrite),
                 QEL_METHOD("itemStr:", &FileIO::itemStr),
                 QEL_METHOD("fileName", static_cast<const char* (FileIO::*)() const>(&FileIO::fileName)),
                 QEL_METHOD("fileName:", static_cast<FileIO* (FileIO::*)(const char*)>(&FileIO::fileName)),
                 QEL_METHOD("getChar", &FileIO::getChar),
                 QEL_METHOD("getTextInto:count:termChar:", &FileIO::getTextIntoCountTermChar),
                 QEL_METHOD("getTextInto:count:", &FileIO::getTextIntoCount),
                 QEL_METHOD("getBytesInto:count:", &FileIO::getBytesIntoCount),
                 QEL_METHOD("putStr:", &FileIO::putStr),
                 QEL_METHOD("putBytes:count:", &FileIO::putBytesCount),
                 QEL_METHOD("changeDirectionTo:", &FileIO::changeDirectionTo),
                 QEL_METHOD("seek:", &FileIO::seek),
                 QEL_METHOD("seekPosition", &FileIO::seekPosition),
                 QEL_METHOD("flush", &FileIO::flush));

Object* FileIO::initialize() {
    DepObject::initialize();
    closeAllowed_ = true;
    pcloseRequired_ = false;
    seekable_ = true;
    translation_ = binaryTranslation;
    return this;
}

FileIO* FileIO::asciiMode() {
    FileIO* f = new_();
    f->translation_ = textTranslation;
    return f;
}

FileIO* FileIO::translationType(int translation) {
    if (file_) raiseNamed(this, NamedError::translationChangeWhileOpen);
    translation_ = static_cast<std::int16_t>(translation);
    return this;
}

// Adopts a stream opened elsewhere. The former file is closed first, even when the new handle
// turns out to be null. The stream is marked unseekable, so seek does nothing and seekPosition
// answers 0.
FileIO* FileIO::stream(std::FILE* handle) {
    close();
    if (!handle) raiseNamed(this, NamedError::fileNotOpen);
    file_ = handle;
    seekable_ = false;
    mode_ = readBit | appendBit;
    return this;
}

// An open file is measured through its descriptor, so bytes still in the stream's buffer are not
// counted; otherwise the name is looked up. Anything but a regular file raises.
std::int64_t FileIO::getSizeHint() const {
    struct stat st {};
    if (file_) {
        if (::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) errorNumberWithStr(729, fileName_);
        return st.st_size;
    }
    if (!fileName_) raiseNamed(this, NamedError::sizeOfNoFile);
    if (::stat(fileName_, &st) != 0) errorNumberWithStr(700, fileName_);
    if (S_ISDIR(st.st_mode)) errorNumberWithStr(714, fileName_);
    if (!S_ISREG(st.st_mode)) errorNumberWithStr(729, fileName_);
    return st.st_size;
}

// The error flag of a stream is sticky: unless it is cleared before the raise, the next operation
// would report the same old error again. Clearing it resets the end-of-file flag too.
void FileIO::checkFile() {
    if (!file_ || !std::ferror(file_)) return;
    const int failure = errno;
    std::clearerr(file_);
    errorNumberWithStr(errErrnoToNumber(failure), fileName_);
}

FileIO* FileIO::openFileFor(const char* path, int bits) {
    if ((bits & writeBit) && (bits & appendBit))
        raiseNamed(this, NamedError::writeAndAppendTogether);
    OwnedBlock<char> abs(sc_abspath(path));
    int mode = bits;
    const bool same = file_ && sc_strcmp(abs.get(), fileName_) == 0;
    if (same) {
        mode = mode_ | bits;
        // Write and append exclude each other, so the newest request wins: a file open for read
        // and append that is now asked for write becomes read and write.
        if ((mode & writeBit) && (mode & appendBit)) mode = (mode & ~(writeBit | appendBit)) | (bits & (writeBit | appendBit));
    }
    if (same && !temporary_.empty()) {
        // Reopened on the same temporary: what this open has written is not in place yet.
        std::fclose(file_);
        file_ = nullptr;
        sc_free(fileName_);
    } else {
        close();
    }
    fileName_ = abs.release();
    mode_ = static_cast<std::int16_t>(mode);
    openByMode(bits);
    return this;
}

// mode_ is what the file ends up with, bits is what this open asked for. A mode of two bits leaves
// the direction as it was, so a reopened file goes on reading or writing.
void FileIO::openByMode(int bits) {
    const char* how = nullptr;
    bool atEnd = false;
    int direction = direction_;
    switch (mode_) {
        case readBit: how = "rb", direction = reading; break;
        case writeBit: how = "wb", direction = writing; break;
        case readBit | writeBit:
            // Only a request to write empties the file. A file open for write and then asked for
            // read gets r+b, keeps its bytes and goes on writing at the end.
            how = (bits & writeBit) ? "w+b" : "r+b";
            atEnd = !(bits & writeBit);
            break;
        case appendBit: how = "ab", direction = writing, atEnd = true; break;
        case readBit | appendBit: how = "a+b", atEnd = true; break;
        default: raiseNamed(this, NamedError::unknownFileMode, mode_);
    }
    errno = 0;
    file_ = openNamed(how);
    if (!file_) {
        const int failure = errno ? errno : EMFILE;
        // An open that a signal broke (a pipe waiting for its partner) ends as that signal.
        if (failure == EINTR) escPollSignals();
        struct stat st {};
        const bool exists = ::stat(fileName_, &st) == 0;
        if (!exists && (mode_ & readBit)) errorNumberWithStr(700, fileName_);
        if (exists && S_ISDIR(st.st_mode)) errorNumberWithStr(714, fileName_);
        errorNumberWithStr(errErrnoToNumber(failure), fileName_);
    }
    struct stat st {};
    // On Linux a directory can be opened for reading and fails only at the first read, so it is
    // refused here with 714.
    if (::fstat(::fileno(file_), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        errorNumberWithStr(714, fileName_);
    }
    // Set before the positioning below, because seek and seekPosition do nothing on an unseekable
    // file.
    seekable_ = true;
    direction_ = static_cast<std::int16_t>(direction);
    readPosition_ = 0;
    writePosition_ = 0;
    if (atEnd) {
        if (std::fseek(file_, 0, SEEK_END) != 0) errorNumberWithStr(errErrnoToNumber(errno), fileName_);
        // A 100-byte file opened for read and append starts with write position 100 and read
        // position 0.
        writePosition_ = seekPosition();
    }
    // A kept direction continues from its own position, not from where the open left the file.
    if (direction_ == reading) seek(readPosition_);
    if (direction_ == writing) seek(writePosition_);
    // POSIX files have no line-end translation: both kinds read and write bytes as they are.
    if (translation_ != textTranslation && translation_ != binaryTranslation)
        raiseNamed(this, NamedError::unknownTranslation);
}

std::FILE* FileIO::openNamed(const char* how) {
    // Close-on-exec: files never leak into the programs the system starts.
    const std::string mode = std::string(how) + "e";
    if (!temporary_.empty()) {
        std::FILE* file = std::fopen(temporary_.c_str(), mode.c_str());
        // Without its stream the temporary is given up, never put in place half-written.
        const int failure = errno;
        if (!file) finishTemporary(nullptr, false);
        errno = failure;
        return file;
    }
    if (replaces_ && (mode_ & (writeBit | appendBit))) return startReplacing(mode.c_str());
    return std::fopen(fileName_, mode.c_str());
}

// Returns null with errno set when it refuses, and openByMode raises from that. Links are resolved
// first, so that the later rename replaces the file a link leads to and not the link.
std::FILE* FileIO::startReplacing(const char* how) {
    const std::optional<std::string> target = sc_linktarget(fileName_);
    if (!target) {
        errno = ELOOP;
        return nullptr;
    }
    struct stat st {};
    const bool exists = ::stat(target->c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    // A rename would put a regular file where the device or pipe was, so those are opened
    // directly.
    if (exists && !S_ISREG(st.st_mode)) return std::fopen(fileName_, how);
    // A file that may not be written is refused as opening it would be.
    if (exists && ::access(target->c_str(), W_OK) != 0) return nullptr;
    sc_removestaletemps(*target);
    std::string temporary;
    const int fd = sc_siblingtempfile(*target, temporary);
    if (fd < 0) return nullptr;
    // Appending and updating go on from the old bytes; only overwriting starts empty.
    int failure = exists && how[0] != 'w' ? sc_copyinto(*target, fd) : 0;
    std::FILE* file = failure ? nullptr : std::fopen(temporary.c_str(), how);
    if (!file) {
        failure = failure ? failure : errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        errno = failure;
        return nullptr;
    }
    // A non-empty temporary_ marks a replacement under way for openFileFor, openNamed and release.
    // The descriptor stays open beside the stream until finishTemporary closes it.
    temporary_ = temporary;
    target_ = *target;
    temporaryFd_ = fd;
    return file;
}

FileIO* FileIO::replaceWhole(bool on) {
    replaces_ = on;
    return this;
}

FileIO* FileIO::abandon() {
    release(false);
    return this;
}

// Forgets stream and name before anything can fail, so the object is closed even when the caller
// then raises. With closeAllowed_ off a plain stream is dropped but left open; a temporary is
// finished regardless. A result other than 0 is the errno with which finishing the temporary
// failed.
int FileIO::release(bool keep) {
    std::FILE* held = file_;
    file_ = nullptr;
    fileName_ = static_cast<char*>(sc_free(fileName_));
    if (!temporary_.empty()) return finishTemporary(held, keep);
    if (held && closeAllowed_) std::fclose(held);
    return 0;
}

// With keep the temporary is renamed over the target, without it the temporary is deleted. The
// first failure is the one returned; it also prevents the rename, so the target keeps its old
// bytes.
int FileIO::finishTemporary(std::FILE* held, bool keep) {
    // The temporary is whole on the disk before it takes the file's name.
    int failure = 0;
    if (held && std::fflush(held) != 0) failure = errno;
    if (!failure && held && ::fsync(::fileno(held)) != 0) failure = errno;
    if (held && std::fclose(held) != 0 && !failure) failure = errno;
    if (keep && !failure && std::rename(temporary_.c_str(), target_.c_str()) != 0) failure = errno;
    if (!keep || failure) ::unlink(temporary_.c_str());
    ::close(temporaryFd_);
    temporaryFd_ = -1;
    temporary_.clear();
    target_.clear();
    return failure;
}

FileIO* FileIO::turnOffBuffering() {
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
    return this;
}

FileIO* FileIO::clear() {
    if (!file_) return this;
    direction_ = noDirection;
    readPosition_ = 0;
    writePosition_ = 0;
    const int kept = mode_;
    // Opening for append would not empty the file, so write stands in for it during the reopening:
    // read and append becomes read and write, opened as w+b, and mode_ is set back afterwards. A
    // file open only for reading is just reopened.
    const int bits = (kept & appendBit) ? (kept & ~appendBit) | writeBit : kept;
    OwnedBlock<char> name(sc_strdup(fileName_));
    openFileFor(name.get(), bits);
    mode_ = static_cast<std::int16_t>(kept);
    return this;
}

FileIO* FileIO::rewind() {
    rewindRead();
    return rewindWrite();
}

FileIO* FileIO::rewindRead() {
    // With no direction set, the next transfer has to go through changeDirectionTo, which seeks to
    // the position set here.
    direction_ = noDirection;
    readPosition_ = 0;
    return this;
}

FileIO* FileIO::rewindWrite() {
    // In append mode bytes go to the end whatever the position, so rewinding is refused. Called
    // from rewind, this raises after the read side has already been reset.
    if (mode_ & appendBit) {
        addErrorInfo("Use CLEAR to reset a file with \"Clear at PreRun & Open off\"");
        errorNumberWithStrWithStr(314, "\"REWIND\",", "\"Clear at PreRun & Open off\"");
    }
    direction_ = noDirection;
    writePosition_ = 0;
    return this;
}

FileIO* FileIO::delete_() {
    if (!file_ || !closeAllowed_) return this;
    OwnedBlock<char> name(sc_strdup(fileName_));
    release(false);
    if (name && ::unlink(name.get()) != 0) errorNumberWithStr(errErrnoToNumber(errno), name.get());
    return this;
}

FileIO* FileIO::closeAllowed(int allowed) {
    closeAllowed_ = allowed != 0;
    return this;
}

FileIO* FileIO::pcloseRequired(int required) {
    pcloseRequired_ = required != 0;
    return this;
}

FileIO* FileIO::close() {
    OwnedBlock<char> name(sc_strdup(fileName_));
    if (const int failure = release(true)) errorNumberWithStr(errErrnoToNumber(failure), name.get());
    return this;
}

int FileIO::getStatus(int code) {
    if (code != 1) raiseNamed(this, NamedError::unknownStatusParameter, code);
    return readyForReceive();
}

// Answers 1 or, at the end of the file, raises 701; without a file it answers 1 as well. An
// unseekable stream is not peeked at, since that read could block.
int FileIO::readyForReceive() {
    if (!file_) return 1;
    if (seekable_) {
        // The end shows only once a read has met it, so look at the next byte.
        if (direction_ != reading) changeDirectionTo(reading);
        const int c = std::getc(file_);
        checkFile();
        if (c != EOF) std::ungetc(c, file_);
    }
    if (std::feof(file_)) errorNumberWithStr(701, fileName_);
    return 1;
}

FileIO* FileIO::fileName(const char* path) {
    char* abs = sc_abspath(path);
    sc_free(fileName_);
    fileName_ = abs;
    return this;
}

// A byte is returned as 0 to 255, so byte 255 stays distinct from the -1 for end of file or no
// file.
int FileIO::getChar() {
    if (!file_) return -1;
    if (direction_ != reading) changeDirectionTo(reading);
    const int c = std::getc(file_);
    checkFile();
    return c == EOF ? -1 : c;
}

// The buffer needs count + 1 bytes. The terminator is stored and counted: from "ab;cd" with ';'
// and count 10 come "ab;" and 3, then "cd" and 2, then error 701.
int FileIO::getTextIntoCountTermChar(char* buffer, int count, int terminator) {
    buffer[0] = '\0';
    if (!file_) return 0;
    if (terminator == '\n') return getTextIntoCount(buffer, count);
    if (direction_ != reading) changeDirectionTo(reading);
    int n = 0;
    while (n < count) {
        const int c = std::getc(file_);
        if (c == EOF) {
            checkFile();
            if (n > 0) break;
            errorNumberWithStr(701, fileName_);
        }
        buffer[n++] = static_cast<char>(c);
        if (c == terminator) break;
    }
    buffer[n] = '\0';
    return n;
}

int FileIO::getTextIntoCount(char* buffer, int count) {
    buffer[0] = '\0';
    if (!file_ || count <= 0) return 0;
    if (direction_ != reading) changeDirectionTo(reading);
    // fgets counts the closing zero in its size, hence count + 1. A newline that fits is kept in
    // the buffer.
    if (!std::fgets(buffer, count + 1, file_)) {
        buffer[0] = '\0';
        checkFile();
        errorNumberWithStr(701, fileName_);
    }
    return static_cast<int>(std::strlen(buffer));
}

// A short count, down to 0, tells the end of the file; unlike the text reads, this raises no 701.
int FileIO::getBytesIntoCount(void* buffer, int count) {
    if (count <= 0 || !file_) return 0;
    if (direction_ != reading) changeDirectionTo(reading);
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(count), file_);
    checkFile();
    return static_cast<int>(n);
}

FileIO* FileIO::putStr(const char* text) { return putBytesCount(text, static_cast<int>(sc_strlen(text))); }

// Without a file the bytes are dropped silently. checkFile sees only what has failed so far; bytes
// still buffered can fail later.
FileIO* FileIO::putBytesCount(const void* bytes, int count) {
    if (!file_) return this;
    if (direction_ != writing) changeDirectionTo(writing);
    if (count > 0) std::fwrite(bytes, 1, static_cast<std::size_t>(count), file_);
    checkFile();
    return this;
}

// C requires a repositioning or flush between reading and writing on one stream, and the seek
// supplies it. After 10 bytes read from the start, a write saves 10 and seeks to the write
// position; the next read returns to 10.
FileIO* FileIO::changeDirectionTo(int direction) {
    if (direction == direction_) return this;
    if (direction_ == reading) readPosition_ = seekPosition();
    if (direction_ == writing) writePosition_ = seekPosition();
    if (direction == reading) seek(readPosition_);
    if (direction == writing) seek(writePosition_);
    // Set last, so that a failed seek leaves the old direction in force.
    direction_ = static_cast<std::int16_t>(direction);
    return this;
}

FileIO* FileIO::seek(long offset) {
    if (!file_ || !seekable_) return this;
    if (std::fseek(file_, offset, SEEK_SET) != 0) {
        const int failure = errno;
        std::clearerr(file_);
        errorNumberWithStr(errErrnoToNumber(failure), fileName_);
    }
    return this;
}

long FileIO::seekPosition() const {
    if (!file_ || !seekable_) return 0;
    return std::ftell(file_);
}

// Hands the buffered bytes to the system. With a replacement under way they reach the temporary,
// and the file itself changes only at close.
FileIO* FileIO::flush() {
    if (!file_) return this;
    if (std::fflush(file_) != 0) {
        const int failure = errno;
        std::clearerr(file_);
        errorNumberWithStr(errErrnoToNumber(failure), fileName_);
    }
    return this;
}

Object* FileIO::free() {
    // A file freed before it was closed was never finished: it keeps its old contents.
    release(false);
    sc_free(fileName_);
    fileName_ = nullptr;
    return DepObject::free();
}

}  // namespace qel
