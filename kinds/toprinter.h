#pragma once

// To Printer: every To Printer object of the program writes into one print job, which
// starts at the first WRITE and is printed at the end of the run, when an "End Job"
// input gets data, on EXECUTE CLOSE, or when the last To Printer object goes.

#include "kinds/tfpipe.h"

namespace qel {

class ToPrinter : public TFPipe {
    QEL_CLASS(ToPrinter, TFPipe)
public:
    Object* initialize() override;
    Object* free() override;

    // The one path of all To Printer objects.
    IOStream* ioPathForWrite() const override;
    // Replaces the shared path (nil changes nothing).
    MIOStream* ioPathForWrite(IOStream* path) override;
    using TFPipe::ioPathForRead;
    void openForWrite() override;
    static void closePrinter();
    ToPrinter* endJobPing();

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    NPortDevice* postRun(bool endedInError) override;
    void saveIoPathsToLevel(Stream* writer, int level) override;
    void transOptions(TransBuffer& record) const override;

protected:
    IOStream* attachPath(const char* mode, const char* name) override;
};

}  // namespace qel
