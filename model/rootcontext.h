#pragma once

// The main program: the outermost context. Besides its objects it keeps what a
// program carries as a whole: its local user functions (in the local library) and the
// counter that numbers them, the save-format revision it was read with, the mode it asks
// for and the ActiveX references it names. Its name space also holds "Main", the
// program-wide names and the built-ins. Imported libraries arrive here later.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/context.h"

namespace qel {

// A type library the program names. Type libraries cannot be loaded here: the reference
// is kept as read so that saving writes it back.
struct ActiveXRef {
    std::string libid;
    std::string desc;
    std::string filename;
    std::int16_t verMajor = 0;
    std::int16_t verMinor = 0;
    std::int32_t lcid = 0;
};

class Library;
class LocUFLib;
class StrArray;

class RootContext : public Context {
    QEL_CLASS(RootContext, Context)
public:
    Object* initialize() override;
    Object* free() override;

    const char* defaultName() const override { return "Main"; }
    bool isRootContext() const override { return true; }
    bool wantCloneMenuSelection() const override { return false; }
    bool wantReplaceMenuSelection() const override { return false; }
    bool wantAddTerminalMenuSelection() const override { return false; }
    bool wantDeleteTerminalMenuSelection() const override { return false; }
    bool wantCutMenuSelection() const override { return false; }

    // The program open in the workspace, nil when none: global declarations are
    // entered in its name space and every lookup ends there.
    static RootContext* current();

    // With "Main" and the built-in functions and constants.
    NameSpace* createNameSpace() override;

    // Takes the function over into the local library, made by the first; one numbered
    // -1 gets the next free number. Its name enters the name space.
    void addLocalUF(NPortDevice* function) override;
    bool hasLocalUF() const override;
    bool hasLocalOrExtUF() const override;
    // "lib.f" in the library named lib only; a plain name among the local, then the
    // imported user functions; nil when none.
    NPortDevice* localOrExternalUserFuncNamed(const char* name) const;
    StrArray* localUFNames();
    void removeUF(NPortDevice* function) override;
    void deleteLocalUF(NPortDevice* function) override;
    // "Main" or a local function's name, ignoring case.
    bool functionExists(const char* name) const;
    // The base less its trailing digits, then 1, 2, ...: the first name no function has.
    // Valid until the next call.
    const char* uniqueUFNameWithBase(const char* base);
    const char* uniqueUFName() { return uniqueUFNameWithBase("UserFunction"); }
    // 642 without a name; with check, 621 for a name a function has.
    void addLocalUFCheckForDups(NPortDevice* function, bool check);
    // Under a unique name, numbered next.
    void addNewLocalUF(NPortDevice* function);
    void sortLocalUserFunctionsByName();
    // The local and the imported libraries, each sorted by name ignoring case.
    void sortAllUserFunctionsByName();
    // The program's objects, then each local function numbered 0, 1, ... in list order
    // with its objects.
    void renumberEverything();
    // The source library's functions join the local ones, all or none: a name a local
    // function has refuses them all with 621. The source and, when refused, its
    // functions are freed.
    void mergeUserFunctionsFrom(Library* source);
    // Nil before the first local function.
    LocUFLib* localFunctions() const { return localFunctions_; }

    // Imported libraries, by kind (Library::LibType 2 to 4), in import order.
    // addLibrary takes the library over: 627 for a name in use (in the standard mode, any
    // name the name space knows).
    void addLibrary(Library* library, std::int16_t libType);
    // Imported, then compiled, then remote libraries; nothing for a name none has. 650
    // for an imported program's library whose functions run.
    void deleteLibraryNamed(const char* name);
    // Taken out of its list, not freed.
    void removeLibrary(Library* library);
    // "local" names the local library; else the first imported, compiled or remote one
    // of the name, ignoring case; nil when none.
    Library* getLibraryNamed(const char* name) const;
    // The libraries of a kind; empty for the local kind and others.
    const std::vector<Library*>& librariesOfType(std::int16_t libType) const;
    StrArray* libraryNamesOfType(std::int16_t libType) const;
    // "lib.f" in the library named lib only; a plain name in the local, imported,
    // compiled, then remote libraries.
    Object* symFuncNamed(const char* name) override;
    int numLocalFunctions() const;
    // The first local function of that name, ignoring case; nil when none.
    NPortDevice* localFunctionNamed(const char* name) const;
    // The object an identifier path names: "M" the program, "M.3.1" object 1 inside
    // object 3, "F2.4" object 4 of local function 2. Texts from files: a path that is
    // malformed or names nothing gives a caution and answers nil.
    NPortDevice* deviceForIDNumberStr(const char* text);
    std::int32_t nextFuncIDNumber() const { return nextFuncIDNumber_; }
    // Raised above the numbers of the functions there.
    RootContext* nextFuncIDNumber(std::int32_t id);

