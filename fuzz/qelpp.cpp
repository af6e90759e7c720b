// Fuzz target of qelpp's reader and layout: the input is laid out with and without
// indentation. Text the program reader would refuse or misread must be refused with a
// line in the text; anything laid out must read, by the program reader, exactly as the
// input does when the input has no comments, and lay out again unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/blocktokenizer.h"
#include "runtime/classrecord.h"
#include "runtime/classregistry.h"
#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/prettyprinter.h"
#include "tools/testsupport/programreading.h"

namespace qel {

// A memory stream over all the bytes of a text, NUL bytes included.
class FuzzTextStream : public MemStream {
    QEL_CLASS(FuzzTextStream, MemStream)
public:
    FuzzTextStream* over(std::string& text) {
        readFromSharedMemory(text.data());
        limit_ = capacity_ = static_cast<int>(text.size());
        return this;
    }
};

QEL_DEFINE_CLASS(FuzzTextStream, nullptr);

namespace {

std::vector<std::string> readAsProgram(std::string text) {
    FuzzTextStream* s = FuzzTextStream::new_()->over(text);
    auto seen = programReading(s);
    s->free();
    return seen;
}

int lineCount(std::string_view text) {
    int lines = 1;
    for (const char c : text) lines += c == '\n';
    return lines;
}

void layOut(const std::string& text, bool indent) {
    PrettyPrinter printer(indent);
    std::string once;
    try {
        once = printer.run(text);
    } catch (const BlockTextError& e) {
        if (e.line() < 1 || e.line() > lineCount(text) || std::string_view(e.what()).empty()) std::abort();
        return;
    }
    // Comments are the one thing the layout drops that the reader would see.
    if (text.find('#') == std::string::npos && readAsProgram(once) != readAsProgram(text)) std::abort();
    if (printer.run(once) != once) std::abort();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        qel::registerProgramClasses();
        qel::msgStartRuntime(0, 0);
        return true;
    }();
    (void)started;
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::layOut(text, true);
    qel::layOut(text, false);
    return 0;
}
