#pragma once

// A printer for tests: while a test holds a RecordingPrinter, printer streams start jobs
// that keep their lines, and each job that ends joins `printed`.

#include <memory>
#include <string>
#include <vector>

#include "textio/printerio.h"

namespace qel {

class RecordingPrinter {
public:
    using Lines = std::vector<std::string>;
    inline static std::vector<Lines> printed;
    inline static Lines open;

    RecordingPrinter() {
        printed.clear();
        open.clear();
        PrinterIO::jobStarter(&start);
    }
    ~RecordingPrinter() { PrinterIO::jobStarter(nullptr); }

private:
    class Job : public PrintJob {
    public:
        void printLine(const char* text) override { open.push_back(text); }
        void end() override {
            printed.push_back(open);
            open.clear();
        }
    };
    static std::unique_ptr<PrintJob> start() { return std::make_unique<Job>(); }
};

}  // namespace qel
