// Fuzz target of the I/O configuration file: the input is read as the file. Bad input may
// give cautions and raise numbered errors; it must never crash, hang or leak. The
// configuration read must be written and read again to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/quietruntime.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "textio/iopath.h"

namespace qel {
namespace {

bool readText(const std::string& text) {
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    bool ok = true;
    escGuard([&] { SysConfig::readSysConfigFrom(in.get(), "qel.io"); },
             [&](int) {
                 errClear();
                 ok = false;
             });
    return ok;
}

void forget() {
    IOPath::clearConfigList();
    IODriver::removeAll();
    IODevCreat::dropManager();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    qel::readText(std::string(reinterpret_cast<const char*>(data), size));
    const std::string first = qel::SysConfig::sysConfigText();
    qel::forget();
    if (!qel::readText(first) || qel::SysConfig::sysConfigText() != first) std::abort();
    qel::forget();
    return 0;
}
