// Fuzz target of the panel driver compiler: the input is a driver source. An error must
// be reported once with a place inside the text; a driver that compiles must read back
// whole through the compiled-file text, every offset and count inside the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/xoidc/cidtext.h"
#include "tools/xoidc/compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (const char c : text) lines += c == '\n';
    for (const bool named : {false, true}) {
        qel::xoidc::CompileOptions options;
        options.write.listNames = named;
        std::ostringstream err;
        try {
            const auto compiled = qel::xoidc::compileDriver(text, "fuzz.id", options, err);
            (void)qel::xoidc::cidText(compiled.cid);
        } catch (const qel::xoidc::CompileError& e) {
            const auto& d = e.diagnostic();
            if (d.line < 0 || d.line > lines || d.message.empty() || err.str().empty()) std::abort();
        } catch (const qel::xoidc::CidTextError&) {
            std::abort();
        }
    }
    return 0;
}
