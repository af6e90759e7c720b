// Fuzz target of the p-code linker and listing: the first three bytes give the sizes of
// the real, byte and data-container register files, the rest is read as little-endian
// code words naming a table of four objects and one function row. Any words must link
// to whole instructions or traps that raise 999, and list, without crashing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/codelinker.h"
#include "engine/codelister.h"
#include "engine/coderefs.h"
#include "engine/engineinstall.h"
#include "fuzz/quietruntime.h"
#include "model/nportdev.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "values/functable.h"

namespace qel {
namespace {

// The objects the words may name, freed with the input.
struct SampleRefs {
    SampleRefs() {
        for (const char* name : {"Formula", "For Count", "Main", "Junction"}) {
            objects.emplace_back(NPortDevice::new_());
            refs.add(objects.back()->name(name));
        }
        refs.add(funcRowNamed("sin"));
    }
    std::vector<Owned<NPortDevice>> objects;
    CodeRefs refs;
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    static const bool installed = (installLayersToEngine(), true);
    (void)installed;
    if (size < 3) return 0;
    const RegisterCounts counts{data[0], data[1], data[2]};
    std::vector<PCodeWord> words((size - 3) / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint8_t* w = data + 3 + 4 * i;
        words[i] = static_cast<PCodeWord>(static_cast<std::uint32_t>(w[0]) | static_cast<std::uint32_t>(w[1]) << 8 |
                                          static_cast<std::uint32_t>(w[2]) << 16 |
                                          static_cast<std::uint32_t>(w[3]) << 24);
    }
    const SampleRefs sample;
    const LinkedCode linked = linkCode(words, counts, sample.refs);
    const auto& instrs = linked.instrs();
    check(!instrs.empty() && linked.isTrap(instrs.back()));
    std::int32_t pc = 0;
    for (const LinkedInstr& instr : instrs) {
        // Instructions tile the words, each starting where the last one ended.
        check(instr.pc == pc && linked.indexAt(pc) == static_cast<std::int32_t>(&instr - instrs.data()));
        check(instr.next > instr.pc || &instr == &instrs.back());
        check(instr.target < static_cast<std::int32_t>(instrs.size()));
        pc = instr.next;
        if (linked.isTrap(instr)) {
            int code = 0;
            escGuard([&] { linked.raiseTrap(instr); }, [&](int c) { code = c; });
            errClear();
            check(code == 999);
        }
    }
    check(!listCode(words, sample.refs).empty() || words.empty());
    return 0;
}
