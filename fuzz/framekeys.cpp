// Fuzz target of an object frame's keys in a program file: the input is read as the
// body of one frame's block. Bad input may raise numbered errors and give cautions; it
// must never crash, hang or leak. What a frame read must be written and read again to
// the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/devcarrier.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "model/nportdev.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"

namespace qel {
namespace {

struct Frame {
    Frame() {
        object->addInput();
        object->addOutput();
        frame->model(object.get());
    }
    ~Frame() { frame.reset(); }
    bool read(const std::string& body) {
        return readBlock(body, [&](Stream* in) { static_cast<DepObject*>(frame.get())->getFrom(in); });
    }
    std::string saved() {
        Owned<MemStream> out(MemStream::new_());
        frame->saveToLevel(out.get(), 1);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    Owned<NPortDevice> object{NPortDevice::new_()};
    Owned<DevCarrier> frame{DevCarrier::new_()};
};

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    qel::Frame first;
    first.read(qel::cTextOf(data, size));
    const std::string written = first.saved();
    qel::Frame second;
    if (!second.read(written) || second.saved() != written) std::abort();
    return 0;
}
