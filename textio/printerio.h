#pragma once

// The printer as a stream's back end: each whole line written goes onto the pages of a
// print job (text after the last line feed is not printed); closing ends the job and
// prints it. The pages are laid out where the printer driver is, above this layer, which
// installs how a job starts; a run that cannot lay out pages (no editor, or no window)
// hands the lines to the system's print spooler. No printer: 801. A printer cannot be
// cleared or rewound (313).

#include <memory>
#include <string>

#include "textio/streamchannel.h"

namespace qel {

class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual void printLine(const char* text) = 0;
    // Prints the last page and ends the job.
    virtual void end() = 0;
};

class PrinterIO : public StreamChannel {
    QEL_CLASS(PrinterIO, StreamChannel)
public:
    // Raises when no printer can take a job; answers none where no pages can be laid out.
    using JobStarter = std::unique_ptr<PrintJob> (*)();
    static void jobStarter(JobStarter start);

    Object* free() override;
    // A new job; an open one is printed first.
    PrinterIO* open();
    bool isOpenForWrite() const override { return job_ != nullptr; }
    void putBytesCount(const void* bytes, int count) override;
    void rewindRead() override;
    void rewindWrite() override;
    void clear() override;
    // Ends the job and prints it.
    void close() override;

private:
    std::unique_ptr<PrintJob> job_;
    std::string line_;
};

}  // namespace qel
