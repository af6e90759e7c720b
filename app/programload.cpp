#include "app/programload.h"

#include "app/readfile.h"
#include "app/workspace.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {

RootContext* loadProgramFile(Workspace* workspace, const std::string& path) {
    const std::int16_t before = workspace->compatMode();
    RootContext* program = nullptr;
    escGuard(
        [&] {
            const std::string text = readWholeFile(path);
            Owned<MemStream> in(MemStream::new_());
            in->readFromMemory(sc_strdup(text.c_str()));
            program = ProgramFile::getContextFrom(in.get(), false);
            if (!program) Object::classRecord()->errorNumberWithStr(729, path.c_str());
        },
        [&](int code) {
            // The reader switches modes as it reads the header: a failed load undoes that.
            workspace->compatMode(before);
            escRaise(code);
        });
    workspace->compatMode(program->wantCompatMode());
    return program;
}

}  // namespace qel
