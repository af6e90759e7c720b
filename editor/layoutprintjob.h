#pragma once

// The printer stream's jobs (To Printer) on the editor's print path: lines printed one
// under another on pages without a header, to the PDF file or the printer the print
// dialog chose, from the current screen; a run without a screen leaves the job to the
// system's print spooler.

namespace qel {

void installLayoutPrintJobs();

}  // namespace qel
