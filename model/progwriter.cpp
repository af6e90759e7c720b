// The program-file writer: the header blocks around the main program's block, and the
// save into a file that never loses the file it replaces.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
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
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/prettyprinter.h"
#include "runtime/scfile.h"
#include "runtime/scmemory.h"
#include "runtime/screplace.h"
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
    errNamed(NamedError::unknownCompatibilityMode);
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
    if (!tables) errNamed(NamedError::noColourTables);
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
        errNamed(NamedError::savedTextNotLaidOut, e.what());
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

// The file a save replaces: the one a symbolic link leads to, a dangling link's too. A
// target that is not a regular file (a pipe, a device) or that may not be written is
// refused before anything is written.
std::string saveTarget(const char* path) {
    const std::optional<std::string> target = sc_linktarget(path);
    if (!target) raiseSaveError(ELOOP, path);
    struct stat st {};
    if (::stat(target->c_str(), &st) != 0) {
        if (errno != ENOENT) raiseSaveError(errno, path);
        return *target;
    }
    if (S_ISDIR(st.st_mode)) raiseSaveError(EISDIR, path);
    if (!S_ISREG(st.st_mode)) {
        errAddInfo("Error occurred during save");
        errNumberWithStr(732, path);
    }
    if (::access(target->c_str(), W_OK) != 0) raiseSaveError(errno, path);
    return *target;
}

// Pushes a file's bytes, or a folder's entries, to the disk.
int syncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// A new file beside target, locked while this holds it; removed unless it was put in
// place. Temporaries that killed saves left beside target go first.
class Temporary {
public:
    Temporary(const std::string& target, const char* shownName) {
        sc_removestaletemps(target);
        fd_ = sc_siblingtempfile(target, path_);
        if (fd_ >= 0) return;
        // A folder that exists but takes no files (such as /proc) is not a missing file.
        if (errno == ENOENT && sc_isdir(folderOf(target).c_str())) {
            errAddInfo("Error occurred during save");
            errNumberWithStr(711, shownName);
        }
        raiseSaveError(errno, shownName);
    }
    ~Temporary() {
        if (!path_.empty()) ::unlink(path_.c_str());
        if (fd_ >= 0) ::close(fd_);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    void kept() { path_.clear(); }

private:
    int fd_ = -1;
    std::string path_;
};

bool linkUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EXDEV || error == EMLINK;
}

// The old file under its backup name: a hard link where the file system has them, else a
// copy. The old backup is replaced only by a whole new one.
void keepBackup(const std::string& target, const char* shownName) {
    const std::string backup = target + ".bak";
    Temporary made(backup, shownName);
    ::unlink(made.path().c_str());
    if (::link(target.c_str(), made.path().c_str()) != 0) {
        if (!linkUnsupported(errno)) raiseSaveError(errno, shownName);
        // The descriptor still holds the removed name's file: recreate and fill it.
        Temporary copy(backup, shownName);
        if (const int error = sc_copyinto(target, copy.fd())) raiseSaveError(error, shownName);
        if (::fsync(copy.fd()) != 0 || ::rename(copy.path().c_str(), backup.c_str()) != 0)
            raiseSaveError(errno, shownName);
        copy.kept();
        return;
    }
    if (::rename(made.path().c_str(), backup.c_str()) != 0) raiseSaveError(errno, shownName);
    made.kept();
}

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
    if (!program || !path || !*path) errNamed(NamedError::nothingToSave);
    const std::string target = saveTarget(path);
    std::optional<Temporary> temporary;
    if (!options.streamPath) temporary.emplace(target, path);
    const char* written = options.streamPath ? options.streamPath : temporary->path().c_str();

    const bool indented = options.layout == Layout::indented ||
                          (options.layout == Layout::asRead && program->readIndented());
    Owned<AsciiStream> out(AsciiStream::new_());
    out->compressedStream(options.secured && options.compressed);
    out->compactFormat(true);
    out->securedSave(options.secured);
    modelSession().securedSaving = options.secured;
    escGuard(
        [&] {
            out->writeTo(written);
            if (indented)
                saveIndented(program, out.get(), options.date);
            else
                saveContext(program, out.get(), options.date);
            // Closing writes what is buffered: a full disk shows here.
            out->close();
        },
        [&](int code) {
            modelSession().securedSaving = false;
            // The stream's own failure on closing is not the one being reported.
            escGuard([&] { out->close(); }, [](int) {});
            errAddInfo("Error occurred during save");
            // A file error names the user's file, never the temporary.
            if (code >= 700 && code <= 738 && !options.streamPath) errNumberWithStr(code, path);
            escRaise(code);
        });
    modelSession().securedSaving = false;
    out.reset();

    // Only a whole regular file replaces the target.
    struct stat st {};
    if (::stat(written, &st) != 0 || !S_ISREG(st.st_mode)) {
        errAddInfo("Error occurred during save");
        errNumberWithStr(732, path);
    }
    if (const int error = syncPath(written)) raiseSaveError(error, path);
    if (::lstat(target.c_str(), &st) == 0) keepBackup(target, path);
    if (::rename(written, target.c_str()) != 0) raiseSaveError(errno, path);
    if (temporary) temporary->kept();
    syncPath(folderOf(target));
}

}  // namespace qel
