// Fuzz target of the readers of instruments' replies during discovery: the input is read
// as an identification reply and as a command module's address list. Nothing may crash
// or leak; a model key is never longer than its limit and holds no lower-case letter,
// and every secondary address named lies in 1..31.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "probe/replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::probe;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view trimmed = trimReply(text);
    if (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 32) std::abort();
    const std::string key = modelKey(trimmed);
    if (key.size() > modelKeyLimit) std::abort();
    for (const char c : key)
        if (std::islower(static_cast<unsigned char>(c))) std::abort();
    for (const int secondary : commandModuleSecondaries(text))
        if (secondary < 1 || secondary > 31) std::abort();
    return 0;
}
