#include "editor/layoutprintjob.h"

#include <memory>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "textio/printerio.h"
#include "toolkit/dispdriver.h"
#include "toolkit/printlayout.h"

namespace qel {

namespace {

class LayoutPrintJob : public PrintJob {
public:
    // Raises what the printer driver raises when no printer can be reached.
    LayoutPrintJob() {
        Owned<PrintLayout> layout(PrintLayout::new_());
        layout->turnOffPageHeader();
        layout_ = layout.release();
    }
    // Only a job that was never ended gets here with its layout: it is printed, and a
    // refusal has nobody to tell.
    ~LayoutPrintJob() override {
        if (layout_) escGuard([&] { layout_->free(); }, [](int) { errClear(); });
    }
    void printLine(const char* text) override { layout_->printLine(text); }
    void end() override {
        PrintLayout* layout = layout_;
        layout_ = nullptr;
        layout->free();
    }

private:
    PrintLayout* layout_ = nullptr;
};

// A run without a window lays out no pages: the printer stream's own spooler prints.
std::unique_ptr<PrintJob> startLayoutPrintJob() {
    if (!currentDispDriver) return nullptr;
    return std::make_unique<LayoutPrintJob>();
}

}  // namespace

void installLayoutPrintJobs() { PrinterIO::jobStarter(&startLayoutPrintJob); }

}  // namespace qel
