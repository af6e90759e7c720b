// Fuzz target of the compiled-driver loader: any bytes are either refused with a numbered
// error or read into records whose chains, names and values can all be followed without
// leaving them.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/quietruntime.h"
#include "instio/cidimage.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {
namespace {

void walk(const CidImage& img) {
    std::size_t seen = 0;
    for (int ord : img.componentChain()) {
        seen += img.componentName(ord).size() + img.savedOffset(ord);
        if (img.componentType(ord) == cid::kDiscrete) seen += img.valueNames(ord).size();
    }
    seen += static_cast<std::size_t>(img.findComponent("X") + img.findPanel("X"));
    (void)seen;
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    qel::escGuard([&] { qel::walk(qel::CidImage::read(std::span(data, size), "fuzz")); }, [](int) { qel::errClear(); });
    return 0;
}
