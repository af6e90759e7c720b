/*
 * Sends the output of all ToPrinter objects through one shared IOStream, kept in a function static
 * beside a count of live objects. The path is created on first request, and openForWrite gives it
 * a printer back end only while it is not open, which joins the writes into one job. closePrinter
 * ends the job; the next openForWrite then starts another.
 */
#include "kinds/toprinter.h"

#include <string>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "textio/iostream.h"
#include "textio/printerio.h"
#include "textio/transbuffer.h"

namespace qel {

QEL_DEFINE_CLASS(ToPrinter, nullptr, QEL_METHOD("closePrinter", &ToPrinter::endJobPing));

namespace {

IOStream*& printerPath() {
    static IOStream* path = nullptr;
    return path;
}

int& printerObjects() {
    static int count = 0;
    return count;
}

constexpr const char* endJobLabel = "End Job";

}  // namespace

Object* ToPrinter::initialize() {
    super::initialize();
    ioDirection_ = Writes;
    ++printerObjects();
    return this;
}

Object* ToPrinter::free() {
    // Cleared before the base's free runs, because the path belongs to all the objects and not to
    // this one.
    writePath_ = nullptr;
    if (--printerObjects() == 0) {
        // The job is printed even when no run ended it; a refusal has nobody to tell.
        escGuard([] { closePrinter(); }, [](int) { errClear(); });
        if (printerPath()) printerPath()->free();
        // Back to null, so that an object created later starts with a new path and not the freed
        // one.
        printerPath() = nullptr;
    }
    return super::free();
}

IOStream* ToPrinter::ioPathForWrite() const {
    if (!printerPath()) printerPath() = IOStream::new_();
    return printerPath();
}

MIOStream* ToPrinter::ioPathForWrite(IOStream* path) {
    // The path already in use must be let through untouched: going on would free it and then store
    // the dead pointer.
    if (!path || path == printerPath()) return this;
    if (printerPath()) printerPath()->free();
    printerPath() = path;
    return this;
}

void ToPrinter::openForWrite() {
    IOStream* path = ioPathForWrite();
    if (path->isOpenForWrite()) return;
    // If open raises, the Owned frees the printer and the path stays without it; release hands it
    // over only once it is open.
    Owned<PrinterIO> printer(PrinterIO::new_());
    printer->open();
    path->backEnd(printer.release(), IOStream::PipeStream);
    path->rwMode(IOBuffer::WriteMode);
}

void ToPrinter::closePrinter() {
    if (printerPath()) printerPath()->close();
}

ToPrinter* ToPrinter::endJobPing() {
    closePrinter();
    return this;
}

StrArray* ToPrinter::controlInputNames() const {
    Owned<StrArray> names(super::controlInputNames());
    names->addStr(endJobLabel);
    return names.release();
}

void ToPrinter::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (!(name && sc_strieq(name, endJobLabel))) return super::configControlInputNamedAt(name, n);
    // The selector must match the name registered in the class record, which leads to endJobPing.
    inputAt(n)->message(msgInternSelector("closePrinter")->id);
}

NPortDevice* ToPrinter::postRun(bool endedInError) {
    closePrinter();
    return super::postRun(endedInError);
}

void ToPrinter::saveIoPathsToLevel(Stream* writer, int level) {
    IOStream* path = ioPathForWrite();
    saveIoPath(writer, level, "pipe", "write", path->givenName() ? path->givenName() : "IOStream", path);
}

IOStream* ToPrinter::attachPath(const char* mode, const char* name) {
    // The mode is checked before anything is created, so a refused mode leaves the shared path as
    // it was. An accepted one replaces the path for every ToPrinter object.
    const std::string m = mode;
    if (m != "write" && m != "append") return nullptr;
    IOStream* path = IOStream::new_();
    path->name(name);
    ioPathForWrite(path);
    return path;
}

void ToPrinter::transOptions(TransBuffer& record) const {
    MIOPath::transOptions(record);
    record.mode.list = TransListId::WriteActions;
    record.readFormat.list = TransListId::StatusReads;
}

}  // namespace qel
