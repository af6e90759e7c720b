#pragma once

// The compiler's trace files, written only while debugLevel is above 0. They live in the
// temporary folder ($TMPDIR, else /tmp) under fixed names, each made afresh by this
// process alone (exclusive create, mode 0600, no link followed), so a file or link
// planted under the name is never written through.

#include <array>
#include <cstdio>
#include <string>

namespace qel {

enum class Trace { Split, Blobs, Guard, PCode, Stats };

class TraceFiles {
public:
    TraceFiles() = default;
    TraceFiles(const TraceFiles&) = delete;
    TraceFiles& operator=(const TraceFiles&) = delete;
    ~TraceFiles() { closeAll(); }

    // The open stream, opened on first use; nil when the file cannot be made.
    std::FILE* file(Trace trace);
    // Starts the file afresh, as a run does.
    std::FILE* reopen(Trace trace);
    void closeAll();

    static std::string pathOf(Trace trace);

private:
    std::array<std::FILE*, 5> files_{};
};

}  // namespace qel
