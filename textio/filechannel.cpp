/*
 * Passes a stream's reads, writes and positioning on to one FileIO object, which open makes on
 * first use and reuses for later opens. Until then reads give 0 bytes and writes do nothing.
 * Closing or abandoning the file keeps that object; only free lets go of it.
 */
#include "textio/filechannel.h"

#include <unistd.h>

#include <string>

#include "runtime/classrecord.h"
#include "runtime/fileio.h"

namespace qel {

QEL_DEFINE_CLASS(FileChannel, nullptr);

Object* FileChannel::free() {
    if (file_) file_->free();
    file_ = nullptr;
    return super::free();
}

FileChannel* FileChannel::open(const char* path, int mode) {
    // A program's output file keeps its old contents until the new ones are whole.
    if (!file_) file_ = FileIO::new_()->replaceWhole(true);
    file_->openFileFor(path, mode);
    return this;
}

const char* FileChannel::fileName() const { return file_ ? file_->fileName() : nullptr; }

bool FileChannel::isOpenForRead() const { return file_ && file_->isOpenForRead(); }
bool FileChannel::isOpenForWrite() const { return file_ && file_->isOpenForWrite(); }

// The terminator plays no part, so a read may run past the end of a line.
int FileChannel::getTextIntoCountTermChar(char* into, int room, int) { return getBytesIntoCount(into, room); }

int FileChannel::getBytesIntoCount(void* into, int count) { return file_ ? file_->getBytesIntoCount(into, count) : 0; }

void FileChannel::putBytesCount(const void* bytes, int count) {
    if (file_) file_->putBytesCount(bytes, count);
}

void FileChannel::flush() {
    if (file_) file_->flush();
}

void FileChannel::rewindRead() {
    if (file_) file_->rewindRead();
}

void FileChannel::rewindWrite() {
    if (file_) file_->rewindWrite();
}

void FileChannel::clear() {
    if (file_) file_->clear();
}

void FileChannel::delete_() {
    if (file_) file_->delete_();
}

void FileChannel::close() {
    if (file_) file_->close();
}

void FileChannel::abandon() {
    if (file_) file_->abandon();
}

// Keeps the hint between 1024 and 1048576: 300 gives 1024, and 5000000 gives 1048576. Comparing
// before the cast keeps a huge size from being narrowed to a wrong int.
int FileChannel::getSizeHint() {
    const long long n = file_ ? file_->getSizeHint() : 0;
    return n < 1024 ? 1024 : n > (1 << 20) ? (1 << 20) : static_cast<int>(n);
}

}  // namespace qel
