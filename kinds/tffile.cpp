/*
 * Attaches transaction objects to named files, with one stream per file however many objects use
 * it. Live objects are kept in a registry, which is searched for a stream before a new one is made
 * and again before an old one is freed. A name and mode lead to a stream on the read or write
 * path, and the first transaction opens it. The end of the run closes it, or first abandons what
 * was written if the run failed. The reader built on top turns running out of data into a fired
 * output or error 701.
 */
#include "kinds/tffile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/findengine.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "textio/filechannel.h"
#include "textio/iostream.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"
#include "values/container.h"

namespace qel {

// The name registered here is the selector that configControlInputNamedAt gives to the file name
// input; the two strings must stay the same.
QEL_DEFINE_CLASS(TFFile, nullptr, QEL_METHOD("fileNamePing", &TFFile::fileNamePing));
QEL_DEFINE_CLASS(FromFile, nullptr);

namespace {

// Holds the live objects in the order they were initialized, without owning them. streamFor and
// anotherUses rely on it, so an object must stay listed while it holds a path.
std::vector<TFFile*>& allFileObjects() {
    static std::vector<TFFile*> objects;
    return objects;
}

// Two names of one file: their absolute paths.
bool sameFile(const char* a, const char* b) {
    // A null name, or one for which no absolute path is found, matches nothing, not even itself.
    if (!a || !b) return false;
    OwnedBlock<char> x(sc_abspath(a)), y(sc_abspath(b));
    return x && y && std::strcmp(x.get(), y.get()) == 0;
}

}  // namespace

Object* TFFile::initialize() {
    super::initialize();
    writeMode_ = Append;
    allFileObjects().push_back(this);
    return this;
}

// What a run that ended in error wrote stays out of the file: a run that fails gets no
// postRun, so the next run's start, or freeing the program, gives it up.
void TFFile::abandonWriting() {
    // Only a FileChannel has pending output to give up; a stream with no back end, or another
    // kind, makes the cast null and is left alone.
    if (writePath_)
        if (auto* file = dynamic_cast<FileChannel*>(writePath_->backEnd())) file->abandon();
}

// Output of a failed run is abandoned before the paths are dropped, because dropping the last use
// of a stream frees it.
Object* TFFile::free() {
    if (errorOccurred()) abandonWriting();
    // If both paths are one stream, this first call keeps it because writePath_ still holds it,
    // and the next call lets it go.
    ioPathForRead(nullptr);
    ioPathForWrite(nullptr);
    auto& all = allFileObjects();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    return super::free();
}

const char* TFFile::fileName() const {
    if (readPath_) return readPath_->givenName();
    return writePath_ ? writePath_->givenName() : nullptr;
}

// Searches the newest object first, this one included, so naming the current file again gives back
// its own stream. A new stream is returned unattached: the caller must attach it or free it.
IOStream* TFFile::streamFor(const char* name) const {
    auto& all = allFileObjects();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        for (IOStream* path : {(*it)->readPath_, (*it)->writePath_})
            if (path && sameFile(path->givenName(), name)) return path;
    auto* path = IOStream::new_();
    path->name(name);
    return path;
}

bool TFFile::anotherUses(const IOStream* path) const {
    if (!path) return false;
    for (const TFFile* other : allFileObjects())
        if (other != this && (other->readPath_ == path || other->writePath_ == path)) return true;
    return false;
}

// Frees a stream only when no path of this or another object still holds it. The caller must have
// stored the new path first, or old would still equal its own member and never be freed.
void TFFile::release(IOStream* old, IOStream* keep) {
    if (old && old != keep && old != readPath_ && old != writePath_ && !anotherUses(old)) old->free();
}

MIOStream* TFFile::ioPathForRead(IOStream* path) {
    IOStream* old = readPath_;
    readPath_ = path;
    release(old, path);
    return this;
}

MIOStream* TFFile::ioPathForWrite(IOStream* path) {
    IOStream* old = writePath_;
    writePath_ = path;
    release(old, path);
    return this;
}

// Direction bits are only added here, so an object given a read file and then a write file does
// both. The announcement comes after the path is in place, so dependents see the new file.
TFFile* TFFile::fileNameDirection(const char* name, int mode) {
    writeMode_ = static_cast<std::int16_t>(mode);
    IOStream* path = streamFor(name);
    if (mode == ReadFile) {
        ioDirection_ |= Reads;
        ioPathForRead(path);
    } else if (mode == Overwrite || mode == Append) {
        ioDirection_ |= Writes;
        ioPathForWrite(path);
    } else {
        // streamFor may just have made this stream for a mode that is then refused. It is freed
        // here if nobody holds it, since the raise does not return.
        if (!anotherUses(path) && path != readPath_ && path != writePath_) path->free();
        raiseNamed(this, NamedError::badIoMode);
    }
    changed(Change::value);
    return this;
}

TFFile* TFFile::fileName(const char* name) {
    // These compare the whole direction, not one bit: an object with both directions, or none yet,
    // falls through to the error.
    if (ioDirection_ == Reads) return fileNameDirection(name, ReadFile);
    if (ioDirection_ == Writes) return fileNameDirection(name, writeMode_);
    raiseNamed(this, NamedError::fileBothDirections);
}

TFFile* TFFile::setWriteModeTo(int mode) {
    if (!writePath_) raiseNamed(this, NamedError::filePathMissing);
    IOStream* shared = writePath_;
    // Loops over a copy, since each call announces a change and the registry must be free to alter
    // meanwhile. This object is in the list too and gets its mode the same way.
    for (TFFile* other : std::vector<TFFile*>(allFileObjects()))
        if (other->writePath_ == shared) other->fileNameDirection(other->writePath_->givenName(), mode);
    return this;
}

InputTerm* TFFile::fileNameInput() const {
    return fileNameLabel_.empty() ? nullptr : controlInputNamed(fileNameLabel_.c_str());
}

TFFile* TFFile::fileNamePinLabel(const char* label) {
    fileNameLabel_ = label ? label : "";
    return this;
}

StrArray* TFFile::controlInputNames() const {
    // Owned keeps the list from leaking if adding fails; release hands it to the caller.
    Owned<StrArray> names(super::controlInputNames());
    if (!fileNameLabel_.empty()) names->addStr(fileNameLabel_.c_str());
    return names.release();
}

void TFFile::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (fileNameLabel_.empty() || !name || !sc_strieq(name, fileNameLabel_.c_str()))
        return super::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    pin->message(msgInternSelector("fileNamePing")->id);
    // The type and shape requirements are set between unlock and lock, which leaves the input
    // restricted to one text.
    pin->unlock();
    pin->requireType(EVAL_TEXT);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
    changed(Change::value);
}

