#pragma once

// A print job for a run that cannot lay out pages (no editor, or no window): whole lines
// of plain text handed to the system's print spooler (CUPS `lp`, to its default printer)
// when the job ends. No spooler, or one that refuses the job (no printer), raises 801
// with what it said.

#include <memory>

#include "textio/printerio.h"

namespace qel {

std::unique_ptr<PrintJob> startSpoolerPrintJob();

}  // namespace qel
