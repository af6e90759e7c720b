#include "editor/docengine.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "editor/filedlg.h"
#include "editor/pushedcursor.h"
#include "editor/rootcarrier.h"
#include "model/context.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/asciistream.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/scfile.h"
#include "runtime/scpath.h"
#include "textio/iopath.h"
#include "toolkit/dispdriver.h"
#include "toolkit/statusbar.h"
#include "values/compatmode.h"

namespace qel {

QEL_DEFINE_CLASS(DocEngine, nullptr);

namespace {

// The C library's form of a time, with its line end.
std::string ctimeText(std::time_t t) {
    char text[64];
    ctime_r(&t, text);
    return text;
}

// A backup of an existing file: its extension replaced by ".bak". A backup that cannot
// be written does not stop the documentation.
void keepBackup(const std::string& path) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) return;
    std::filesystem::path backup(path);
    backup.replace_extension(".bak");
    std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing, ignored);
}

const char* modeName() {
    return is50CompatMode() ? "Qel 5" : is4xCompatMode() ? "Qel 4" : is3xCompatMode() ? "Qel 3" : nullptr;
}

}  // namespace

Object* DocEngine::initialize() {
    super::initialize();
    dialog_ = static_cast<FileDlg*>(FileDlg::new_());
    dialog_->title("Documentation File");
    dialog_->removeAllButtons();
    dialog_->addOKButton();
    dialog_->addCancelButton();
    dialog_->extensionDescription("text files");
    dialog_->extensionFilter("TXT");
    return this;
}

Object* DocEngine::free() {
    if (dialog_) dialog_->free();
    dialog_ = nullptr;
    return super::free();
}

DocEngine* DocEngine::docFileName(const char* name) {
    fileName_ = name ? name : "";
    return this;
}

bool DocEngine::shouldDocument(RootCarrier* main) {
    dialog_->str(fileName_.c_str());
    dialog_->prepareForSaveAs();
    dialog_->setDefaultExtent();
    dialog_->centerWithin(currentDispDriver);
    dialog_->areYouSureDialog(true);
    dialog_->fileMustExist(false);
    const bool wasModified = main && main->isModified();
    const bool chosen = dialog_->edit() != nullptr;
    if (chosen) {
        fileName_ = dialog_->str();
        keepBackup(fileName_);
    }
    if (main) wasModified ? main->setModified() : main->clearModified();
    return chosen;
}

void DocEngine::documentProgramInfo(Stream* out, const char* programFile) {
    out->putChars("Source file:");
    if (programFile && *programFile) {
        OwnedBlock<char> absolute(sc_abspath(programFile));
        out->putStr(absolute.get())->putChars("\n");
        out->putChars("File last revised:")
            ->putChars(" ")
            ->putChars(ctimeText(static_cast<std::time_t>(sc_filemtime(absolute.get()))).c_str());
    } else {
        out->putChars(" <no save file>\n");
    }
    out->putChars("Date documented: ")->putChars(" ")->putChars(ctimeText(std::time(nullptr)).c_str());
    out->putChars("Qel revision: 5.0\n");
    out->putChars("Compatibility mode:");
    if (const char* mode = modeName()) out->putChars(" ")->putChars(mode);
    out->putChars("\n");
    out->putChars("Convert Infinity on Binary Read: ")->putChars(IOPath::filterNAN() ? "yes" : "no")->putChars("\n\n");
}

DocEngine* DocEngine::documentIn(int scope, Context* context, RootContext* program, const char* programFile) {
    Owned<AsciiStream> out(AsciiStream::new_());
    out->writeTo(fileName_.c_str());
    {
        PushedCursor cursor(waitCursor);
        auto functions = [&] {
            LocUFLib* library = program ? program->localFunctions() : nullptr;
            Collection* list = library ? library->libObjects() : nullptr;
            for (int i = 0; list && i < list->size(); ++i)
                static_cast<NPortDevice*>(list->at(i))->documentTo(out.get());
        };
        switch (scope) {
        case localFunctions:
            StatusBar::displayStr("Documenting All Local User Functions");
            functions();
            break;
        case importedLibrary:
        case importedFunctions:
            // No library is imported into a program yet: the section stays empty.
            StatusBar::displayStr("Documenting All Imported User Functions");
            break;
        case entireProgram:
            StatusBar::displayStr("Documenting Entire Program . . .");
            documentProgramInfo(out.get(), programFile);
            if (program) program->documentTo(out.get());
            functions();
            break;
        default:
            if (context) {
                const std::string name = context->name() ? context->name() : "";
                StatusBar::displayStr(("Documenting Context: " + name).c_str());
                context->documentTo(out.get());
            }
            break;
        }
        out->close();
    }
    StatusBar::displayStr(("Documentation saved to: '" + fileName_ + "'").c_str());
    return this;
}

}  // namespace qel
