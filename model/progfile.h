#pragma once

// The program-file reader: a whole program file into a main program, and one object
// block of any kind into an object. A block that cannot be read becomes a placeholder
// (NullDevice) with cautions naming the file and line, and the load goes on. The
// reader moves back in the text to recover, so it reads from memory: compressed
// programs are inflated into a MemStream first.

#include <cstdint>

namespace qel {

class Context;
class MemStream;
class NPortDevice;
class NullDevice;
class RootContext;
class Stream;

class ProgramFile {
public:
    static constexpr std::int32_t newestRevision = 23000;
    static constexpr const char* newestFormat = "2.3";

    // The revision number of a save-format text, -1 when this system cannot read it.
    static std::int32_t revisionOf(const char* format);
    // The first save-format text with that revision number; nil when none has it.
    static const char* revNameFromRevNum(std::int32_t revision);

    // The main program of the text, nil when it holds no program block or the main
    // program's block failed. ignoreHeader (merging, importing) leaves the colour and
    // font tables, their save setting and the mode as they were.
    static RootContext* getContextFrom(MemStream* reader, bool ignoreHeader);
    // One object block, the reader standing after the kind keyword.
    static NPortDevice* getDevice(const char* kind, bool isRoot, Stream* reader);
    static NullDevice* getUnknownDevice(const char* kind, Stream* reader);
};

}  // namespace qel
