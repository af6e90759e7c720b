// Fuzz target of the transaction text form: the input is one transaction line. A line
// that reads as a transaction is written back; what was written must read again, and
// be written the same way a second time. Bad lines may raise numbered errors; nothing
// may crash or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "expr/symbolicexpr.h"
#include "fuzz/transactionruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "textio/iotrans.h"

namespace qel {
namespace {

// The transaction a line reads into; nil when it reads into none.
Owned<IOTrans> parsed(const std::string& line) {
    Owned<Object> made(SymbolicExpr::parseIsIO(line.c_str(), true));
    auto* t = dynamic_cast<IOTrans*>(made.get());
    if (t) made.release();
    return Owned<IOTrans>(t);
}

void check(const std::string& line) {
    std::string written;
    escGuard(
        [&] {
            if (Owned<IOTrans> t = parsed(line)) written = t->line();
        },
        [](int) { errClear(); });
    if (written.empty()) return;
    std::string again;
    escGuard(
        [&] {
            Owned<IOTrans> t = parsed(written);
            if (!t) std::abort();
            again = t->line();
        },
        [](int) { std::abort(); });
    Owned<IOTrans> third = parsed(again);
    if (!third || third->line() != again) std::abort();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startTransactionRuntime();
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string::npos || line.find('\0') != std::string::npos) return 0;
    check(line);
    return 0;
}
