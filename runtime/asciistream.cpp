/*
 * Reads, writes and appends files over a C file handle, plain or compressed, behind the Stream
 * interface. Reading goes past stdio: readChars fills the object's buffer from the descriptor or
 * the compressed file, and position_ and limit_ enclose the bytes not yet handed out. Plain
 * writing goes through stdio's buffer, compressed writing through the compressed file alone.
 * Opening by path or by handle first closes what was open and then resets the reading state.
 * Failures are raised as numbered errors, mostly with the file's name.
 */
#include "runtime/asciistream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "runtime/classrecord.h"
#include "runtime/compressedstreamfile.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/scfile.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"

namespace qel {

// compressedStream is overloaded as getter and setter, so each entry needs a cast to choose its
// member function. Selectors such as readFrom: appear twice, as a class method that creates the
// stream and as an instance method that opens an existing one.
QEL_DEFINE_CLASS(AsciiStream, "$*{Ll}{Ll}{Ll}s@iC$",
                 QEL_METHOD("compressedStream", static_cast<bool (AsciiStream::*)() const>(&AsciiStream::compressedStream)),
                 QEL_METHOD("compressedStream:", static_cast<AsciiStream* (AsciiStream::*)(bool)>(&AsciiStream::compressedStream)),
                 QEL_CLASS_METHOD("pipe:", &AsciiStream::pipeClass),
                 QEL_CLASS_METHOD("readFrom:", &AsciiStream::readFromClass),
                 QEL_CLASS_METHOD("readFromFD:", &AsciiStream::readFromFDClass),
                 QEL_CLASS_METHOD("writeTo:", &AsciiStream::writeToClass),
                 QEL_CLASS_METHOD("writeToFD:", &AsciiStream::writeToFDClass),
                 QEL_CLASS_METHOD("appendTo:", &AsciiStream::appendToClass),
                 QEL_METHOD("pipe:", &AsciiStream::pipe),
                 QEL_METHOD("stream:", &AsciiStream::stream),
                 QEL_METHOD("stream:for:", &AsciiStream::streamFor),
                 QEL_METHOD("recordInodeInfo", &AsciiStream::recordInodeInfo),
                 QEL_METHOD("guessReadWriteMode", &AsciiStream::guessReadWriteMode),
                 QEL_METHOD("openFile:for:", &AsciiStream::openFileFor),
                 QEL_METHOD("readFrom:", &AsciiStream::readFrom),
                 QEL_METHOD("readFromFD:", &AsciiStream::readFromFD),
                 QEL_METHOD("writeTo:", &AsciiStream::writeTo),
                 QEL_METHOD("writeToFD:", &AsciiStream::writeToFD),
                 QEL_METHOD("appendToFD:", &AsciiStream::appendToFD),
                 QEL_METHOD("appendTo:", &AsciiStream::appendTo),
                 QEL_METHOD("isReadMode", &AsciiStream::isReadMode),
                 QEL_METHOD("isWriteMode", &AsciiStream::isWriteMode),
                 QEL_METHOD("isAppendMode", &AsciiStream::isAppendMode),
                 QEL_METHOD("isOpen", &AsciiStream::isOpen),
                 QEL_METHOD("seek:", &AsciiStream::seek),
                 QEL_METHOD("seekPosition", &AsciiStream::seekPosition),
                 QEL_METHOD("rewind", &AsciiStream::rewind),
                 QEL_METHOD("clear", &AsciiStream::clear),
                 QEL_METHOD("flush", &AsciiStream::flush),
                 QEL_METHOD("progressCounter:", &AsciiStream::progressCounter));

namespace {

// Size of the read buffer; limit_ never goes beyond it, and reportProgress counts refills in this
// unit.
constexpr int chunk = 8192;
// Reports are spaced a 25th of the file apart: 4000 bytes for a file of 100000.
constexpr int progressSteps = 25;

}  // namespace

Object* AsciiStream::initialize() {
    Stream::initialize();
    compressed_ = false;
    return this;
}

// Matters before opening for writing or appending. Opening a file for reading replaces the value
// with what the first bytes of the file show.
AsciiStream* AsciiStream::compressedStream(bool on) {
    compressed_ = on;
    return this;
}

// Shared by the class methods: creates a stream and runs the given opening on it. If that raises,
// the new stream is freed before the error goes on, since the caller never receives a pointer to
// free.
template <class Open>
AsciiStream* AsciiStream::opened(Open open) {
    AsciiStream* s = new_();
    escGuard([&] { open(s); },
             [&](int) {
                 s->free();
                 Object::classRecord()->propagateError();
             });
    return s;
}

AsciiStream* AsciiStream::pipeClass(std::FILE* handle) {
    return opened([&](AsciiStream* s) { s->pipe(handle); });
}

AsciiStream* AsciiStream::readFromClass(const char* path) {
    return opened([&](AsciiStream* s) { s->readFrom(path); });
}

AsciiStream* AsciiStream::readFromFDClass(std::FILE* handle) {
    return opened([&](AsciiStream* s) { s->readFromFD(handle); });
}

AsciiStream* AsciiStream::writeToClass(const char* path) {
    return opened([&](AsciiStream* s) { s->writeTo(path); });
}

AsciiStream* AsciiStream::writeToFDClass(std::FILE* handle) {
    return opened([&](AsciiStream* s) { s->writeToFD(handle); });
}

AsciiStream* AsciiStream::appendToClass(const char* path) {
    return opened([&](AsciiStream* s) { s->appendTo(path); });
}

void AsciiStream::raiseErrno(int error, const char* text) const { errorNumberWithStr(errErrnoToNumber(error), text); }

// Forgets unread bytes but leaves the file offset where it is, so seek and rewind need moveTo as
// well.
void AsciiStream::dropBuffered() { position_ = limit_ = 0; }

bool AsciiStream::moveTo(long offset) {
    // Reads bypass the handle's buffer and offset, so a reader moves the descriptor.
    if (mode_ == readMode) return ::lseek(::fileno(file_), offset, SEEK_SET) >= 0;
    // A writer moves through stdio, which writes its pending bytes at the old place before it
    // changes the offset.
    return std::fseek(file_, offset, SEEK_SET) == 0;
}

// A handle given without a mode is taken for reading, whatever mode the stream had before.
AsciiStream* AsciiStream::stream(std::FILE* handle) {
    streamFor(handle, mode_);
    return guessReadWriteMode();
}

// The stream takes the handle over, and close will close it unless it is a standard one. A null
// handle raises only after the former file was closed. Reading goes to the descriptor, so bytes
// that stdio had already read ahead into the handle are not seen. The content is not examined for
// compression.
AsciiStream* AsciiStream::streamFor(std::FILE* handle, std::int16_t mode) {
    if (file_) close();
    dropBuffered();
    if (!handle) raiseNamed(this, NamedError::fileNotOpen);
    file_ = handle;
    mode_ = mode;
    refillCount_ = 0;
    progressMark_ = 0;
    recordInodeInfo();
    lineNumber_ = 1;
    return this;
}

AsciiStream* AsciiStream::recordInodeInfo() {
    struct stat st {};
    // Without a file no system call has set errno, hence EBADF.
    if (!file_ || ::fstat(::fileno(file_), &st) != 0) raiseErrno(file_ ? errno : EBADF, fileName_);
    fileSize_ = st.st_size;
    // Zero for files shorter than 25 bytes; the progress mark then stays at 0 and each refill
    // reports.
    progressStep_ = fileSize_ / progressSteps;
    return this;
}

AsciiStream* AsciiStream::guessReadWriteMode() {
    mode_ = readMode;
    return this;
}

// The name is stored before the file is opened, so that errors raised on the way can give it. In
// write and append mode compressed_ is the caller's choice; in read mode it is found out here.
AsciiStream* AsciiStream::openFileFor(const char* path, std::int16_t mode) {
    if (file_) close();
    dropBuffered();
    fileName_ = static_cast<char*>(sc_free(fileName_));
    fileName_ = sc_abspath(path);
    wroteCR_ = false;
    mode_ = mode;
    refillCount_ = 0;
    progressMark_ = 0;
    // Raised before sc_fopen, so the file is neither created nor opened.
    if (mode == appendMode && compressed_) raiseNamed(this, NamedError::appendToCompressed);
    // sc_fopen raises 700 for a missing file, 714 for a directory, else the errno's number.
    if (mode == readMode) {
        file_ = sc_fopen(fileName_, "rb");
        // stdio must not hold bytes of its own, since all reads use the descriptor. setvbuf has to
        // come before any other operation on the handle.
        std::setvbuf(file_, nullptr, _IONBF, 0);
        // The two bytes stay buffered, so that a plain file need not be seekable.
        ownBuffer(chunk);
        int got;
        // Repeated when a signal interrupts it. An empty or one-byte file counts as plain. So does
        // a failed read: limit_ becomes 0, and the next readChars tries again and reports the
        // error.
        while ((got = static_cast<int>(::read(::fileno(file_), buffer_, 2))) < 0 && errno == EINTR) {}
        const auto* first = reinterpret_cast<const unsigned char*>(buffer_);
        compressed_ = got == 2 && first[0] == CompressedStreamFile::magic[0] && first[1] == CompressedStreamFile::magic[1];
        if (compressed_) {
            // The decompressor starts at the beginning of the file, magic bytes included, so a
            // compressed file must be seekable. limit_ stays 0, which keeps the two bytes from
            // being handed out as text.
            if (!moveTo(0)) raiseErrno(errno, fileName_);
            compressedFile_ = CompressedStreamFile::forReading(::fileno(file_)).release();
        } else {
            limit_ = std::max(got, 0);
        }
    } else {
        file_ = sc_fopen(fileName_, mode == writeMode ? "wb" : "ab");
        if (compressed_) {
            // From here on the compressed file writes to the descriptor itself, so no text may go
            // through file_ beside it.
            compressedFile_ = CompressedStreamFile::forWriting(::fileno(file_)).release();
            // A failed start shows as an error number here. Both objects are released before the
            // error is raised, while fileName_ stays for the message.
            if (const int number = compressedFile_->errorNumber()) {
                // Not opened after all: nothing is left for close to report.
                delete std::exchange(compressedFile_, nullptr);
                std::fclose(std::exchange(file_, nullptr));
                errorNumberWithStrWithInt(737, fileName_, number);
            }
        }
    }
    recordInodeInfo();
    lineNumber_ = 1;
    return this;
}

AsciiStream* AsciiStream::seek(long offset) {
    if (compressedFile_) errorNumber(738);
    if (!file_) raiseNamed(this, NamedError::fileNotOpen);
    dropBuffered();
    if (!moveTo(offset)) {
        const int error = errno;
        // The handle's error mark must not outlive the report: writePlain asks ferror and would
        // take a later good write for a failed one.
        std::clearerr(file_);
        raiseErrno(error, fileName_);
    }
    return this;
}

// Raises nothing: a compressed stream gives 0, a closed or unseekable one -1.
long AsciiStream::seekPosition() {
    if (compressedFile_) return 0;
    if (!file_) return -1;
    const long offset = mode_ == readMode ? ::lseek(::fileno(file_), 0, SEEK_CUR) : std::ftell(file_);
    if (offset < 0) {
        std::clearerr(file_);
        return -1;
    }
    // The descriptor is ahead of the reader by the unread bytes. With 8192 bytes read and 100
    // handed out, 8192 - (8192 - 100) gives 100. Right after a plain file is opened, 2 - (2 - 0)
    // gives 0. For writers both buffer marks are 0.
    return offset - (limit_ - position_);
}

AsciiStream* AsciiStream::rewind() {
    if (compressedFile_) raiseNamed(this, NamedError::rewindOfCompressed);
    // A file opened for appending receives each write at its end, wherever the offset was moved.
    if (mode_ == appendMode) errorNumberWithStrWithStr(314, "\"REWIND\",", "\"Clear at PreRun off\"");
    if (!file_) raiseNamed(this, NamedError::fileNotOpen);
    dropBuffered();
    if (!moveTo(0)) {
        const int error = errno;
        std::clearerr(file_);
        raiseErrno(error, fileName_);
    }
    // The next character read or written is the first of the file again.
    lineNumber_ = 1;
    return this;
}

AsciiStream* AsciiStream::clear() {
    if (compressedFile_) raiseNamed(this, NamedError::clearOfCompressed);
    // Pending bytes are flushed before the cut, else stdio would write them into the emptied file
    // later. The rewind below then takes the offset back to 0, without which the next write would
    // leave a gap. A reader's file is not cut, only rewound.
    if (file_ && mode_ != readMode && (std::fflush(file_) != 0 || ::ftruncate(::fileno(file_), 0) != 0)) {
        const int error = errno;
        std::clearerr(file_);
        raiseErrno(error, fileName_);
    }
    return rewind();
}

AsciiStream* AsciiStream::flush() {
    // Compressed output is left alone here; it is completed by finish in close.
    if (compressedFile_ || !file_) return this;
    if (std::fflush(file_) != 0) {
        const int error = errno;
        std::clearerr(file_);
        raiseErrno(error, fileName_);
    }
    return this;
}

// The members are emptied before any error can be raised below, so a stream whose closing failed
// is closed all the same and a second call finds nothing to do. The compressed file is finished
// before the handle is closed, because it still writes to that descriptor.
Stream* AsciiStream::close() {
    if (file_) Stream::close();
    std::FILE* file = std::exchange(file_, nullptr);
    const std::unique_ptr<CompressedStreamFile> packed(std::exchange(compressedFile_, nullptr));
    // Copied because the error messages below need the name after fileName_ is freed.
    const std::string name = fileName_ ? fileName_ : "";
    fileName_ = static_cast<char*>(sc_free(fileName_));
    dropBuffered();
    if (!file) return this;
    // A failure of the last writes is reported, never taken for success.
    const int packError = packed ? packed->finish() : 0;
    int error = 0;
    // Descriptors 0 to 2 are the process's standard streams; they are flushed but stay open for
    // others.
    if (::fileno(file) > 2) {
        if (std::fclose(file) != 0) error = errno;
    } else if (std::fflush(file) != 0) {
        error = errno;
        std::clearerr(file);
    }
    if (packError) errorNumberWithStrWithInt(737, name.c_str(), packError);
    if (error) raiseErrno(error, name.c_str());
    return this;
}

void AsciiStream::writePlain(const char* bytes, std::size_t count) {
    // Files opened by name get carriage return and line feed at each line end. A line end
    // that has its carriage return already (text kept as a file held it) gets no second:
    // else each save would add one.
    const bool lineEnds = fileName_ != nullptr;
    // Each pass writes the text up to one line end and then the line end itself. For a named file
    // "a\nb" goes out as "a", "\r\n" and "b"; for a given handle the whole block goes out
    // unchanged.
    while (count > 0) {
        const char* end = lineEnds ? static_cast<const char*>(std::memchr(bytes, '\n', count)) : nullptr;
        const std::size_t run = end ? static_cast<std::size_t>(end - bytes) : count;
        bool ok = std::fwrite(bytes, 1, run, file_) == run;
        // An empty run keeps the flag of the previous pass or call. So "a\r" in one call and "\n"
        // in the next still give a single carriage return.
        if (run > 0) wroteCR_ = bytes[run - 1] == '\r';
        if (end) {
            const char* lineEnd = wroteCR_ ? "\n" : "\r\n";
            // Skipped after a failed fwrite, so that errno still tells of the first failure.
            ok = ok && std::fputs(lineEnd, file_) >= 0;
            wroteCR_ = false;
        }
        if (!ok || std::ferror(file_)) {
            const int error = errno;
            std::clearerr(file_);
            raiseErrno(error, fileName_);
        }
        const std::size_t used = end ? run + 1 : run;
        bytes += used;
        count -= used;
    }
}

Stream* AsciiStream::writeDataLength(const void* bytes, int count) {
    // Comes before the check for an open file: writing nothing to a closed stream is no error.
    if (count <= 0) return this;
    if (!file_) raiseNamed(this, NamedError::fileNotOpen);
    if (!compressedFile_) {
        writePlain(static_cast<const char*>(bytes), static_cast<std::size_t>(count));
        return this;
    }
    // Compressed text goes in as it is, without the carriage returns writePlain adds.
    const int put = compressedFile_->write(bytes, static_cast<unsigned>(count));
    if (const int number = compressedFile_->errorNumber(); put < 1 || number != 0) {
        // Cleared before raising, so that this failure is not charged to the next write.
        compressedFile_->clearError();
        std::clearerr(file_);
        errorNumberWithStrWithInt(737, fileName_, number);
    }
    return this;
}

void AsciiStream::reportProgress() {
    if (!progressCounter_) return;
    // readChars counts the refill before it calls, so the offset includes the block about to be
    // read. In a file of 100000 bytes the first refill gives 8192, reports 8 percent and moves the
    // mark from 0 to 4000; the second gives 16384 and reports 16. The mark moves by one step a
    // report, not up to the offset.
    const std::int64_t offset = static_cast<std::int64_t>(refillCount_) * chunk + position_;
    if (offset <= progressMark_) return;
    const auto percent = static_cast<std::int16_t>(fileSize_ ? offset * 100 / fileSize_ : 0);
    progressCounter_->performWith("percentComplete:", percent);
    progressMark_ += progressStep_;
}

void AsciiStream::copyForDiagnosis(const char* bytes, int count) {
    // One copy shared by all streams. A count of 0 or less, the end or a failure of reading,
    // closes it, and the next block starts a new file.
    static std::FILE* copy = nullptr;
    if (count <= 0) {
        if (copy) std::fclose(std::exchange(copy, nullptr));
        return;
    }
    if (!copy) {
        // A fresh file of the temporary folder, made for this copy alone.
        char* name = sc_tempfilename();
        if (!name) return;
        // Without O_CREAT the file must exist already, and O_NOFOLLOW refuses a symbolic link in
        // its place. When no copy can be opened, reading simply goes on without it.
        const int fd = ::open(name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && !(copy = ::fdopen(fd, "wb"))) ::close(fd);
        if (copy) std::fprintf(stderr, "decompressed text copied to %s\n", name);
        sc_free(name);
        if (!copy) return;
    }
    std::fwrite(bytes, 1, static_cast<std::size_t>(count), copy);
}

// Refills the buffer and returns the next byte, or -1 at the end of the file or without one. Bytes
// are returned as unsigned char, so that 0xFF comes back as 255 and is not mistaken for the end.
int AsciiStream::readChars() {
    // The buffer starts over only when everything in it was handed out; otherwise new bytes are
    // put behind the unread ones.
    if (position_ >= limit_) dropBuffered();
    ++refillCount_;
    reportProgress();
    if (!file_) return -1;
    ownBuffer(chunk);
    const int room = chunk - limit_;
    // The buffer is full of bytes not all handed out, so the next one is returned without reading.
    if (room == 0) return static_cast<unsigned char>(buffer_[position_++]);
    int got;
    if (compressedFile_) {
        got = compressedFile_->read(buffer_ + limit_, static_cast<unsigned>(room));
        if (errorState.debugLevel > 3) copyForDiagnosis(buffer_ + limit_, got);
    } else {
        while ((got = static_cast<int>(::read(::fileno(file_), buffer_ + limit_, static_cast<std::size_t>(room)))) < 0 &&
               errno == EINTR) {}
    }
    if (got > 0) {
        limit_ += got;
        return static_cast<unsigned char>(buffer_[position_++]);
    }
    // A result of 0 is the end of the data; only a negative one is raised as an error.
    if (got < 0 && compressedFile_) {
        const int number = compressedFile_->errorNumber();
        compressedFile_->clearError();
        errorNumberWithStrWithInt(736, fileName_, number);
    }
    if (got < 0) raiseErrno(errno, fileName_);
    return -1;
}

// Returns fewer bytes than asked only when the data ends first.
int AsciiStream::getBytesIntoCount(void* destination, int count) {
    auto* out = static_cast<char*>(destination);
    int copied = 0;
    while (copied < count) {
        const int n = std::min(limit_ - position_, count - copied);
        if (n > 0) {
            std::memcpy(out + copied, buffer_ + position_, static_cast<std::size_t>(n));
            position_ += n;
            copied += n;
            continue;
        }
        // readChars has already consumed the byte it returns, so it must be stored here. Asking
        // 10000 bytes of a freshly opened plain file that long copies 2, then 1 and 8191, then 1
        // and 1805, if each read fills its room.
        const int c = readChars();
        if (c < 0) break;
        out[copied++] = static_cast<char>(c);
    }
    return copied;
}

// Null turns the reports off. The counter stays set when the stream is closed and opened again.
AsciiStream* AsciiStream::progressCounter(Object* counter) {
    progressCounter_ = counter;
    return this;
}

}  // namespace qel
