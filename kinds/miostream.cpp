/*
 * Gives I/O objects their transaction list handling and, for streams, the loop that runs the list
 * over a read path and a write path. The direction flags decide which actions and which default
 * line the dialog is offered. Subclasses supply the opening and attaching of paths, and
 * runTransactions calls the openers only when a line first needs that side. The two paths may be
 * one and the same stream, which the setters, free and the run loop have to allow for. A saved
 * path is a header line followed by the stream's own contents, and it is read back in that order.
 */
#include "kinds/miostream.h"

#include <string>

#include "expr/symbolicexpr.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "textio/iostream.h"
#include "textio/iotrans.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"

namespace qel {

QEL_DEFINE_CLASS(MIOPath, nullptr);
QEL_DEFINE_CLASS(MIOStream, nullptr);

Object* MIOPath::initialize() {
    super::initialize();
    // Both bits are set, so neither equality test for a single direction holds and the full set of
    // actions is offered.
    ioDirection_ = Reads | Writes;
    return this;
}

IOTrans* MIOPath::parse(const char* text) {
    Object* parsed = SymbolicExpr::parseIsIO(text, true);
    if (auto* t = dynamic_cast<IOTrans*>(parsed)) return t;
    // Text may parse to something other than a transaction; that object is freed here before the
    // error is raised.
    if (parsed) parsed->free();
    errAddInfo(text);
    errNumber(600);
}

IOTrans* MIOPath::defaultTransaction() {
    // Only a purely reading object starts with READ; both directions, or none set yet, start with
    // WRITE.
    return parse(ioDirection_ == Reads ? "READ TEXT x REAL COUNT:1" : "WRITE TEXT a EOL");
}

MIOPath* MIOPath::getTransAt(TransBuffer& record, int index) {
    if (index < 0 || index > numTransactions()) errorNumber(431);
    // The choices first: an owner that cannot offer any (801, 313) adds no line.
    transTargets(record, index);
    transOptions(record);
    if (index == numTransactions()) addTransaction(defaultTransaction());
    transAt(index)->loadTransBuffer(record);
    return this;
}

MIOPath* MIOPath::putTransAt(const TransBuffer& record, int index) {
    if (index < 0 || index > numTransactions()) errorNumber(431);
    // Storing appends a blank line, since the record fills it in next; getTransAt appends the
    // default one because there the line fills the record.
    if (index == numTransactions()) addTransaction(IOTrans::new_());
    transAt(index)->unloadTransBuffer(record);
    updateTextAt(index);
    uncompile();
    return this;
}

void MIOPath::transOptions(TransBuffer& record) const {
    const bool reads = ioDirection_ == Reads, writes = ioDirection_ == Writes;
    record.mode.list = reads    ? TransListId::ReadActions
                       : writes ? TransListId::WriteActions
                                : TransListId::AllActions;
    record.command.list = TransListId::PipeCommands;
    record.writeFormat.list = TransListId::StreamWrites;
    record.readFormat.list = TransListId::StreamReads;
    record.ioStatus.list = TransListId::DataReadyStatus;
    record.ioControl.list = TransListId::NoControl;
    record.waitKind.list = TransListId::IntervalWait;
    record.readTextFormats = TransListId::QuotedReadFormats;
    record.arrayModes = TransListId::SizeOrToEnd;
}

Object* MIOStream::initialize() {
    super::initialize();
    ioDirection_ = 0;
    return this;
}

Object* MIOStream::free() {
    // A shared stream is freed exactly once: the first call sees it is also the write path and
    // only drops the pointer, then the second finds no read path left and frees it.
    ioPathForRead(nullptr);
    ioPathForWrite(nullptr);
    return super::free();
}

MIOStream* MIOStream::ioPathForRead(IOStream* path) {
    // The old path is kept alive when it is set again or still serves as the write path.
    if (readPath_ && readPath_ != path && readPath_ != writePath_) readPath_->free();
    readPath_ = path;
    return this;
}

MIOStream* MIOStream::ioPathForWrite(IOStream* path) {
    if (writePath_ && writePath_ != path && writePath_ != readPath_) writePath_->free();
    writePath_ = path;
    return this;
}

void MIOStream::openForRead() { subclassResponsibility("openForRead"); }
void MIOStream::openForWrite() { subclassResponsibility("openForWrite"); }

NPortDevice* MIOStream::preRun() {
    super::preRun();
    if (IOStream* read = ioPathForRead()) read->flushBuffers();
    if (IOStream* write = ioPathForWrite()) write->flushBuffers();
    return this;
}

void MIOStream::execute() {
    refreshInputSymbols();
    runTransactions();
}

void MIOStream::runTransactions() {
    IOStream* read = ioPathForRead();
    IOStream* write = ioPathForWrite();
    // A side is opened at its first use, so a list that only writes does not call openForRead.
    bool openRead = true, openWrite = true;
    // Starting as IO_READ means a list that begins with READ does not flush the write path.
    int previous = IO_READ;
    const bool flushFirst = requiresFlushBeforeRead();
    if (read) read->activate();
    if (write) write->activate();
    TermSymTab* symbols = symbolTable();
    escGuard([&] {
        for (currentTransNum_ = 0; currentTransNum_ < numTransactions(); ++currentTransNum_) {
            showRunning(currentTransNum_);
            IOTrans* t = transAt(currentTransNum_);
            const int mode = t->mode();
            if (mode == IO_WAIT) {
                // Pending output is sent before waiting, so the other end can act on it during the
                // wait.
                if (write) write->flush();
                t->evalWithDeviceState(symbols, read ? read : write, nullptr);
            }
            if (mode == IO_READ || (mode == IO_EXECUTE && t->command() != COMMAND_CLOSEWRITE)) {
                // After a line other than READ, buffered output must go out first, or the other
                // end might never see the request whose answer is read here.
                if (previous != IO_READ && write) write->flush();
                if (openRead) {
                    openForRead();
                    // Opening may put a different stream in place, so the local pointer is fetched
                    // again.
                    read = ioPathForRead();
                    openRead = false;
                }
                if (mode == IO_READ && !read) raiseNamed(this, NamedError::ioPathUndefined, "READ");
                if (read) {
                    if (flushFirst) read->flushBuffers();
                    read->rwMode(IOBuffer::ReadMode);
                    t->evalWithDeviceState(symbols, read, nullptr);
                }
                // The command may have closed or changed the path, so the next line that needs it
                // calls the opener again.
                if (mode == IO_EXECUTE) openRead = true;
            }
            // EXECUTE can act on both sides, as when separate read and write streams are each
            // given the command. If one stream serves both, this half is skipped so that the
            // command is not evaluated twice.
            const bool writeHalf =
                mode == IO_WRITE ||
                (mode == IO_EXECUTE && t->command() != COMMAND_CLOSEREAD && !(read && read == write));
            if (writeHalf) {
                if (openWrite) {
                    openForWrite();
                    write = ioPathForWrite();
                    openWrite = false;
                }
                if (mode == IO_WRITE && !write) raiseNamed(this, NamedError::ioPathUndefined, "WRITE");
                if (write) {
                    if (mode == IO_WRITE) write->rwMode(IOBuffer::WriteMode);
                    t->evalWithDeviceState(symbols, write, nullptr);
                }
                if (mode == IO_EXECUTE) openWrite = true;
            }
            previous = mode;
        }
    },
             [&](int code) { transactionFailed(currentTransNum_, code); });
    // These are the pointers as last fetched in the loop, so streams opened during the run are the
    // ones deactivated.
    if (read) read->deactivate();
    if (write) write->deactivate();
    showRunning(-1);
}

// Saved form

void MIOStream::saveImplementationToLevel(Stream* writer, int level) {
    super::saveImplementationToLevel(writer, level);
    saveIoPathsToLevel(writer, level);
}

void MIOStream::saveIoPathsToLevel(Stream*, int) { subclassResponsibility("saveIoPathsTo:level:"); }

void MIOStream::saveIoPath(Stream* writer, int level, const char* type, const char* mode, const char* name,
                           IOStream* path) {
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, "attr")->putValue("iopath")->putValue(type)->putValue(mode)->putStr(name)->newLine();
    // The contents go one level deeper than the header line, and the block is closed at the
    // header's own level.
    path->saveToLevel(writer, level + 1);
    writer->closeBlockAt(at);
}

IOStream* MIOStream::attachPath(const char*, const char*) { subclassResponsibility("getAttribute:from:"); }

void MIOStream::getAttributeFrom(const char* word, Stream* reader) {
    if (std::string(word) != "iopath") return super::getAttributeFrom(word, reader);
    // A missing word becomes an empty string, as a std::string must not be built from null. The
    // calls below must keep the saved order: type, mode, name.
    auto next = [reader] {
        const char* arg = reader->nextArg();
        return std::string(arg ? arg : "");
    };
    const std::string type = next();
    const std::string mode = next();
    std::string name = next();
    // A longer name is cut to its first 250 characters, so one of 300 loses its last 50.
    if (name.size() > 250) name.resize(250);
    // A wrong type only draws a caution and loading goes on; the mode is what decides whether a
    // path can be attached.
    if (type != pathTypeWord()) cautionWithStr("Unknown I/O path type \"%s\"", type.c_str());
    IOStream* path = attachPath(mode.c_str(), name.c_str());
    if (!path) {
        cautionWithStr("Unknown I/O path mode \"%s\"", mode.c_str());
        return;
    }
    // The attached stream reads the contents that saveIoPath wrote after the header line.
    path->getFrom(reader);
}

}  // namespace qel