    // The revision the program was read with and the compatibility mode it asks for
    // (1 3.x, 2 4.x, 3 5.0).
    std::int32_t revNumber() const { return revNumber_; }
    RootContext* revNumber(std::int32_t revision);
    std::int16_t wantCompatMode() const { return wantCompatMode_; }
    RootContext* wantCompatMode(std::int16_t mode);
    // The file the program was read from was laid out by depth: saving it keeps that
    // layout. A new program is saved compact.
    bool readIndented() const { return readIndented_; }
    RootContext* readIndented(bool indented) {
        readIndented_ = indented;
        return this;
    }

    // Whether the View Variables dialog has anything to show: never for a secured
    // program; else any declared global, any variable of the program, its user objects
    // or its libraries, or any undeclared global.
    bool hasGlobalVars() const;
    // The program's variables and its user objects', then those of the local and the
    // imported libraries, lose their values.
    std::int32_t unSetAllDeclaredVars() override;
    // The program's own pop-up panel is on screen.
    bool popupPanelVisible() const;

    // The session's setting, offered as a property of the program.
    bool deleteGlobalsAtPrerun() const;
    RootContext* deleteGlobalsAtPrerun(bool flag);
    // The context's properties and whether globals are deleted before each run.
    PropertyList* createPropertyList() override;

    // Running. The run commands hand their mode to executeMode: and answer what it
    // answers (0, or the abort or exit code that ended the run).
    int run() { return executeMode(0); }
    using Context::run;
    int continue_() { return executeMode(1); }
    int step() { return executeMode(2); }
    int stepOut() { return executeMode(3); }
    int stepOver() { return executeMode(4); }

    // What a context does, then the same for the user functions of the libraries.
    // Compiling in the compiled modes is shown on the main window while it lasts.
    void compile() override;
    using Context::compile;
    // In the 3.x mode the user functions must be compiled too.
    bool isCompiled() const override;
    void userFunctionsCompile();
    // Before each whole run: remote libraries tell their services.
    void userFunctionsInitPrerun();
    void userFunctionsPrerun();
    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;
    NPortDevice* abort() override;
    void suspendInitiators() override;
    NPortDevice* switchExecuteEngine() override;
    void uncompileAll() override;
    void inferAllContexts();
    // Infers each context that needs it, leaves first: the program's own, then the local
    // functions', until none needs it, as a compiled run needs.
    void inferFromTheLeaves();
    // Every call bound to the function it names.
    void createCallGraph();
    NPortDevice* clearHilight() override;
    // The objects on the calling chain of the one that runs next keep their executed
    // mark when the current highlight goes.
    NPortDevice* clearCurrentHilight() override;
    NPortDevice* updateAllExecutedHighlight() override;
    NPortDevice* clearBreakpoints() override;
    // Every context is asked, even after one answered yes.
    bool reparseAllExpressionsIntoCautionInfo() override;
    void clearProfilerStats() override;

    // The program with its libraries, as the profiler and the call graph count it.
    int numLocUFs() const { return numLocalFunctions(); }
    // The objects inside the local functions, at every depth.
    int numLocDevices() const;
    // In seconds: the program's time and that of every local function.
    double totalExecTime();
    // The profile rows of the program and then of its functions, as a record array the
    // caller owns; contexts that never ran only when asked.
    Container* getProfileData(bool addZeroExecs);
    // The same rows, for a window that lays them out itself.
    std::vector<ProfileRow> profileRows(bool addZeroExecs);

    const std::vector<ActiveXRef>& automationRefs() const { return automationRefs_; }
    const std::vector<ActiveXRef>& controlRefs() const { return controlRefs_; }
    // The reference dialogs hand over the lists the user kept; the next save writes them.
    void automationRefs(std::vector<ActiveXRef> refs) { automationRefs_ = std::move(refs); }
    void controlRefs(std::vector<ActiveXRef> refs) { controlRefs_ = std::move(refs); }
    // The reference blocks, then the context's block.
    void saveToLevel(Stream* writer, int level) override;
    // The local user functions, then the context's objects and lines.
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getTypeLibInfoFromName(Stream* reader, const char* name) override;

private:
    void eachLocalFunction(const std::function<void(NPortDevice*)>& each) const;

    void eachImportedLibrary(const std::function<void(Library*)>& each) const;
    void freeImportedLibraries();

    LocUFLib* localFunctions_ = nullptr;
    // Kinds 2, 3 and 4.
    std::vector<Library*> importedLibraries_[3];
    std::vector<ActiveXRef> automationRefs_;
    std::vector<ActiveXRef> controlRefs_;
    std::int32_t nextFuncIDNumber_ = 0;
    std::int32_t revNumber_ = 23000;
    std::int16_t wantCompatMode_ = 1;
    bool readIndented_ = false;
};

}  // namespace qel
