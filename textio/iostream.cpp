/*
 * Carries the bytes of a transaction path to and from one back end that the stream owns: a file, a
 * text value or a channel handed over by the caller. Opening puts the back end in place and then
 * records the stream type and line number; the file and text openings also set the read or write
 * mode. Buffered text comes in through getBufferedText, while raw reads and all writes are
 * forwarded directly. Closing detaches the back end before shutting it down and drops the cached
 * schemas, and both replacement and freeing go through it.
 */
#include "runtime/namederrors.h"
#include "textio/iostream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdcdesc.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "textio/filechannel.h"
#include "textio/iotranscodes.h"
#include "textio/stringio.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(IOStream, nullptr);

Object* IOStream::initialize() {
    super::initialize();
    arraySep(" ");
    return this;
}

Object* IOStream::free() {
    close();
    return super::free();
}

void IOStream::opened(StreamType type) {
    streamType_ = type;
    lineNumber_ = 1;
}

// Takes ownership of the channel at once. The Owned holder keeps it while the old back end is
// closed, which may raise, and gives it up only when it becomes the current one.
void IOStream::replaceBackEnd(StreamChannel* channel) {
    Owned<StreamChannel> taken(channel);
    close();
    backEnd_ = taken.release();
}

IOStream* IOStream::streamType(std::int16_t type) {
    streamType_ = type;
    return this;
}

namespace {

// Null both for a stream without a back end and for one of another kind, so the file openings
// create a FileChannel in either case.
FileChannel* fileBackEnd(StreamChannel* channel) { return dynamic_cast<FileChannel*>(channel); }

}  // namespace

IOStream* IOStream::readFrom(const char* path) {
    if (!fileBackEnd(backEnd_)) replaceBackEnd(FileChannel::new_());
    fileBackEnd(backEnd_)->open(path, 1);
    // Recorded after the open, so an open that raises leaves the former type and line number
    // standing.
    opened(FileStream);
    rwMode(ReadMode);
    flushBuffers();
    return this;
}

IOStream* IOStream::writeTo(const char* path) {
    if (!fileBackEnd(backEnd_)) replaceBackEnd(FileChannel::new_());
    fileBackEnd(backEnd_)->open(path, 2);
    opened(FileStream);
    rwMode(WriteMode);
    return this;
}

IOStream* IOStream::appendTo(const char* path) {
    if (!fileBackEnd(backEnd_)) replaceBackEnd(FileChannel::new_());
    fileBackEnd(backEnd_)->open(path, 4);
    opened(FileStream);
    rwMode(AppendMode);
    return this;
}

IOStream* IOStream::readFromCString(Container* value) {
    // A StringIO already in place is pointed at the new value; anything else is closed and
    // replaced. writeToCString, by contrast, always starts with a new one.
    if (auto* reader = dynamic_cast<StringIO*>(backEnd_)) reader->readFromCString(value);
    else replaceBackEnd(StringIO::new_()->readFromCString(value));
    opened(StringStream);
    rwMode(ReadMode);
    flushBuffers();
    return this;
}

IOStream* IOStream::writeToCString(CString* value) {
    replaceBackEnd(StringIO::new_()->writeToCString(value));
    opened(StringStream);
    rwMode(WriteMode);
    return this;
}

IOStream* IOStream::pipe(StreamChannel* channel) { return backEnd(channel, PipeStream); }

IOStream* IOStream::socket(StreamChannel* channel) { return backEnd(channel, SocketStream); }

IOStream* IOStream::backEnd(StreamChannel* channel, StreamType type) {
    // Tested before the replacement, so a refused call leaves the current back end open.
    if (!channel) errorNumber(800);
    replaceBackEnd(channel);
    opened(type);
    return this;
}

bool IOStream::isOpen() const { return backEnd_ && backEnd_->isOpen(); }
bool IOStream::isOpenForRead() const { return backEnd_ && backEnd_->isOpenForRead(); }
bool IOStream::isOpenForWrite() const { return backEnd_ && backEnd_->isOpenForWrite(); }

IOStream* IOStream::closeAllowed(bool allowed) {
    if (backEnd_) backEnd_->closeAllowed(allowed);
    return this;
}

int IOStream::getBytesIntoCount(void* destination, int count) {
    toReadMode();
    if (!backEnd_) raiseNamed(this, NamedError::streamNotOpened);
    // Handed over before each read, so a changed time-out takes effect on the next one. Only
    // sockets are given it.
    if (streamType_ == SocketStream) backEnd_->timeout(timeout());
    return backEnd_->getBytesIntoCount(destination, count);
}

