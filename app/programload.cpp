#include "app/programload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/workspace.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "platform/readall.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {
namespace {

[[noreturn]] void raiseFileError(const std::string& path, int err) {
    Object::classRecord()->errorNumberWithStr(errErrnoToNumber(err), path.c_str());
}

std::string readProgramText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raiseFileError(path, errno);
    struct stat st {};
    std::string text;
    const bool isDir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    const bool ok = !isDir && readAll(fd, text);
    const int err = isDir ? EISDIR : errno;
    ::close(fd);
    if (!ok) raiseFileError(path, err);
    return text;
}

}  // namespace

RootContext* loadProgramFile(Workspace* workspace, const std::string& path) {
    const std::int16_t before = workspace->compatMode();
    RootContext* program = nullptr;
    escGuard(
        [&] {
            const std::string text = readProgramText(path);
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
