// Fuzz target of the number-format settings saved with value fields, displays and graph
// scales: the input is read as the blocks of a formatter. Bad input may raise numbered
// errors; it must never crash or leak. Settings that read without error save to text that
// reads back to settings that save to the same text and print numbers the same way.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "values/formatter.h"
#include "values/longint.h"
#include "values/realtext.h"

namespace qel {
namespace {

std::string saved(Formatter* f) {
    Owned<MemStream> out(MemStream::new_());
    f->saveToLevel(out.get(), 1);
    return out->readBuffer() ? out->readBuffer() : "";
}

// A new formatter read from the blocks; null when reading raised.
Formatter* read(const std::string& blocks) {
    Owned<Formatter> f(Formatter::new_());
    return readBlock(blocks, [&](Stream* in) { f->getFrom(in); }) ? f.release() : nullptr;
}

// Numbers as the formatter prints them, an error's number in place of a text.
std::string printed(Formatter* f) {
    std::string text;
    for (const double x : {0.0, -1.5e-7, 123456.789, 86400.0 * 40000 + 3661.25, 1e300}) {
        escGuard([&] { text += conFormatReal(x, f, 30, f); }, [&](int code) {
            text += "error " + std::to_string(code);
            errClear();
        });
        text += '\n';
    }
    for (const std::int32_t n : {0, -42, 2147483647}) {
        escGuard([&] { text += LongInt::formatIntUsingWidth(n, f, 20); }, [&](int code) {
            text += "error " + std::to_string(code);
            errClear();
        });
        text += '\n';
    }
    return text;
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    Owned<Formatter> first(read(cTextOf(data, size)));
    if (!first) return 0;
    const std::string once = saved(first.get());
    Owned<Formatter> second(read(once));
    if (!second || saved(second.get()) != once || printed(second.get()) != printed(first.get())) std::abort();
    return 0;
}