int IOStream::getBufferedText() {
    toReadMode();
    if (!backEnd_) raiseNamed(this, NamedError::streamUndefined);
    if (streamType_ == SocketStream) backEnd_->timeout(timeout());
    dropConsumed();
    const int term = readTerm();
    // Goes round again only when the channel filled all the room offered without ending on the
    // terminator. A shorter read or a final terminator ends the loop.
    for (;;) {
        const int chunk = std::max(backEnd_->getSizeHint(), 1024);
        // Unread bytes move to the front rather than the buffer growing past them.
        if (position_ > 0 && length_ + chunk >= capacity()) {
            // With position_ 900 and length_ 1000, the 100 unread bytes move to the start, leaving
            // position_ 0 and length_ 100. memmove is needed because the two ranges can overlap.
            std::memmove(buffer_, buffer_ + position_, static_cast<std::size_t>(length_ - position_));
            length_ -= position_;
            position_ = 0;
        }
        reserveInput(chunk);
        // One byte is held back for the zero stored after the text below.
        const int room = capacity() - length_ - 1;
        const int n = backEnd_->getTextIntoCountTermChar(buffer_ + length_, room, term);
        // A failed read is treated like the end of the data; bytes gathered by earlier passes stay
        // in the buffer.
        if (n <= 0) {
            eofFound(true);
            break;
        }
        length_ += n;
        buffer_[length_] = 0;
        // One refill brings a whole line: a line longer than the room asks for more.
        if (buffer_[length_ - 1] == term || n < room) break;
    }
    // Counts everything in the buffer, including unread bytes kept from before this call.
    return length_;
}

IOBuffer* IOStream::writeDataLengthEnd(const void* bytes, int length, bool) {
    if (backEnd_ && length > 0) backEnd_->putBytesCount(bytes, length);
    return this;
}

IOBuffer* IOStream::execute(int command) {
    // Saved first, because the rewind command picks the side to rewind from the mode that was in
    // force before the command.
    const int before = rwMode();
    rwMode(ExecuteMode);
    switch (command) {
    case COMMAND_CLEAR: clear(); break;
    case COMMAND_REWIND:
        if (before == ReadMode) rewindRead();
        else if (before == WriteMode || before == AppendMode) rewindWrite();
        else rewind();
        break;
    case COMMAND_CLOSE: case COMMAND_CLOSEREAD: case COMMAND_CLOSEWRITE: close(); break;
    case COMMAND_DELETE: delete_(); break;
    default: raiseNamed(this, NamedError::unknownStreamCommand, command);
    }
    return this;
}

int IOStream::getSizeHint() {
    if (streamType_ == PipeStream || !backEnd_) return 1024;
    return backEnd_->getSizeHint();
}

IOBuffer* IOStream::deactivate() {
    const int mode = rwMode();
    // Execute mode counts as well, since a command leaves the stream in that mode after earlier
    // writes that may still need flushing.
    if (mode == WriteMode || mode == AppendMode || mode == ExecuteMode) flush();
    return super::deactivate();
}

void IOStream::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const bool socket = streamType_ == SocketStream;
    const auto at = static_cast<std::int16_t>(level);
    if (socket || streamType_ == DdeStream || timeout() != defaultTimeout) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.15g", timeout());
        writer->atPutNameValue(at, "timeout", seconds);
    }
    if (socket) writer->atPutNameValue(at, "byteOrder", IOBuffer::littleEndianDevice() ? "1" : "0");
}

void IOStream::getFrom(const char* keyword, Stream* reader) {
    // Counterpart of saveToLevel: a byteOrder of 1 means a little-endian device. Other keywords
    // are left to the base class.
    if (sc_strieq(keyword, "timeout")) timeout(reader->nextReal());
    else if (std::strcmp(keyword, "byteOrder") == 0) littleEndianDevice(reader->nextBool());
    else super::getFrom(keyword, reader);
}

IOStream* IOStream::flush() {
    if (backEnd_) backEnd_->flush();
    return this;
}

IOStream* IOStream::readSchema(VS* adopted) {
    // Setting the same schema again must not release it, or the stream would keep a pointer to
    // freed memory. Null simply drops the old one.
    if (readSchema_ && readSchema_ != adopted) qdcReleaseDesc(readSchema_);
    readSchema_ = adopted;
    return this;
}

IOStream* IOStream::writeSchema(VS* adopted) {
    if (writeSchema_ && writeSchema_ != adopted) qdcReleaseDesc(writeSchema_);
    writeSchema_ = adopted;
    return this;
}

void IOStream::forgetSchemas() {
    readSchema(nullptr);
    writeSchema(nullptr);
}

IOStream* IOStream::rewind() {
    forgetSchemas();
    if (backEnd_) backEnd_->rewind();
    return this;
}

IOStream* IOStream::rewindRead() {
    if (backEnd_) backEnd_->rewindRead();
    return this;
}

IOStream* IOStream::rewindWrite() {
    if (backEnd_) backEnd_->rewindWrite();
    return this;
}

IOStream* IOStream::clear() {
    if (backEnd_) backEnd_->clear();
    return this;
}

IOStream* IOStream::close() {
    forgetSchemas();
    if (!backEnd_) return this;
    StreamChannel* closing = backEnd_;
    // Cleared before closing, so even if closing raises, the stream counts as closed and a second
    // close() returns early.
    backEnd_ = nullptr;
    // The back end goes even when closing it failed (a file that could not be put in place).
    escGuard([&] { closing->close(); },
             [&](int code) {
                 closing->free();
                 // Raised again after the channel is freed, so the caller still learns of the
                 // failure; the free() below then serves only the normal path.
                 escRaise(code);
             });
    closing->free();
    return this;
}

IOStream* IOStream::delete_() {
    // Must come before close(), which lets go of the back end that does the deleting.
    if (backEnd_) backEnd_->delete_();
    return close();
}

}  // namespace qel
