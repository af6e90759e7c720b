#pragma once

// Fills the targets of libQELSRVCS.so, through which compiled functions reach the
// environment: its allocator, and its error raiser, which unwinds out of the compiled
// function into the call that ran it. Start-up calls it first.

namespace qel {

void installCompiledFunctionServices();

}  // namespace qel
