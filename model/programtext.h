#pragma once

// A program file read whole into memory, inflated when it was saved compressed, so
// that the program-file reader can move back in it. It answers the file's name for
// the cautions and notes of what could not be read.

#include <cstddef>
#include <string>

#include "runtime/memstream.h"

namespace qel {

class ProgramText : public MemStream {
    QEL_CLASS(ProgramText, MemStream)
public:
    // Larger files are refused (731) rather than read into memory without limit.
    static constexpr std::size_t maxSize = std::size_t{256} << 20;

    // A new stream holding the file's text; a file that cannot be read raises.
    static ProgramText* readFile(const char* path);
    // A new stream holding a text already read from the file named.
    static ProgramText* ofText(const std::string& text, const char* path);
    const char* fileName() const override { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace qel
