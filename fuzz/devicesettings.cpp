// Fuzz target of the settings block of an I/O path, as the I/O configuration holds it for
// each instrument: the input is read as the block of a simulated device. Bad input may
// raise numbered errors and give cautions; it must never crash, hang or leak. What was
// read must be saved and read again to the same block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/quietruntime.h"
#include "instio/simdevice.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {
namespace {

bool readInto(IOPath* path, const char* text) {
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text));
    bool ok = true;
    escGuard(
        [&] {
            if (in->nextKey()) path->DepObject::getFrom(in.get());
        },
        [&](int) {
            errClear();
            ok = false;
        });
    return ok;
}

std::string saved(IOPath* path) {
    Owned<MemStream> out(MemStream::new_());
    path->saveToLevel(out.get(), 1);
    return out->readBuffer() ? out->readBuffer() : "";
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::Owned<qel::SimDevice> device(qel::SimDevice::new_());
    qel::readInto(device.get(), text.c_str());
    const std::string first = qel::saved(device.get());
    qel::Owned<qel::SimDevice> twin(qel::SimDevice::new_());
    if (!qel::readInto(twin.get(), ("(device\n" + first + ")").c_str()) || qel::saved(twin.get()) != first)
        std::abort();
    return 0;
}
