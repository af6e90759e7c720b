#pragma once

// The program documentation writer: a text file with a header about the program's file
// and settings, then what each documented part writes about itself. It asks for the
// file in its own dialog and remembers the name for the next request of the program.

#include <string>

#include "runtime/depobject.h"

namespace qel {

class FileDlg;
class Object;
class RootCarrier;
class RootContext;
class Stream;

class DocEngine : public DepObject {
    QEL_CLASS(DocEngine, DepObject)
public:
    // What is documented.
    enum Scope : int {
        localFunctions = 3,
        importedLibrary = 5,
        importedFunctions = 6,
        entireProgram = 18,
    };

    Object* initialize() override;
    Object* free() override;

    // nil forgets it: the next request proposes no name.
    DocEngine* docFileName(const char* name);
    const std::string& docFileName() const { return fileName_; }
    FileDlg* fileDialog() const { return dialog_; }
    // Asks for the file; an existing one is first copied to its backup, and one that
    // cannot be written raises 704. The program's modified mark stays as it was,
    // whatever the answer.
    bool shouldDocument(RootCarrier* main);
    // Writes the file; scope is one of Scope (an imported library's target is the
    // library), any other number documents the target context.
    DocEngine* documentIn(int scope, Object* target, RootContext* program, const char* programFile);
    // The header: the program's file, when it was changed and documented, the mode, and
    // the I/O configuration.
    static void documentProgramInfo(Stream* out, const char* programFile);

private:
    FileDlg* dialog_ = nullptr;
    std::string fileName_;
};

}  // namespace qel
