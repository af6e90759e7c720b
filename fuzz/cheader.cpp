// Fuzz target of the C headers that describe compiled-function libraries: the input is
// read as a header, collecting its #define lines. Bad input may raise numbered errors;
// it must never crash, hang or leak, and every function read has a name and passing
// modes the callers understand.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "extcall/cheader.h"
#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    std::vector<qel::CPrototype> functions;
    qel::CDefines defines;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qel::escGuard([&] { qel::parseCHeaderText(text, "fuzz.h", functions, true, defines); },
                  [](int) { qel::errClear(); });
    for (const qel::CPrototype& f : functions) {
        if (f.name.empty() || f.name.size() > qel::cHeaderMaxWord) std::abort();
        for (const qel::CParam& p : f.params)
            if ((p.passBy & qel::passInputOnly) && (p.passBy & qel::passOutputOnly)) std::abort();
    }
    for (const auto& [name, value] : defines.entries())
        if (name.size() > qel::cHeaderMaxWord || value.size() > qel::cHeaderMaxWord) std::abort();
    return 0;
}
