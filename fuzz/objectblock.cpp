// Fuzz target of one object's block: the input is read as the block of a user object
// (properties, interface, implementation and the keys of older files) and as the
// output block of one of its output pins. Bad input may raise numbered errors and give
// cautions; it must never crash, hang or leak. What the object read must also be
// written and read again to the same block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/quietruntime.h"
#include "model/context.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/outbuffer.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {
namespace {

Context* newUserObject() {
    return static_cast<Context*>(IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName("CONTEXT")));
}

// Hands every key of the text to the object; false when it raised.
bool readInto(NPortDevice* d, const std::string& text) {
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    bool ok = true;
    escGuard(
        [&] {
            d->getFrom(in.get());
            d->awake();
        },
        [&](int) {
            // A damaged block raised in the object's name: as the program reader does,
            // the report is done with before the object is freed.
            errClear();
            errorState.errorSource = nullptr;
            ok = false;
        });
    return ok;
}

std::string saved(NPortDevice* d) {
    Owned<MemStream> out(MemStream::new_());
    d->saveToLevel(out.get(), 1);
    return out->readBuffer() ? out->readBuffer() : "";
}

void readOutputBlock(Context* ctx, const std::string& text) {
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    escGuard([&] { ctx->outputBufferAt(1)->getFrom(in.get()); }, [](int) {
        errClear();
        errorState.errorSource = nullptr;
    });
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    if (!IPFiler::classesBound()) IPFiler::bindClasses(IPFiler::runtimeClassNamed);
    const std::string text(reinterpret_cast<const char*>(data), size);
    modelSession().loadRevision = size > 0 && data[0] % 2 ? 12000 : 23000;

    Owned<Context> first(newUserObject());
    readInto(first.get(), text);
    std::string written;
    escGuard([&] { written = saved(first.get()); }, [](int) {
        errClear();
        errorState.errorSource = nullptr;
    });
    Owned<Context> second(newUserObject());
    if (!written.empty() && (!readInto(second.get(), written) || saved(second.get()) != written)) std::abort();

    Owned<Context> pins(newUserObject());
    pins->addOutput();
    readOutputBlock(pins.get(), text);
    modelSession().loadRevision = 23000;
    return 0;
}
