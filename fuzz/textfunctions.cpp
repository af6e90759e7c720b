// Fuzz target of the built-in text functions over texts a program or a user typed.
// The input is split at NUL bytes: the first piece chooses the function, the second is
// the text of a quoted-text reader, the rest are the receiver's elements and then the
// arguments. Bad input may raise numbered errors; it must never crash, hang or leak,
// and an edited text stays valid UTF-8 wherever its input was.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "values/cstring.h"
#include "values/functable.h"
#include "values/hal.h"
#include "values/longint.h"

namespace qel {
namespace {

constexpr FuncCode functions[] = {
    FuncCode::BITS,      FuncCode::SUM,         FuncCode::CLIPUPPER,  FuncCode::CLIPLOWER, FuncCode::MININDEX,
    FuncCode::MAXX,      FuncCode::MIN,         FuncCode::MAX,        FuncCode::RANDOMIZE, FuncCode::SORT,
    FuncCode::STRUP,     FuncCode::STRDOWN,     FuncCode::STRFROMTHRU, FuncCode::STRFROMLEN, FuncCode::STRPOSSTR,
    FuncCode::STRPOSCHAR, FuncCode::STRLEN,     FuncCode::STRREV,     FuncCode::STRTRIM,   FuncCode::CONCAT,
};

std::vector<std::string> pieces(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            out.emplace_back();
        else
            out.back() += static_cast<char>(data[i]);
    }
    return out;
}

// Whether the text is well-formed UTF-8 (overlong and surrogate forms aside).
bool isUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                     : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

Container* texts(const std::vector<std::string>& from, std::size_t first, std::size_t count) {
    std::vector<const char*> pointers;
    for (std::size_t i = first; i < first + count && i < from.size(); ++i) pointers.push_back(from[i].c_str());
    if (pointers.size() == 1) return Container::makeContainerWrapperFor(qdcCreateStringScalar(pointers[0]));
    return Container::makeContainerWrapperFor(
        qdcCreateString1DArray(static_cast<std::int32_t>(pointers.size()), pointers.data()));
}

void applyOne(const std::vector<std::string>& parts) {
    const FuncCode code = functions[parts[0].size() % std::size(functions)];
    const std::size_t rest = parts.size() - 2;
    const std::size_t receiverCount = rest / 2 + 1;
    bool wellFormed = true;
    for (std::size_t i = 2; i < parts.size(); ++i) wellFormed = wellFormed && isUtf8(parts[i]);
    Owned<Container> receiver(texts(parts, 2, receiverCount));
    std::vector<Owned<Container>> args;
    const std::size_t argCount = std::min<std::size_t>(2, rest - std::min(rest, receiverCount));
    for (std::size_t k = 0; k < argCount; ++k) {
        const std::string& text = parts[2 + receiverCount + k];
        // Ranges take numbers: the text's length stands for one.
        const bool numeric = code == FuncCode::STRFROMTHRU || code == FuncCode::STRFROMLEN;
        args.emplace_back(numeric ? LongInt::new_()->longValue(static_cast<std::int32_t>(text.size()) - 2)
                                  : texts(parts, 2 + receiverCount + k, 1));
    }
    std::vector<Container*> call{receiver.get()};
    for (auto& a : args) call.push_back(a.get());
    escGuard(
        [&] {
            Container* answer = Hal::applyToCount(code, call.data(), static_cast<int>(call.size()));
            if (answer != receiver.get()) {
                if (answer && !answer->isAlternate()) answer->free();
                return;
            }
            if (!wellFormed || code == FuncCode::RANDOMIZE) return;
            auto* edited = static_cast<CString*>(receiver.get());
            for (std::int32_t i = 0; i < edited->curNumElements(); ++i)
                if (!isUtf8(edited->textAt(i))) std::abort();
        },
        [](int) { errClear(); });
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    const std::vector<std::string> parts = qel::pieces(data, size);
    if (parts.size() < 3) return 0;
    qel::escGuard([&] { qel::CString::revertFromQStr(parts[1].c_str()); }, [](int) { qel::errClear(); });
    qel::applyOne(parts);
    return 0;
}
