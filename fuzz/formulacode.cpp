// Fuzz target of formula code generation: the input is parsed with assignments allowed
// in the compiled modes, its types are inferred over a few typed and untyped inputs and
// an output, and its code is generated typed and all generic, then linked and listed.
// Bad input may raise numbered errors; it must never crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/codelinker.h"
#include "engine/codelister.h"
#include "engine/engineinstall.h"
#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/compatmode.h"
#include "values/inferredtype.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

constexpr std::size_t longestInput = 512;

struct Input {
    const char* name;
    InferredType* (*type)();  // nil: an output with no register
};

const Input inputs[] = {
    {"i", &InferredType::newIntScalar}, {"x", &InferredType::newRealScalar}, {"v", &InferredType::newRealArray1D},
    {"w", &InferredType::newWaveform},  {"c", &InferredType::newComplexScalar}, {"u", &InferredType::newAnyAny},
    {"out", nullptr},
};

void generate(ExprNode* tree, bool genericOnly) {
    TermSymTab* types = TermSymTab::new_();
    PCode* code = PCode::new_();
    RegisterTable regs;
    for (const Input& in : inputs) {
        types->atNamePutValueOwnedDirty(in.name, in.type ? in.type() : nullptr, 1, 0);
        regs.atNamePutValue(in.name, in.type ? code->nextQDCVar() : 0);
    }
    escGuard(
        [&] {
            tree->inferTypesWith(types);
            ExprGen(*code, regs).genericOnly(genericOnly).genPCodeInto(tree);
            const LinkedCode linked = linkCode(code->words(), {0, 1, code->numQDCs()}, code->refs());
            (void)linked;
            (void)listCode(code->words(), code->refs());
        },
        [](int) { errClear(); });
    code->free();
    types->free();
}

void compile(const char* text) {
    Object* parsed = nullptr;
    escGuard([&] { parsed = SymbolicExpr::parseIsIOAllowGuzinta(text, false, true); }, [](int) { errClear(); });
    if (auto* tree = dynamic_cast<ExprNode*>(parsed)) {
        generate(tree, false);
        generate(tree, true);
    }
    if (parsed) parsed->free();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    static const bool installed = (qel::installLayersToEngine(), true);
    (void)installed;
    if (size > qel::longestInput) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::int16_t mode : {qel::COMPAT_4X, qel::COMPAT_50}) {
        qel::setCompatMode(mode);
        qel::compile(text.c_str());
    }
    qel::setCompatMode(qel::COMPAT_50);
    return 0;
}
