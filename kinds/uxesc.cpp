/*
 * Runs an external program as a child process and exchanges data with it through the read and
 * write paths. Both open calls lead to startChild, so one child serves both directions, and the
 * channel behind the read path is what tells whether it still runs. execute runs the transactions
 * and, when waiting for the exit, closes the child's input, waits, and passes on the exit status.
 * Otherwise the child lives on until postRun ends it without waiting, or until killChild does
 * after a shell change or in free.
 */
#include "kinds/uxesc.h"

#include <cstring>

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "textio/fdchannel.h"
#include "textio/iostream.h"
#include "textio/iotranscodes.h"
#include "textio/transbuffer.h"
#include "kinds/componentset.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/termsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(UXEsc, nullptr);

namespace {

const PropEnumEntry shells[] = {
    {"none", "none", UXEsc::NoShell}, {"sh", "sh", UXEsc::Sh}, {"csh", "csh", UXEsc::Csh}, {"ksh", "ksh", UXEsc::Ksh},
    {nullptr, nullptr, 0}};

}  // namespace

Object* UXEsc::initialize() {
    super::initialize();
    shell_ = watched(newChoice("Shell:", {{"none", NoShell}, {"sh", Sh}, {"csh", Csh}, {"ksh", Ksh}}, NoShell));
    return this;
}

Object* UXEsc::free() {
    killChild();
    return super::free();
}

void UXEsc::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // A child keeps the shell it was started under, so only a real difference from childShell_
    // ends it; choosing the same shell again leaves it running. The next open starts a new one.
    if (sender == shell_ && shellValue() != childShell_) killChild();
    super::updateBecauseChangedAt(sender, change, index);
}

PropertyList* UXEsc::createPropertyList() {
    Owned<PropertyList> list(super::createPropertyList());
    TypedProps<UXEsc>(list.get())
        .enumeration<&UXEsc::shellValue, &UXEsc::shellValue, &UXEsc::defaultShellValue>("shell", "Shell", shells);
    return list.release();
}

int UXEsc::shellValue() const { return shell_->enumValue(); }

UXEsc* UXEsc::shellValue(int shell) {
    shell_->enumValue(shell);
    shell_->changed(Change::value);
    return this;
}

FdChannel* UXEsc::childChannel() const {
    // Null both without a read path and when its back end is some other kind of channel, so
    // callers test the result.
    return readPath_ ? dynamic_cast<FdChannel*>(readPath_->backEnd()) : nullptr;
}

void UXEsc::startChild() {
    FdChannel* running = childChannel();
    if (running && running->child() > 0) return;
    const std::string line = commandStr();
    std::vector<std::string> argv;
    // Indexed by the Shell values; the null in slot 0 is not read, because the test below demands
    // a shell above NoShell.
    static const char* const shellNames[] = {nullptr, "sh", "csh", "ksh"};
    // The shell gets the whole line as one argument and splits it itself: "ls | wc" under ksh
    // becomes ksh, -c, "ls | wc".
    if (const int shell = shellValue(); shell > NoShell && shell <= Ksh) argv = {shellNames[shell], "-c", line};
    else argv = createArgvList(line.c_str());
    if (argv.empty()) errorNumberWithStr(320, "(no program named)");
    Owned<FdChannel> child(FdChannel::spawn(argv));
    childShell_ = shellValue();
    if (!readPath_) ioPathForRead(namedPipe("pipein"));
    if (!writePath_) ioPathForWrite(namedPipe("pipeout"));
    // The write half is split off while child still holds the channel; the next line hands the
    // channel to the read path, where childChannel looks for it.
    writePath_->pipe(child->splitWriteSide());
    readPath_->pipe(child.release());
    writePath_->rwMode(IOBuffer::WriteMode);
}

void UXEsc::endChild(bool wait) {
    FdChannel* child = childChannel();
    if (!child || child->child() <= 0) return;
    // Ending the input comes before the wait: a program that reads to end of file would otherwise
    // not exit, and the wait would not return.
    if (writePath_) writePath_->close();
    if (wait) child->waitForChild();
    // The channel is the read path's back end, so the status is taken before that path is closed.
    exitStatus_ = child->exitStatus();
    if (readPath_) readPath_->close();
}

void UXEsc::openForRead() { startChild(); }
void UXEsc::openForWrite() { startChild(); }

void UXEsc::execute() {
    refreshInputSymbols();
    runTransactions();
    if (!waitForExit()) return;
    endChild(true);
    if (outputNamed("Exit code"))
        symbolTable()->atNamePutValueOwnedDirty("Exit code", LongInt::new_()->longValue(exitStatus_), 1, 1);
}

void UXEsc::killChild() {
    FdChannel* child = childChannel();
    if (!child || child->child() <= 0) return;
    child->killChild();
    if (writePath_) writePath_->close();
    if (readPath_) readPath_->close();
}

NPortDevice* UXEsc::postRun(bool endedInError) {
    endChild(false);
    return super::postRun(endedInError);
}

void UXEsc::transOptions(TransBuffer& record) const {
    // Names MIOPath rather than super, so an override in ShellEsc would not run here.
    MIOPath::transOptions(record);
    record.mode.list = TransListId::AllActions;
    record.command.list = TransListId::TwoWayPipeCommands;
}

}  // namespace qel
