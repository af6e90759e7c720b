// Fuzz target of a context edit window's block in a program file: the input is what the
// file keeps for the window of a user object with three objects and two pins of each
// kind. Bad input may raise numbered errors and give cautions; it must never crash, hang
// or leak. What the window read must be written and read again to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "fuzz/placedframes.h"
#include "fuzz/quietruntime.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/keptviews.h"
#include "model/outputterm.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/stream.h"

namespace qel {
namespace {

struct UserObject {
    UserObject() {
        for (int i = 0; i < 3; ++i) {
            auto* d = NPortDevice::new_();
            context->addDevice(d);
            for (int k = 0; k <= i; ++k) d->addInput()->name(d->nextInputName());
            for (int k = 0; k < 2; ++k) d->addOutput()->name(d->nextOutputName());
        }
        for (int i = 0; i < 2; ++i) {
            context->addInput()->name(context->nextInputName());
            context->addOutput()->name(context->nextOutputName());
        }
    }
    ~UserObject() { forgetViewBlocks(context.get()); }
    // The window's block as written after reading body; empty when reading raised.
    std::string windowOn(const std::string& body) {
        keepViewBlock(context.get(), "contextCarrier", body);
        std::string written;
        escGuard(
            [&] {
                ContextCarrier* w = ContextCarrier::forContext(context.get());
                w->detailView();
                Owned<MemStream> out(MemStream::new_());
                w->saveToLevel(out.get(), 1);
                written = out->readBuffer() ? out->readBuffer() : "";
            },
            [&](int) { errClear(); });
        return written;
    }
    Owned<Context> context{Context::new_()};
};

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startWithPlacedFrames();
    const std::string written = UserObject().windowOn(std::string(reinterpret_cast<const char*>(data), size));
    if (written.empty()) return 0;
    if (UserObject().windowOn(written) != written) std::abort();
    return 0;
}
