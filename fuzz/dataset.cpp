// Fuzz target of the data-set file reader: the input is a data set's text, read through a
// stream path as From Data Set reads it, its structure and then its records one after the
// other. Bad input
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
#include "runtime/owned.h"
#include "runtime/qdcdesc.h"
#include "textio/iostream.h"
#include "values/cstring.h"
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
    Owned<CString> value(CString::new_());
    value->strValue(text.c_str());
    Owned<IOStream> path(IOStream::new_());
    path->readFromCString(value.get());
    path->consumeFieldTerminators(false);
    VS* schema = nullptr;
    escGuard([&] { schema = TFDataSet::schemaAt(path.get()); }, [](int) { errClear(); });
    if (!schema) return 0;
    escGuard(
        [&] {
            for (int n = 0; n < 10000; ++n) {
                Owned<Record> record(TFDataSet::nextRecordAt(path.get(), schema));
                if (!record) break;
                if (record->numFields() != schema->curNumPairs) std::abort();
            }
        },
        [](int) { errClear(); });
    qdcReleaseDesc(schema);
    return 0;
}
