// Fuzz target of the pin-block reader: the input is read as the block of one input pin
// and of one output pin of an object. Bad input may raise numbered errors and give
// cautions; it must never crash, hang or leak. What a pin read must also be written
// and read again to the same keys.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/quietruntime.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {
namespace {

// Reads the keys of the block that the text opens into the pin; false when it raised.
bool readInto(Terminal* pin, const char* text) {
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text));
    bool ok = true;
    escGuard(
        [&] {
            if (in->nextKey()) pin->getFrom(in.get());
        },
        [&](int) {
            errClear();
            ok = false;
        });
    return ok;
}

std::string saved(Terminal* pin) {
    Owned<MemStream> out(MemStream::new_());
    out->compactFormat(true);
    pin->saveToLevel(out.get(), 1);
    return out->readBuffer() ? out->readBuffer() : "";
}

template <class Pin>
void roundTrip(NPortDevice* host, Pin* pin, const std::string& text) {
    readInto(pin, text.c_str());
    const std::string first = saved(pin);
    Pin* twin = static_cast<Pin*>(Pin::new_()->hostDevice(host));
    if (!readInto(twin, ("(pin\n" + first + ")").c_str()) || saved(twin) != first) std::abort();
    twin->free();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::NPortDevice* host = qel::NPortDevice::new_();
    qel::roundTrip(host, host->addInput(), text);
    qel::roundTrip(host, host->addOutput(), text);
    host->free();
    return 0;
}
