// Fuzz target of READ transactions over stream paths: the first byte of the input
// chooses the transaction (every encoding and format, sized, unsized and to the end),
// the rest is the data, which arrives once through a pipe and once from a Text value.
// Bad data may raise numbered errors; it must never crash, hang or leak, and no read
// may make a path hold more than its input limit.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "expr/symbolicexpr.h"
#include "fuzz/transactionruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "textio/fdchannel.h"
#include "textio/iostream.h"
#include "textio/iotrans.h"
#include "values/cstring.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

constexpr std::int32_t inputLimit = 1 << 16;

const char* const reads[] = {
    "READ TEXT x CHAR:5",           "READ TEXT x STR",
    "READ TEXT x QSTR MAXFW:8",     "READ TEXT x TOKEN EXCLUDE:\",\"",
    "READ TEXT x INT ARRAY:*",      "READ TEXT x OCT ARRAY:2, 2",
    "READ TEXT x HEX MAXFW:3",      "READ TEXT x REAL ARRAY:*",
    "READ TEXT x COORD:3",          "READ TEXT x CPX ARRAY:2",
    "READ TEXT x PCX:DEG",          "READ TEXT x DATE TIME",
    "READ TEXT x DELTIME ARRAY:*",  "READ BINARY x STR",
    "READ BINARY x INT16 ARRAY:*",  "READ BINARY x INT32 ARRAY:3",
    "READ BINARY x REAL64 ARRAY:*", "READ BINARY x REAL32 ARRAY:2, 2",
    "READ BINARY x COORD:2",        "READ BINARY x BYTE ARRAY:*",
    "READ BINBLOCK x REAL64",       "READ BINBLOCK x INT16 ARRAY:* NOEND",
    "READ BINBLOCK x BYTE",         "READ CONTAINER x",
    "READ TEXT x, y REAL",
};
constexpr std::size_t readCount = sizeof reads / sizeof reads[0];

void readThrough(IOStream* path, IOTrans* t) {
    Owned<TermSymTab> symbols(TermSymTab::new_());
    symbols->addNameValueOwnedDirtyRemove("x", nullptr, 0, 0, 0);
    symbols->addNameValueOwnedDirtyRemove("y", nullptr, 0, 0, 0);
    path->inputLimit(inputLimit);
    for (int pass = 0; pass < 3; ++pass) {
        escGuard(
            [&] {
                path->rwMode(IOBuffer::ReadMode);
                t->evalWithDeviceState(symbols.get(), path, nullptr);
            },
            [](int) { errClear(); });
        if (path->capacity() > inputLimit + 1) std::abort();
    }
}

void decode(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    Owned<IOTrans> t;
    escGuard([&] { t.reset(static_cast<IOTrans*>(SymbolicExpr::parseIsIO(reads[data[0] % readCount], true))); },
             [](int) { std::abort(); });
    // A pipe holds 64 KiB before a writer waits: the data goes in whole, then ends.
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, std::min<std::size_t>(size - 1, 60000));
    int fds[2];
    if (::pipe(fds) != 0) return;
    if (!bytes.empty() && ::write(fds[1], bytes.data(), bytes.size()) < 0) std::abort();
    ::close(fds[1]);
    Owned<IOStream> pipe(IOStream::new_());
    pipe->pipe(FdChannel::new_()->descriptors(fds[0], -1));
    readThrough(pipe.get(), t.get());

    Owned<CString> text(CString::new_());
    text->strValue(bytes.c_str());
    Owned<IOStream> string(IOStream::new_());
    string->readFromCString(text.get());
    readThrough(string.get(), t.get());
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startTransactionRuntime();
    decode(data, size);
    return 0;
}
