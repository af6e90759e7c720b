#pragma once

// The printer as a stream's back end: the text written becomes one print job of whole
// lines (text after the last line feed is not printed), handed to the system's print
// spooler (CUPS `lp`, to its default printer) when the job closes. No spooler, or one that refuses the job (no printer),
// raises 801 with what it said. A printer cannot be cleared or rewound (313).

#include <string>

#include "textio/streamchannel.h"

namespace qel {

class PrinterIO : public StreamChannel {
    QEL_CLASS(PrinterIO, StreamChannel)
public:
    Object* free() override;
    // A new job; an open one is printed first.
    PrinterIO* open();
    bool isOpenForWrite() const override { return open_; }
    void putBytesCount(const void* bytes, int count) override;
    void rewindRead() override;
    void rewindWrite() override;
    void clear() override;
    // Ends the job and prints it.
    void close() override;

private:
    bool open_ = false;
    std::string job_;
    std::string line_;
};

}  // namespace qel