TFFile* TFFile::fileNamePing() {
    InputTerm* pin = fileNameLabel_.empty() ? nullptr : controlInputNamed(fileNameLabel_.c_str());
    if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputMissing, "fileName");
    const char* name = pin->signal()->str();
    const char* current = fileName();
    // An unchanged name returns before anything is announced. The test is on the text, so another
    // spelling of the same file goes on to fileName, where streamFor finds the shared stream.
    if (current && std::strcmp(current, name) == 0) return this;
    return fileName(name);
}

void TFFile::openForRead() {
    // A stream that another object has already opened is left as it is, so reading continues from
    // the shared position.
    if (readPath_ && !readPath_->isOpenForRead()) readPath_->readFrom(readPath_->givenName());
}

void TFFile::openForWrite() {
    if (!writePath_ || writePath_->isOpenForWrite()) return;
    // Overwrite is the one mode that starts the file afresh; anything else appends.
    if (writeMode_ == Overwrite) writePath_->writeTo(writePath_->givenName());
    else writePath_->appendTo(writePath_->givenName());
}

NPortDevice* TFFile::preRun() {
    super::preRun();
    // The streams are reset only while no program is running. An object prepared in the middle of
    // a run must not rewind or empty a file that others are using.
    if (!qel::isRunning()) {
        abandonWriting();
        if (readPath_) readPath_->rewindRead();
        if (isWriteMode() && writePath_) writePath_->clear();
    }
    return this;
}

