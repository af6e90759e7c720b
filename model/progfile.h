#pragma once

// Program files. The reader: a whole program file into a main program, and one object
// block of any kind into an object. A block that cannot be read becomes a placeholder
// (NullDevice) with cautions naming the file and line, and the load goes on. The
// reader moves back in the text to recover, so it reads from memory: compressed
// programs are inflated into a MemStream first. The writer frames the blocks the
// objects write themselves with the file's header.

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

    // The header, then the program block. date is the header's time stamp; nil for now.
    static void saveContext(RootContext* program, Stream* writer, const char* date = nullptr);
    // The header alone; colours and fonts (and whether they are saved) only with
    // colorsFonts. The stacking order is left out of secured saves and saved selections.
    static void saveHeader(RootContext* program, Stream* writer, bool colorsFonts, const char* date = nullptr);

    // Whether programs are saved with the colour and font tables.
    static bool saveColorsFontsWithProgram();
    static void enableSaveColorsFonts();
    static void disableSaveColorsFonts();
    static void toggleSaveColorsFonts();
    static bool saveWebServerInfoWithProgram() { return false; }

    // How a saved file is laid out: compact (each list on a line of its own, unindented),
    // indented by depth as qelpp lays it out, or as the program's file was read.
    enum class Layout { asRead, compact, indented };

    struct SaveOptions {
        Layout layout = Layout::asRead;
        bool secured = false;  // run-only: every context locked, no window order
        bool compressed = true;  // a secured save's text deflated
        const char* date = nullptr;
        // Where the text is written; nil for the temporary file beside the target.
        const char* streamPath = nullptr;
    };
    // Saves into the file at path without ever losing the old one: the text goes to a
    // temporary file beside it, synced to disk, the old file is kept as path.bak and
    // the new one renamed over it. Any failure leaves the old file as it was and raises
    // with "Error occurred during save" among the information lines.
    static void saveToFile(RootContext* program, const char* path, const SaveOptions& options);
};

}  // namespace qel
