// Fuzz target of the saved-text value reader: the first byte picks the value's type, the
// rest is read as the blocks of the value inside its owner's block. Bad input may raise
// numbered errors; it must never crash, hang, leak or evaluate anything. A value read
// without error is saved, and that text must read back into the same shape and save to
// the same text.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "extcall/comobjrec.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "values/container.h"

namespace qel {
namespace {

// Picked by the first byte counted from 'A' (A Int16, B Int32, ... F Record, G Waveform,
// H Spectrum, I Coord, J Object), round the list.
const char* const typeNames[] = {"Int16",    "Int32",    "Real",  "Text",  "Enum",
                                 "Record",   "Waveform", "Spectrum", "Coord", "Object"};

// The value's saved text, or empty when saving raised.
std::string saved(Container* value) {
    std::string text;
    MemStream* out = MemStream::new_();
    escGuard([&] { value->saveToLevel(out, 1); }, [](int) { errClear(); });
    if (out->readBuffer()) text = out->readBuffer();
    out->free();
    return text;
}

// A new value of the type read from text; null when reading raised.
Container* read(const char* type, const std::string& text) {
    Owned<Container> value(Container::ofTypeStr(type));
    if (!value) return nullptr;
    return readBlock(text, [&](Stream* in) { value->getFrom(in); }) ? value.release() : nullptr;
}

// Arrays of 100,000 elements and more are legal and only cost time: their sizes are not fuzzed.
bool asksForHugeArrays(const std::string& text) {
    for (std::size_t at = text.find("size"); at != std::string::npos; at = text.find("size", at + 1)) {
        int digits = 0;
        for (std::size_t i = at + 4; i < text.size() && text[i] != ')' && text[i] != '('; ++i) {
            digits = std::isdigit(static_cast<unsigned char>(text[i])) ? digits + 1 : 0;
            if (digits >= 6) return true;
        }
    }
    return false;
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    // Object values hold the ActiveX layer's records.
    comObjInstallHooks();
    if (size < 1) return 0;
    const char* type = typeNames[(data[0] + 256u - 'A') % std::size(typeNames)];
    const std::string text = cTextOf(data + 1, size - 1);
    if (asksForHugeArrays(text)) return 0;
    Owned<Container> first(read(type, text));
    if (!first) return 0;
    const std::string once = saved(first.get());
    if (once.empty()) return 0;
    Owned<Container> second(read(type, once));
    if (!second || second->numDims() != first->numDims() || second->curNumElements() != first->curNumElements())
        std::abort();
    Owned<Container> third(read(type, saved(second.get())));
    if (!third || saved(third.get()) != saved(second.get())) std::abort();
    return 0;
}
