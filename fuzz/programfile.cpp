// Fuzz target of the program-file reader: the input is read as a whole program file.
// Bad input may raise numbered errors and give cautions, and unreadable blocks become
// placeholders; it must never crash, hang or leak. A program that loads is written and
// its implementation read again to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/quietruntime.h"
#include "kinds/kindclasses.h"
#include "model/context.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "values/compatmode.h"

namespace qel {
namespace {

// Referenced here so that the linker keeps the classes the kind table names.
ClassRecord* programClassNamed(const char* name) {
    const std::string_view n = name;
    if (n == "RootContext") return RootContext::classRecord();
    if (n == "UserFunc") return UserFunc::classRecord();
    return kindClassNamed(name);
}

void forget() {
    errClear();
    errorState.errorSource = nullptr;
}

std::string implementation(Context* c) {
    Owned<MemStream> out(MemStream::new_());
    c->saveImplementationToLevel(out.get(), 0);
    return out->readBuffer() ? out->readBuffer() : "";
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    if (!IPFiler::classesBound()) IPFiler::bindClasses(programClassNamed);
    modelSession().reset();
    setCompatMode(COMPAT_50);
    const std::string text(reinterpret_cast<const char*>(data), size);

    Owned<Context> program;
    escGuard(
        [&] {
            Owned<MemStream> in(MemStream::new_());
            in->readFromMemory(sc_strdup(text.c_str()));
            program.reset(ProgramFile::getContextFrom(in.get(), size > 0 && data[0] % 2));
        },
        [](int) { forget(); });
    if (!program) return 0;
    std::string written;
    escGuard([&] { written = implementation(program.get()); }, [](int) { forget(); });
    if (written.empty()) return 0;
    Owned<Context> again(Context::new_());
    bool ok = true;
    escGuard(
        [&] {
            Owned<MemStream> in(MemStream::new_());
            in->readFromMemory(sc_strdup(written.c_str()));
            again->getImplementationFrom(in.get());
        },
        [&](int) {
            forget();
            ok = false;
        });
    if (!ok || implementation(again.get()) != written) std::abort();
    errorState.errorSource = nullptr;
    return 0;
}
