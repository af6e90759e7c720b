// Fuzz target of the plain-text help readers: the input is read as a help index and as
// a help text file. Bad input may raise numbered errors; it must never crash, hang or
// leak, and every topic read must be reachable by its name.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/helpfile.h"
#include "runtime/helpindex.h"
#include "runtime/helpnode.h"

namespace qel {
namespace {

void readIndex(const char* path) {
    HelpIndex* index = HelpIndex::new_();
    escGuard(
        [&] {
            index->open(path);
            for (int i = 0; i < index->size(); ++i)
                if (index->offsetOfTopic(index->topicAt(i)) > i) std::abort();
        },
        [](int) { errClear(); });
    index->free();
}

void readTopics(const char* path) {
    HelpFile* file = HelpFile::new_();
    escGuard(
        [&] {
            file->open(path);
            for (int i = 0; i < file->size(); ++i) {
                const char* name = file->helpNameAt(i);
                if (name && file->offsetOfTopic(name) > i) std::abort();
            }
        },
        [](int) { errClear(); });
    file->free();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    const int fd = ::memfd_create("helpfile", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        qel::readIndex(path.c_str());
        qel::readTopics(path.c_str());
    }
    ::close(fd);
    return 0;
}