NPortDevice* TFFile::postRun(bool endedInError) {
    // This must come before the close below, which would put the failed run's output in the file.
    if (endedInError) abandonWriting();
    if (readPath_) readPath_->close();
    // A file that could not be put in place is this run's error, after the run has ended.
    int failure = 0;
    // The guard holds back a failing close so that the inherited postRun still happens; the code
    // is raised again afterwards.
    if (writePath_) escGuard([&] { writePath_->close(); }, [&](int code) { failure = code; });
    super::postRun(endedInError);
    if (failure) escRaise(failure);
    return this;
}

void TFFile::saveIoPathsToLevel(Stream* writer, int level) {
    if (readPath_) saveIoPath(writer, level, "file", "read", readPath_->givenName(), readPath_);
    if (writePath_)
        saveIoPath(writer, level, "file", writeMode_ == Overwrite ? "write" : "append", writePath_->givenName(),
                   writePath_);
}

IOStream* TFFile::attachPath(const char* mode, const char* name) {
    const std::string m = mode;
    // An unknown mode gives 0 and returns before any path changes. With "append" and an empty
    // name, code is 4 and the file is "data.out".
    const int code = m == "read" ? ReadFile : m == "write" ? Overwrite : m == "append" ? Append : 0;
    if (!code) return nullptr;
    const char* file = *name ? name : code == ReadFile ? "data.in" : "data.out";
    fileNameDirection(file, code);
    if (code == ReadFile) return readPath_;
    // A file written by several objects keeps the mode of the one loaded first.
    for (TFFile* other : allFileObjects())
        if (other != this && other->writePath_ == writePath_) {
            // If an earlier object overwrites (2) and this one was saved as "append" (4), this one
            // becomes 2, keeping one mode per file.
            writeMode_ = other->writeMode_;
            break;
        }
    return writePath_;
}

// From File

OutputTerm* FromFile::eofOutput() const { return outputTagged("EOF") ? outputTagged("EOF") : outputNamed("EOF"); }

bool FromFile::hasConditionalOutputs() const { return eofOutput() != nullptr; }

void FromFile::queryOutputPinsState(std::uint8_t* fired) const {
    const OutputTerm* eof = eofOutput();
    // Outputs count from 1 and fired from 0. With data on output 1 and EOF on output 2, a normal
    // read gives 1, 0 and the end gives 0, 1. Without an EOF output eofReached_ stays false and
    // the data outputs fire.
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        fired[n - 1] = (outputAt(n) == eof) == eofReached_;
}

void FromFile::execute() {
    if (readPath_) readPath_->eofFound(false);
    eofReached_ = false;
    refreshInputSymbols();
    int code = 0;
    // The error is caught here because its meaning depends on whether the data ran out and whether
    // an EOF output exists.
    escGuard([&] { runTransactions(); }, [&](int c) { code = c; });
    if (!code) return;
    // Some reads fail with another code after the stream has met the end; the stream's flag makes
    // those count as the end too.
    const bool atEnd = code == 701 || (readPath_ && readPath_->eofFound());
    if (!atEnd) propagateError();
    if (eofOutput()) {
        eofReached_ = true;
        errClear();
        return;
    }
    if (code == 701) propagateError();
    // The text is copied before the error calls below can change the buffer. The original message
    // then becomes added information under 701.
    const std::string message = errorState.errorMessageBuffer;
    errAddInfo(message.c_str());
    errAddInfo("");
    errorNumber(701);
}

void FromFile::xferSymbolsToOutputTerm() {
    // At the end there is no complete result to send, so the outputs get no values from this
    // execution.
    if (eofReached_) return;
    super::xferSymbolsToOutputTerm();
}

void TFFile::transOptions(TransBuffer& record) const {
    super::transOptions(record);
    // An object that only reads gets the read commands; one that writes, or does both, gets the
    // general list.
    record.command.list = ioDirection_ == Reads ? TransListId::ReadFileCommands : TransListId::FileCommands;
}

void TFFile::findUsing(FindEngine* finder) {
    if (readPath_) finder->searchStringPostResults(readPath_->givenName(), true);
    // A stream used for both directions is searched once, so its name is not reported twice.
    if (writePath_ && writePath_ != readPath_) finder->searchStringPostResults(writePath_->givenName(), true);
}

}  // namespace qel
