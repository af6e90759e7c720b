/*
 * Gathers a file chunk by chunk into a string, then has ofText give a new stream its own copy of
 * the text and the path.
 */
#include "model/programtext.h"

#include "runtime/asciistream.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"

namespace qel {

QEL_DEFINE_CLASS(ProgramText, nullptr);

ProgramText* ProgramText::readFile(const char* path) {
    Owned<AsciiStream> file(AsciiStream::readFromClass(path));
    std::string text;
    char chunk[1 << 16];
    for (;;) {
        const int n = file->getBytesIntoCount(chunk, static_cast<int>(sizeof chunk));
        if (n <= 0) break;
        // Tested before the append, so text never grows past maxSize; a file of exactly 256 MB
        // still passes.
        if (text.size() + static_cast<std::size_t>(n) > maxSize) {
            const std::string most = std::to_string(maxSize >> 20);
            classRecord()->addErrorInfo(("The file is larger than the " + most + " MB a program may have.").c_str());
            classRecord()->errorNumberWithStr(731, path);
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return ofText(text, path);
}

ProgramText* ProgramText::ofText(const std::string& text, const char* path) {
    // The extra byte is for the terminator, which std::string::copy does not write.
    auto* copy = static_cast<char*>(sc_malloc(text.size() + 1));
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
    Owned<ProgramText> stream(ProgramText::new_());
    stream->readFromMemory(copy);
    stream->path_ = path;
    return stream.release();
}

}  // namespace qel
