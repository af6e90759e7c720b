/*
 * Runs transactions over two named pipes, one read and one written, on top of the shared file
 * streams. Each name lives in a value that the object depends on. A setter, a control input or an
 * edit in place changes that value, and its announcement attaches the stream and marks the pipes
 * as still to be made. The first open then makes them and connects a channel to the stream.
 */
#include "kinds/tfnpipe.h"

#include <cstring>
#include <string>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "textio/fdchannel.h"
#include "textio/iostream.h"
#include "textio/namedpipe.h"
#include "textio/transbuffer.h"
#include "values/container.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(TFNPipe, nullptr, QEL_METHOD("readPipeNamePing", &TFNPipe::readPipeNamePing),
                 QEL_METHOD("writePipeNamePing", &TFNPipe::writePipeNamePing));

namespace {

// These labels are both what the user sees and the key by which the inputs are configured and
// looked up.
constexpr const char* readLabel = "Read Pipe";
constexpr const char* writeLabel = "Write Pipe";

// The object becomes a dependent after the first text is set, and nothing is announced here, so a
// default name attaches no path.
CString* newPipeName(const char* text, Object* watcher) {
    auto* name = static_cast<CString*>(CString::new_())->strValue(text);
    name->addDependent(watcher);
    return name;
}

}  // namespace

Object* TFNPipe::initialize() {
    super::initialize();
    writeName_ = newPipeName("/tmp/write_pipe", this);
    readName_ = newPipeName("/tmp/read_pipe", this);
    // An empty label removes the inherited file name input.
    fileNamePinLabel("");
    return this;
}

Object* TFNPipe::free() {
    if (readName_) readName_ = static_cast<CString*>(readName_->free());
    if (writeName_) writeName_ = static_cast<CString*>(writeName_->free());
    return super::free();
}

const char* TFNPipe::readPipeName() const { return readName_->strValue(); }
const char* TFNPipe::writePipeName() const { return writeName_->strValue(); }

// The value announces the name; the object takes it up as its file (updateBecause).
TFNPipe* TFNPipe::readPipeName(const char* name) {
    // An equal name is skipped only when a path is attached. Before that the value already reads
    // "/tmp/read_pipe", and setting that same name must still announce it to attach the stream.
    if (readPath_ && std::strcmp(readPipeName(), name) == 0) return this;
    readName_->strValue(name);
    readName_->changed(Change::value);
    return this;
}

TFNPipe* TFNPipe::writePipeName(const char* name) {
    if (writePath_ && std::strcmp(writePipeName(), name) == 0) return this;
    writeName_->strValue(name);
    writeName_->changed(Change::value);
    return this;
}

void TFNPipe::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // Set before the stream is attached, so the next open makes the pipe under its new name even
    // if the old ones were made already.
    if (sender == readName_ || sender == writeName_) nodesNeeded_ = true;
    if (sender == readName_) return void(fileNameDirection(readPipeName(), ReadFile));
    if (sender == writeName_) return void(fileNameDirection(writePipeName(), Overwrite));
    super::updateBecauseChangedAt(sender, change, index);
}

StrArray* TFNPipe::controlInputNames() const {
    Owned<StrArray> names(super::controlInputNames());
    names->addStr(writeLabel);
    names->addStr(readLabel);
    return names.release();
}

void TFNPipe::configControlInputNamedAt(const char* name, std::int16_t n) {
    // Labels must match exactly; a null or different name goes to the inherited configuration.
    const bool read = name && std::strcmp(name, readLabel) == 0;
    if (!read && !(name && std::strcmp(name, writeLabel) == 0)) return super::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    pin->message(msgInternSelector(read ? "readPipeNamePing" : "writePipeNamePing")->id);
    pin->unlock();
    pin->requireType(EVAL_TEXT);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
    changed(Change::value);
}

InputTerm* TFNPipe::readPipeNameInput() const { return controlInputNamed(readLabel); }
InputTerm* TFNPipe::writePipeNameInput() const { return controlInputNamed(writeLabel); }

// Runs when the input fires. A missing input or one without a value raises an error instead of
// keeping the old name silently.
TFNPipe* TFNPipe::readPipeNamePing() {
    InputTerm* pin = controlInputNamed(readLabel);
    if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputMissing, "readPipeName");
    return readPipeName(pin->signal()->str());
}

TFNPipe* TFNPipe::writePipeNamePing() {
    InputTerm* pin = controlInputNamed(writeLabel);
    if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputMissing, "writePipeName");
    return writePipeName(pin->signal()->str());
}

void TFNPipe::makeNodes() {
    // A direction without a path gets no pipe. The flag falls only after both calls have returned.
    if (readPath_) makeNamedPipe(readPipeName());
    if (writePath_) makeNamedPipe(writePipeName());
    nodesNeeded_ = false;
}

void TFNPipe::openForRead() {
    if (!readPath_ || readPath_->isOpenForRead()) return;
    // The pipes have to exist before one can be opened. Both are made here although only one is
    // opened, as the other process may be waiting for the second.
    if (nodesNeeded_) makeNodes();
    readPath_->pipe(openNamedPipe(readPath_->givenName(), false, readPath_->timeout()));
}

void TFNPipe::openForWrite() {
    if (!writePath_ || writePath_->isOpenForWrite()) return;
    if (nodesNeeded_) makeNodes();
    // The second argument selects the writing side; openForRead passes false. The wait is limited
    // by this path's own time-out.
    writePath_->pipe(openNamedPipe(writePath_->givenName(), true, writePath_->timeout()));
    writePath_->rwMode(IOBuffer::WriteMode);
}

IOStream* TFNPipe::attachPath(const char* mode, const char* name) {
    const std::string m = mode;
    // The setter attaches the stream before it returns, through the value's announcement, so
    // readPath_ after the comma is the new path. An empty name takes the default.
    if (m == "read") return readPipeName(*name ? name : "/tmp/read_pipe"), readPath_;
    if (m == "write" || m == "append") return writePipeName(*name ? name : "/tmp/write_pipe"), writePath_;
    return nullptr;
}

void TFNPipe::saveIoPathsToLevel(Stream* writer, int level) {
    if (readPath_) saveIoPath(writer, level, "file", "read", readPipeName(), readPath_);
    // The mode is saved as "write" even if the path was loaded as "append", since attachPath
    // treats both alike.
    if (writePath_) saveIoPath(writer, level, "file", "write", writePipeName(), writePath_);
}

void TFNPipe::transOptions(TransBuffer& record) const {
    // Starts from MIOPath and passes over the file version, whose command list depends on
    // direction; a pipe object gets the two-way commands in any case.
    MIOPath::transOptions(record);
    record.mode.list = TransListId::AllActions;
    record.command.list = TransListId::TwoWayPipeCommands;
    record.readFormat.list = TransListId::StatusReads;
}

}  // namespace qel
