#include "textio/printerio.h"

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "textio/spoolerprintjob.h"

namespace qel {

QEL_DEFINE_CLASS(PrinterIO, nullptr);

namespace {

PrinterIO::JobStarter jobStarterHook = nullptr;

}  // namespace

void PrinterIO::jobStarter(JobStarter start) { jobStarterHook = start; }

Object* PrinterIO::free() {
    escGuard([&] { close(); },
             [&](int code) {
                 super::free();
                 escRaise(code);
             });
    return super::free();
}

PrinterIO* PrinterIO::open() {
    close();
    if (jobStarterHook) job_ = jobStarterHook();
    // Without pages to lay out, the system's spooler prints the lines as they are.
    if (!job_) job_ = startSpoolerPrintJob();
    return this;
}

void PrinterIO::putBytesCount(const void* bytes, int count) {
    const char* p = static_cast<const char*>(bytes);
    for (int i = 0; i < count; ++i) {
        if (p[i] != '\n') {
            line_ += p[i];
            continue;
        }
        // A line with a NUL in it prints up to the NUL.
        std::string line;
        line.swap(line_);
        if (job_) job_->printLine(line.c_str());
    }
}

void PrinterIO::rewindRead() { errNumberWithStrStrStr(313, "Rewind", "for Printer", ""); }
void PrinterIO::rewindWrite() { errNumberWithStrStrStr(313, "Rewind", "for Printer", ""); }
void PrinterIO::clear() { errNumberWithStrStrStr(313, "Clear", "for Printer", ""); }

void PrinterIO::close() {
    std::unique_ptr<PrintJob> job = std::move(job_);
    line_.clear();
    if (job) job->end();
}

}  // namespace qel
