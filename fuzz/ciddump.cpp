// Fuzz target of the compiled-driver dump: any bytes either print as text or are refused
// with a CidTextError; nothing is read outside the file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/xoidc/cidtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)qel::xoidc::cidText(std::vector<std::uint8_t>(data, data + size));
    } catch (const qel::xoidc::CidTextError&) {
    }
    return 0;
}
