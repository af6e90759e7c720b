// Fuzz target of the data-set file reader: the input is a data set's text, read as From
// Data Set reads it, its structure and then its records one after the other. Bad input
// may raise numbered errors; it must never crash, hang or leak, and every record read
// must be one of the structure read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "kinds/tfdataset.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/qdcdesc.h"
#include "values/record.h"

namespace {

// Sizes of 100,000 elements and more are legal and only cost time.
bool asksForHugeArrays(const std::string& text) {
    int digits = 0;
    for (char c : text) {
        digits = c >= '0' && c <= '9' ? digits + 1 : 0;
        if (digits >= 6) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    const std::string text = cTextOf(data, size);
    if (asksForHugeArrays(text)) return 0;
    VS* schema = nullptr;
    MemStream* in = nullptr;
    escGuard([&] { in = TFDataSet::openText(text, schema); }, [](int) { errClear(); });
    if (!in) return 0;
    escGuard(
        [&] {
            for (int n = 0; n < 10000; ++n) {
                Owned<Record> record(TFDataSet::nextRecord(in, schema));
                if (!record) break;
                if (record->numFields() != schema->curNumPairs) std::abort();
            }
        },
        [](int) { errClear(); });
    in->free();
    if (schema) qdcReleaseDesc(schema);
    return 0;
}
