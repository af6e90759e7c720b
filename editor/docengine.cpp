/*
 * Asks for a text file and writes the program's documentation into it. shouldDocument settles the
 * file name, which is kept in fileName_, and documentIn then opens that file and lets the parts
 * chosen by the scope write themselves to one stream. A caller therefore needs a name set before
 * documentIn, either by asking or through docFileName. The dialog is made once in initialize and
 * reused until free.
 */
#include "editor/docengine.h"

#include <ctime>

#include "editor/filedlg.h"
#include "toolkit/pushedcursor.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "instio/iodevcreat.h"
#include "model/context.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/asciistream.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/scfile.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "textio/iopath.h"
#include "toolkit/dispdriver.h"
#include "toolkit/statusbar.h"
#include "toolkit/window.h"
#include "values/compatmode.h"

namespace qel {

QEL_DEFINE_CLASS(DocEngine, nullptr);

namespace {

// The C library's form of a time, with its line end.
std::string ctimeText(std::time_t t) {
    // ctime_r needs 26 characters for a four-digit year, counting the line end and the closing
    // null.
    char text[64];
    ctime_r(&t, text);
    return text;
}

// The first mode that holds wins. Null means none of the three does, and the header then leaves
// the mode blank.
const char* modeName() {
    return is50CompatMode() ? "Qel 5" : is4xCompatMode() ? "Qel 4" : is3xCompatMode() ? "Qel 3" : nullptr;
}

// Each function of the library, in the library's order.
void documentFunctionsOf(const Library* library, Stream* out) {
    for (int i = 0; library && i < library->size(); ++i) library->at(i)->documentTo(out);
}

// The imported libraries, or those of the name (ignoring case) when one is given.
void documentImported(const RootContext* program, const Library* only, Stream* out) {
    if (!program) return;
    // Libraries are matched by name and not by pointer, so each imported library with that name is
    // written.
    for (const Library* imported : program->librariesOfType(Library::importedUserFunctions))
        if (!only || sc_stricmp(only->name(), imported->name()) == 0) documentFunctionsOf(imported, out);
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
    // Editing in the dialog may touch the program's modified mark, so it is saved here and
    // restored before the answer is looked at. Without a main carrier nothing is saved or
    // restored.
    const bool wasModified = main && main->isModified();
    const bool chosen = dialog_->edit() != nullptr;
    if (main) wasModified ? main->setModified() : main->clearModified();
    // Cancel leaves fileName_ as it was, so the next request proposes the same name.
    if (!chosen) return false;
    fileName_ = dialog_->str();
    // The main window's check of every save: 704 for a file that cannot be written, else
    // the backup.
    if (auto* w = dynamic_cast<WorkspaceFrame*>(mainMDIFrame())) w->checkFileExistence(fileName_.c_str());
    return true;
}

void DocEngine::documentProgramInfo(Stream* out, const char* programFile) {
    out->putChars("Source file:");
    if (programFile && *programFile) {
        // OwnedBlock frees the path that sc_abspath returns. The revision time is read from this
        // absolute path, and ctimeText already ends its line.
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
    out->putChars(IODevCreat::manager()->documentText().c_str());
}

// The output file is opened before the scope is looked at, so a target of the wrong type still
// leaves a file, with nothing written by that case. A null program is allowed: local becomes null
// and the helpers skip null libraries.
DocEngine* DocEngine::documentIn(int scope, Object* target, RootContext* program, const char* programFile) {
    Owned<AsciiStream> out(AsciiStream::new_());
    out->writeTo(fileName_.c_str());
    {
        // The inner block limits the wait cursor to the writing; it is gone before the final
        // message appears.
        PushedCursor cursor(waitCursor);
        const LocUFLib* local = program ? program->localFunctions() : nullptr;
        switch (scope) {
        case localFunctions:
            StatusBar::displayStr("Documenting All Local User Functions");
            documentFunctionsOf(local, out.get());
            break;
        case importedLibrary:
            if (auto* library = dynamic_cast<Library*>(target)) {
                const std::string name = library->name() ? library->name() : "";
                StatusBar::displayStr(("Documenting Imported Library: " + name).c_str());
                // The target supplies just the name. What gets written are the program's own
                // imported libraries that match it, so a null program writes nothing.
                documentImported(program, library, out.get());
            }
            break;
        case importedFunctions:
            StatusBar::displayStr("Documenting All Imported User Functions");
            documentImported(program, nullptr, out.get());
            break;
        case entireProgram:
            StatusBar::displayStr("Documenting Entire Program . . .");
            // The order of these calls is the order of the text: header, program, local functions,
            // then imported ones.
            documentProgramInfo(out.get(), programFile);
            if (program) program->documentTo(out.get());
            documentFunctionsOf(local, out.get());
            documentImported(program, nullptr, out.get());
            break;
        default:
            if (auto* context = dynamic_cast<Context*>(target)) {
                const std::string name = context->name() ? context->name() : "";
                StatusBar::displayStr(("Documenting Context: " + name).c_str());
                context->documentTo(out.get());
            }
            break;
        }
        // Closed explicitly, before the status bar says that the documentation is saved.
        out->close();
    }
    StatusBar::displayStr(("Documentation saved to: '" + fileName_ + "'").c_str());
    return this;
}

}  // namespace qel
