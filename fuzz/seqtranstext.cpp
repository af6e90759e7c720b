// Fuzz target of the sequence transaction text: the input is one saved transaction
// line. A line that reads as a transaction is written back; what was written must read
// again into a transaction that writes the same text. Bad lines may raise numbered
// errors; nothing may crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "kinds/seqtrans.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    const std::string line = cTextOf(data, size);
    std::string written;
    escGuard(
        [&] {
            if (std::unique_ptr<SeqTrans> t = SeqTrans::parse(line.c_str())) {
                written = t->saveStr();
                (void)t->str();
            }
        },
        [](int) { errClear(); });
    if (written.empty()) return 0;
    escGuard(
        [&] {
            std::unique_ptr<SeqTrans> again = SeqTrans::parse(written.c_str());
            if (!again || again->saveStr() != written) std::abort();
        },
        [](int) { std::abort(); });
    return 0;
}
