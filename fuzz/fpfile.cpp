// Fuzz target of the function panel file reader: any bytes are either refused with a
// numbered error or read into panels whose controls and texts can all be walked.

#include <cstddef>
#include <cstdint>
#include <span>

#include "expr/symbolicexpr.h"
#include "fuzz/quietruntime.h"
#include "instio/fpfile.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {
namespace {

void walk(FpFile& fp) {
    std::size_t seen = fp.header.instrName.size() + fp.autoLoadList.size();
    for (const FpNode& n : fp.nodes)
        for (const FpPanel& p : n.panels) {
            seen += p.help.size() + (p.controlForParm(0) ? 1 : 0);
            for (const FpControl& c : p.controls) seen += c.parmName.size() + c.labels.size() + c.values.size();
        }
    if (const FpPanel* init = fp.panelAt(fp.initPanel)) seen += init->name.size();
    seen += static_cast<std::size_t>(fp.userDataTypeForEquiv(21));
    (void)seen;
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    qel::FpReadContext context;
    context.path = "fuzz";
    context.functionName = [](const std::string& instr, const char* suffix) { return instr + suffix; };
    context.isValidName = [](const char* text) { return qel::SymbolicExpr::isValidNameIsIO(text, false); };
    qel::escGuard(
        [&] {
            qel::FpFile fp = qel::readFpFile(std::span(data, size), context);
            qel::walk(fp);
        },
        [](int) { qel::errClear(); });
    qel::errClear();
    return 0;
}
