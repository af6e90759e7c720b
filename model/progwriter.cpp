// The program-file writer: the header blocks around the main program's block, and the
// save into a file that never loses the file it replaces.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/editorlinks.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/appearance.h"
#include "runtime/asciistream.h"
#include "runtime/blocktokenizer.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/prettyprinter.h"
#include "runtime/scfile.h"
#include "runtime/scmemory.h"
#include "runtime/stream.h"
#include "textio/iopath.h"
#include "values/compatmode.h"
#include "values/timestamp.h"

namespace qel {

namespace {

const char* modeWord() {
    if (is3xCompatMode()) return "compat";
    if (is4xCompatMode()) return "fast";
    if (is50CompatMode()) return "ole";
    errNumberWithStr(999, "Need code for new mode");
}

void saveStackingOrder(Stream* writer) {
    writer->atPutName(0, "workspaceStackingOrder");
    std::vector<NPortDevice*> models;
    if (editorLinks().savedWindows) editorLinks().savedWindows(models);
    for (NPortDevice* model : models) {
        // An imported function's window goes with its library, not with the program.
        if (!model || model->isImported()) continue;
        OwnedBlock<char> id(model->IDNumberStr());
        writer->putValue(id.get());
    }
    writer->closeBlock();
}

void saveColorsAndFonts(Stream* writer) {
    Appearance* tables = currentAppearance();
    if (!tables) errNumberWithStr(999, "no drawing driver holds the colour and font tables");
    writer->atPutName(0, "Colors")->newLine();
    tables->saveColorTableToLevel(writer, 1);
    writer->closeBlockAt(0);
    writer->atPutName(0, "Fonts")->newLine();
    tables->saveFontTableToLevel(writer, 1);
    writer->closeBlockAt(0);
}

// The compact text laid out by depth through the layout qelpp uses, so that a file read
// indented is saved as qelpp would lay it out.
void saveIndented(RootContext* program, Stream* out, const char* date) {
    Owned<MemStream> text(MemStream::new_());
    text->compactFormat(true);
    text->securedSave(out->securedSave());
    ProgramFile::saveContext(program, text.get(), date);
    std::string laidOut;
    try {
        laidOut = PrettyPrinter().run(text->readBuffer() ? text->readBuffer() : "");
    } catch (const BlockTextError& e) {
        errNumberWithStr(999, e.what());
    }
    out->writeDataLength(laidOut.data(), static_cast<int>(laidOut.size()));
}

[[noreturn]] void raiseSaveError(int error, const std::string& path) {
    errAddInfo("Error occurred during save");
    errNumberWithStr(errErrnoToNumber(error), path.c_str());
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Pushes a file's bytes, or a folder's entries, to the disk.
// Saving through a symbolic link writes the file it names and keeps the link.
std::string resolvedTarget(const char* path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path, nullptr), &std::free);
    return real ? std::string(real.get()) : std::string(path);
}

int syncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// The temporary file beside the target; removed unless it was put in place.
class Temporary {
public:
    explicit Temporary(const std::string& target) {
        const int fd = sc_siblingtempfile(target, path_);
        if (fd < 0) raiseSaveError(errno, target);
        ::close(fd);
    }
    ~Temporary() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    const std::string& path() const { return path_; }
    void kept() { path_.clear(); }

private:
    std::string path_;
};

}  // namespace

void ProgramFile::saveHeader(RootContext*, Stream* writer, bool colorsFonts, const char* date) {
    writer->atPutNameStr(0, "saveFormat", newestFormat);
    writer->atPutNameStr(0, "date", date ? date : TimeStamp::localDateTimeStr());
    writer->atPutNameStr(0, "qelrev", "5.0");
    writer->atPutNameStr(0, "platform", "PC");
    writer->atPutNameValue(0, "execMode", modeWord());
    writer->atPutName(0, "filterNAN")->putInt(IOPath::filterNAN() ? 1 : 0)->closeBlock();
    if (!writer->securedSave() && !writer->saveObjectsSave()) saveStackingOrder(writer);
    if (!colorsFonts) return;
    const bool tables = saveColorsFontsWithProgram();
    writer->atPutNameValue(0, "SaveCF", tables ? "yes" : "no");
    if (tables) saveColorsAndFonts(writer);
}

void ProgramFile::saveContext(RootContext* program, Stream* writer, const char* date) {
    saveHeader(program, writer, true, date);
    writer->atPutName(0, "device")->putValue("0")->putValue("ROOTCONTEXT")->newLine();
    program->saveToLevel(writer, 1);
    writer->closeBlock();
}

bool ProgramFile::saveColorsFontsWithProgram() { return modelSession().saveColorsAndFonts; }
void ProgramFile::enableSaveColorsFonts() { modelSession().saveColorsAndFonts = true; }
void ProgramFile::disableSaveColorsFonts() { modelSession().saveColorsAndFonts = false; }
void ProgramFile::toggleSaveColorsFonts() { modelSession().saveColorsAndFonts = !modelSession().saveColorsAndFonts; }

void ProgramFile::saveToFile(RootContext* program, const char* path, const SaveOptions& options) {
    if (!program || !path || !*path) errNumberWithStr(999, "nothing to save or nowhere to save it");
    const std::string target = resolvedTarget(path);
    Temporary temporary(target);

    const bool indented = options.layout == Layout::indented ||
                          (options.layout == Layout::asRead && program->readIndented());
    Owned<AsciiStream> out(AsciiStream::new_());
    out->compressedStream(options.secured);
    out->compactFormat(true);
    out->securedSave(options.secured);
    escGuard(
        [&] {
            out->writeTo(options.streamPath ? options.streamPath : temporary.path().c_str());
            if (indented)
                saveIndented(program, out.get(), options.date);
            else
                saveContext(program, out.get(), options.date);
            // Closing writes what is buffered: a full disk shows here.
            out->close();
        },
        [&](int code) {
            // The stream's own failure on closing is not the one being reported.
            escGuard([&] { out->close(); }, [](int) {});
            errAddInfo("Error occurred during save");
            escRaise(code);
        });
    out.reset();

    if (const int error = syncPath(temporary.path())) raiseSaveError(error, target);
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        // The old file stays whole under its backup name; the target's name is never
        // without a complete file.
        const std::string backup = target + ".bak";
        if (::unlink(backup.c_str()) != 0 && errno != ENOENT) raiseSaveError(errno, backup);
        if (::link(target.c_str(), backup.c_str()) != 0) raiseSaveError(errno, backup);
    }
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) raiseSaveError(errno, target);
    temporary.kept();
    syncPath(folderOf(target));
}

}  // namespace qel
