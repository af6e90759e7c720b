/*
 * Connects transactions to the process's standard input, output and error through streams that
 * refuse to be closed. Standard input has a single stream shared by its readers, while each
 * attachment to output or error makes a new one. Loading a saved path attaches it by name, and an
 * open that finds such a stream closed attaches it again by the same name. Paths with other names
 * are only prepared here and raise 322 if still closed when used.
 */
#include "kinds/tfpipe.h"

#include <cstdio>
#include <string>

#include "runtime/classrecord.h"
#include "textio/fdchannel.h"
#include "textio/iostream.h"
#include "textio/transbuffer.h"

namespace qel {

QEL_DEFINE_CLASS(TFPipe, nullptr);

namespace {

// Descriptor 0 goes in the reading place and others in the writing place, with -1 for the unused
// side: 2 gives (-1, 2).
IOStream* standardStream(int fd, const char* name) {
    auto* path = IOStream::new_();
    path->name(name);
    path->pipe(FdChannel::new_()->descriptors(fd == 0 ? 0 : -1, fd == 0 ? -1 : fd));
    path->closeAllowed(false);
    return path;
}

// One path over standard input for every From StdIn; never freed, so its buffered
// input survives the objects.
IOStream*& sharedStdinPath() {
    // Returned by reference so that readFromStdin can fill it in at first use.
    static IOStream* path = nullptr;
    return path;
}

}  // namespace

Object* TFPipe::free() {
    // Lets go of the shared input before the inherited free can treat it as this object's own.
    ioPathForRead(nullptr);
    return super::free();
}

MIOStream* TFPipe::ioPathForRead(IOStream* path) {
    // The shared path is forgotten before the inherited method sees it as the old path, so it
    // outlives this object and keeps its buffered input for the others.
    if (readPath_ == sharedStdinPath()) readPath_ = nullptr;
    return super::ioPathForRead(path);
}

TFPipe* TFPipe::readFromStdin() {
    IOStream*& shared = sharedStdinPath();
    if (!shared) shared = standardStream(0, "stdin");
    else if (!shared->isOpenForRead()) shared->pipe(FdChannel::new_()->descriptors(0, -1))->closeAllowed(false);
    ioPathForRead(shared);
    return this;
}

TFPipe* TFPipe::writeToStdout() {
    // What the process printed itself goes out first.
    std::fflush(stdout);
    ioPathForWrite(standardStream(1, "stdout"));
    return this;
}

TFPipe* TFPipe::writeToStderr() {
    // Same order as for standard output: pending text leaves first.
    std::fflush(stderr);
    ioPathForWrite(standardStream(2, "stderr"));
    return this;
}

void TFPipe::openForRead() {
    if (!readPath_ || readPath_->isOpenForRead()) return;
    if (std::string(readPath_->givenName() ? readPath_->givenName() : "") == "stdin") {
        readFromStdin();
        return;
    }
    // Reached by a named path that no subclass has opened.
    errorNumberWithStrWithStr(322, readPath_->givenName(), " that has been closed");
}

void TFPipe::openForWrite() {
    if (!writePath_ || writePath_->isOpenForWrite()) return;
    // A path without a name counts as empty text and ends in error 322.
    const std::string name = writePath_->givenName() ? writePath_->givenName() : "";
    if (name == "stdout") writeToStdout();
    else if (name == "stderr") writeToStderr();
    else errorNumberWithStrWithStr(322, name.c_str(), " that has been closed");
}

void TFPipe::saveIoPathsToLevel(Stream* writer, int level) {
    if (readPath_) saveIoPath(writer, level, "pipe", "read", readPath_->givenName(), readPath_);
    if (writePath_) saveIoPath(writer, level, "pipe", "write", writePath_->givenName(), writePath_);
}

IOStream* TFPipe::namedPipe(const char* name) {
    auto* path = IOStream::new_();
    path->name(name);
    // Only the name and type are set; there is no channel yet, so the path is not open.
    path->streamType(IOStream::PipeStream);
    return path;
}

IOStream* TFPipe::attachPath(const char* mode, const char* name) {
    const std::string m = mode, n = name;
    // The direction is added only for a known mode; an unknown one returns nil and changes
    // nothing. "append" is the same as "write", since a pipe has no earlier content to keep.
    if (m == "read") {
        ioDirection_ |= Reads;
        if (n == "stdin") readFromStdin();
        else ioPathForRead(namedPipe(name));
        return readPath_;
    }
    if (m == "write" || m == "append") {
        ioDirection_ |= Writes;
        if (n == "stdout") writeToStdout();
        else if (n == "stderr") writeToStderr();
        else ioPathForWrite(namedPipe(name));
        return writePath_;
    }
    return nullptr;
}

void TFPipe::transOptions(TransBuffer& record) const {
    super::transOptions(record);
    // Compares the whole direction, so an object with both directions gets the list without
    // execute.
    record.mode.list = ioDirection_ == Reads    ? TransListId::ReadAndWait
                       : ioDirection_ == Writes ? TransListId::WriteAndWait
                                                : TransListId::ActionsWithoutExecute;
    record.readFormat.list = TransListId::StatusReads;
}

}  // namespace qel
