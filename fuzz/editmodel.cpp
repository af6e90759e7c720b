// Fuzz target of the text editors' file reader: the input is a file read whole into a
// model, inserted into a model that holds text already, and read from memory. It must
// never crash or leak; each way must give the same lines, and the lines written back as a
// text file must read back to the same lines.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/quietruntime.h"
#include "runtime/editmodel.h"
#include "runtime/owned.h"

namespace qel {
namespace {

// A file of the given bytes for the run of one input.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes) : fd_(::memfd_create("editmodel", MFD_CLOEXEC)) {
        if (fd_ < 0 || ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    }
    ~MemoryFile() { ::close(fd_); }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

std::vector<std::string> linesOf(const EditModel* model, int from = 0, int to = -1) {
    std::vector<std::string> lines;
    for (int i = from; i < (to < 0 ? model->size() : to); ++i) lines.emplace_back(model->strAt(i) ? model->strAt(i) : "");
    return lines;
}

std::vector<std::string> readFile(const std::string& bytes) {
    const MemoryFile file(bytes);
    Owned<EditModel> model(EditModel::new_());
    model->readFrom(file.path().c_str());
    if (model->modified()) std::abort();
    return linesOf(model.get());
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = readFile(bytes);

    Owned<EditModel> fromMemory(EditModel::new_());
    fromMemory->readFromStr(bytes.c_str());
    if (linesOf(fromMemory.get()) != lines) std::abort();

    Owned<EditModel> inserted(EditModel::new_());
    inserted->readFromStr("first\nlast");
    {
        const MemoryFile file(bytes);
        inserted->readFromInsertAtLine(file.path().c_str(), 1);
    }
    const int count = static_cast<int>(lines.size());
    if (inserted->size() != count + 2 || linesOf(inserted.get(), 1, count + 1) != lines ||
        std::string(inserted->strAt(0)) != "first" || std::string(inserted->strAt(count + 1)) != "last")
        std::abort();

    std::string written;
    for (const std::string& line : lines) written += line + "\n";
    if (readFile(written) != lines) std::abort();
    return 0;
}
