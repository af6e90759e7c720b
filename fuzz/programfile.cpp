// Fuzz target of the program-file reader: the input is read as a whole program file.
// Bad input may raise numbered errors and give cautions, and unreadable blocks become
// placeholders; it must never crash, hang or leak. A program that loads is written
// whole, read back and written again: the two texts must be the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/installlayers.h"
#include "fuzz/quietruntime.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "values/compatmode.h"

namespace qel {
namespace {

void forget() {
    errClear();
    errorState.errorSource = nullptr;
}

std::string written(RootContext* program, bool compact) {
    Owned<MemStream> out(MemStream::new_());
    out->compactFormat(compact);
    ProgramFile::saveContext(program, out.get(), "Mon 14/Dec/2026 04:00:00");
    return out->readBuffer() ? out->readBuffer() : "";
}

RootContext* read(const std::string& text, bool ignoreHeader) {
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    return ProgramFile::getContextFrom(in.get(), ignoreHeader);
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    static const bool installed = (installLayers(), true);
    (void)installed;
    modelSession().reset();
    setCompatMode(COMPAT_50);
    const std::string text(reinterpret_cast<const char*>(data), size);

    const bool compact = size > 1 && data[1] % 2;
    Owned<RootContext> program;
    escGuard([&] { program.reset(read(text, size > 0 && data[0] % 2)); }, [](int) { forget(); });
    if (!program) return 0;
    // A program may refuse to be written (colours to save and no drawing driver).
    std::string first;
    escGuard([&] { first = written(program.get(), compact); }, [](int) { forget(); });
    if (first.empty()) return 0;
    // Global declarations belong to the process: the copy's would take other names.
    program.reset();
    Owned<RootContext> again;
    std::string second;
    escGuard(
        [&] {
            again.reset(read(first, false));
            if (again) second = written(again.get(), compact);
        },
        [](int) { forget(); });
    if (second != first) std::abort();
    errorState.errorSource = nullptr;
    return 0;
}
