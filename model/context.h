#pragma once

// A context: an object that holds other objects, the user object. The main program and
// every user function are contexts too. It owns its objects and, for each of its own
// pins but the sequence pins, the object that stands for the pin inside (InBuffer,
// OutBuffer). Lines are not kept here: each pin knows its ends. The context numbers
// its objects for the connect lines of program files, edits its object list, keeps
// its pin objects in step with its pins and checks its graph before compiling. It is
// also a scope: its objects declare variables in it, and the names its formulas use
// are looked up from it outwards.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "expr/namescope.h"
#include "model/nportdev.h"
#include "values/runsession.h"

namespace qel {

class DeclSymTab;
class IdQueue;
class InBuffer;
struct ProfileRow;
class Library;
class NameSpace;
class OutBuffer;

class Context : public NPortDevice, public NameScope {
    QEL_CLASS(Context, NPortDevice)
public:
    // inferredState: the context is being cleared or freed, uncompile does nothing.
    static constexpr std::int32_t inferenceSuspended = 4;

    Object* initialize() override;
    Object* free() override;

    bool isUserObject() const override { return true; }

    // Object list.
    Context* addDevice(NPortDevice* device);
    void removeDevice(NPortDevice* device) override;
    void deviceMoved(const NPortDevice* from, NPortDevice* to) override;
    int numDevices() const;
    // 401 outside 0..numDevices-1.
    NPortDevice* deviceAt(int position) const;
    Collection* deviceList() const { return deviceList_; }
    int offsetOf(const NPortDevice* device) const;
    // Last match, searching backwards.
    NPortDevice* deviceWithID(std::int32_t id) const;
    // First match, searching forwards.
    NPortDevice* deviceWithIDNumber(std::int32_t id) const;
    std::int32_t nextIDNumber() const { return nextIDNumber_; }
    // Raised past the identifiers in use.
    Context* nextIDNumber(std::int32_t id);
    int numChildDevices() const;
    // Frees every object; the context's own pins stay with the objects that stand for
    // them inside, their lines cut.
    Context* clear();
    void renumberContext() override;
    // "A/B": the user object B inside the user object A; the path is only read.
    Context* findContextNamed(const char* path) const;
    Context* showAllContexts();
    // The objects joined to device by lines, directly or not. The caller frees it.
    Collection* createSoloDeviceListFrom(NPortDevice* device);
    // Moves every object into the parent: all of them, or none when one is fed from
    // a context input (999).
    Context* unSub();
    Context* transformIntoKind(ClassRecord* kind);
    NPortDevice* context(NPortDevice* newContext) override;
    using NPortDevice::context;
    NPortDevice* name(const char* text) override;
    using NPortDevice::name;

    // The edit window (built by the editor) and the pop-up panel.
    Object* contextCarrier() const { return contextCarrier_; }
    Context* contextCarrier(Object* carrier);
    Object* popupPanel() const { return popupPanel_; }
    Context* popupPanel(Object* panel);
    std::int32_t hTreeItem() const { return hTreeItem_; }
    Context* hTreeItem(std::int32_t item);

    // Context pins and their objects inside.
    InputTerm* addInputAt(std::int16_t n) override;
    OutputTerm* addOutputAt(std::int16_t n) override;
    NPortDevice* deleteInput(std::int16_t n) override;
    NPortDevice* deleteOutput(std::int16_t n) override;
    NPortDevice* disconnectInput(std::int16_t n) override;
    // 301 or 310 outside 0..numInputs or 0..numOutputs; pin 0 answers nil.
    InBuffer* inputBufferAt(std::int16_t n) const;
    OutBuffer* outputBufferAt(std::int16_t n) const;
    const std::vector<InBuffer*>& inputBuffers() const { return inputBuffers_; }
    const std::vector<OutBuffer*>& outputBuffers() const { return outputBuffers_; }
    int offsetOfInputBuffer(const NPortDevice* buffer) const;
    int offsetOfOutputBuffer(const NPortDevice* buffer) const;
    int numInputBuffers() const { return static_cast<int>(inputBuffers_.size()) - 1; }
    int numOutputBuffers() const { return static_cast<int>(outputBuffers_.size()) - 1; }
    OutputTerm* addExceptionHandler() override;
    StrArray* dataInputNames() const override;
    StrArray* dataOutputNames() const override;
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;

    // Sent on to every object (and, for some, done by the context itself).
    NPortDevice* clearBreakpoints() override;
    NPortDevice* clearCurrentHilight() override;
    NPortDevice* clearHilight() override;
    void goodBye() override;
    NPortDevice* updateAllExecutedHighlight() override;
    Context* clearAllExecutedHighlight();
    Object* declareVar() override;
    Object* undeclareVar() override;
    void suspendInitiators() override;
    void findAndBindToSymFunc() override;
    bool isImported() const override { return isImported_; }
    void isImported(bool flag) override;

    // Settings.
    std::int16_t trigMode() const override { return trigMode_; }
    virtual Context* trigMode(std::int16_t mode);
    bool locked() const { return locked_; }
    // Also while a secured copy is written.
    bool isSecured() const;
    Context* isSecured(bool flag);
    // A secured context keeps the pins it was secured with.
    bool wantAddTerminalMenuSelection() const override { return !isSecured(); }
    bool wantDeleteTerminalMenuSelection() const override { return !isSecured(); }
    bool isExecuting() const { return isExecuting_; }
    Context* isExecuting(bool flag);
    bool compiled() const { return compiled_; }
    Context* compiled(bool flag);
    std::int32_t inferredState() const { return inferredState_ & 0xFFFF; }
    Context* inferredState(std::int32_t state);
    bool canTimeSlice() const { return canTimeSlice_; }
    Context* canTimeSlice(bool flag);

    // Type inference. inferredState: 0 never inferred, 1 to be inferred again, 2
    // running, 3 inferred, 4 suspended (the context is cleared or freed).
    // The context as one object of its parent; nil while its own inference runs (a
    // loop through the context) or is suspended.
    NPortDevice* inferTypes() override;
    // Infers the objects inside, loops through junctions to a fixed point; true when
    // a context output's type changed. Past maxInferenceVisits visits per object (a
    // loop whose types keep changing) it raises 999.
    bool inferContext();
    static constexpr int maxInferenceVisits = 64;
    // Given a work list, the same walk lists the input buffers and the objects the first
    // pass starts from, and the junctions it may take up, so each object is read once.
    Context* clearInferredTypes(IdQueue* starts = nullptr, std::vector<NPortDevice*>* junctions = nullptr);
    // Depth first: a user object inside that needs inferring, else this context when
    // it does, else nil.
    Context* findAContextNeedingInferring();
    // Visits the user objects inside, each after those inside it, and this context last,
    // until visit answers true; true when it did. The walk keeps its own stack, so any
    // depth of nesting is walked.
    bool anyContextInsideFirst(const std::function<bool(Context*)>& visit);
    using NPortDevice::isTypeInferred;
    bool isTypeInferred() const override;

    // Compiling: in the compiled modes the code comes from the session's compiler and
    // is kept in pCode; in the 3.x mode the objects are split into threads and tasks.
    void compile() override;
    // Compiles only the given objects, for a run of one object.
    void compile(Collection* devices);
    bool isCompiled() const override;
    // Infers again at once (not while a program is read); the callers are uncompiled
    // only when an output type changed. 999 while the compiled program runs.
    void uncompile() override;
    // The parent infers again; a user function has its callers do so.
    virtual void uncompileCallers();
    void uncompileAll() override;
    NPortDevice* switchExecuteEngine() override;
    // Objects not in the list lose the registers of their pins.
    Context* zeroTerminalsNotIn(Collection* devices);
    // The 3.x partition into threads from the roots (data inputs, unconstrained
    // objects); threads that meet are merged. 906 when a loop is left that no root
    // reaches.
    Context* resolveThreads();
    // The heading of a compile in the compiler's trace files (only with debugLevel
    // above 0); a new run numbers itself.
    Context* initDebugFilesForContext(bool newRun);
    Object* pCode() const { return pCode_; }
    bool soloRun() const { return soloRun_; }
    Context* soloRun(bool flag);

    // The pop-up panel's title colours and font, taken from the drawing driver's
    // tables when the first context is made while one is set.
    std::int32_t popupTitleBG() const { return popupTitleBG_; }
    Context* popupTitleBG(std::int32_t color);
    std::int32_t popupTitleFG() const { return popupTitleFG_; }
    Context* popupTitleFG(std::int32_t color);
    std::int32_t popupTitleFont() const { return popupTitleFont_; }
    Context* popupTitleFont(std::int32_t font);
    static std::int32_t defPopupTitleBG();
    static std::int32_t defPopupTitleFG();
    static std::int32_t defPopupTitleFont();

    // The partition of the 3.x mode: a list of Lists, each holding the objects of one
    // thread in thread order; for each thread its start objects, then its unconstrained
    // ones; one InterpTask per thread. The context owns the lists, not the objects.
    Collection* threads() const { return threads_; }
    Context* threads(Collection* list);
    Collection* threadStarts() const { return threadStarts_; }
    Collection* tasks() const { return tasks_; }

    // Running in the 3.x mode. Entry: every object inside is entered afresh and the
    // context executes. A first run hands the inside to the engine as one task per
    // thread at the calling thread's priority and blocks the caller (inside a step over
    // it runs them at once); the run after they are done hands on the outputs whose
    // buffers were pinged.
    NPortDevice* activate() override;
    // The entry of a compiled call. Code that runs no object inside leaves the inside
    // as its entry left it, so the next such entry under the same code sets only the
    // context's own state; anything else that may touch the inside (pre-run, post-run,
    // abort, a new compile, an entry of any other kind) makes the next one full.
    NPortDevice* activateForCode(bool codeRunsObjects);
    // The code was left part-way or held where the user can reach the inside: the next
    // entry is full.
    void insideTouched() { insideAtEntry_ = false; }
    // A compiled call left without its return (an error bound for the error pin, a
    // stop): a panel shown because the context ran goes, as at a return.
    void executeAsyncStop() override;
    NPortDevice* terminate() override;
    bool isReady() override;
    void unblock() override;
    ControlCode executeWith(InterpThread* thread) override;
    ControlCode executeWithProcessDeep(InterpThread* thread, InterpProcess* process, bool deep) override;
    // Each task takes its thread's start objects afresh, for the host at the priority,
    // and is served by the engine from now on.
    void handTasksTo(InterpProcess* process, std::int32_t priority, NPortDevice* host);
    NPortDevice* propagate(InterpThread* thread) override;
    // The value inside goes with the pin's (301 outside 0..numInputs).
    NPortDevice* unping(std::int16_t n) override;
    // A compiled call fires only the outputs its code gave a value.
    bool hasConditionalOutputs() const override { return true; }
    void queryOutputPinsState(std::uint8_t* fired) const override;
    NPortDevice* abort() override;
    NPortDevice* nrAbort() override;
    bool anyTaskActive() const;

    // Graph checks of the compile step.
    // 3.x mode: marks the inputs that close loops; 906 for a loop in a thread with no
    // start object.
    Context* resolveFeedback();
    // 300 for an unconnected required input; 935 for a loop that no value enters.
    Context* checkForUninitializedFeedback(Collection* list);
    // 939 when one object would run alone while fed from a context input.
    Context* checkForConnectedInputBuffers(Collection* list);
    std::int16_t numUnboundOutputs() const;

    // The implementation block of a program file: the objects in list order, then one
    // connect line per fed input, written from the destination's side.
    void saveImplementationToLevel(Stream* writer, int level) override;
    // The same for the objects given, in their order: as a selection, each is a
    // "component" numbered by its position and only the lines among them are written.
    void saveObjectsToLevel(const std::vector<NPortDevice*>& objects, Stream* writer, int level,
                            bool selection) const;
    void getImplementationFrom(Stream* reader) override;
    // A context output's block holds what its OutBuffer writes and reads.
    void saveOutputToLevel(std::int16_t n, Stream* writer, int level) override;
    OutputTerm* getOutputFrom(Stream* reader) override;
    // One end of a connect line, "D12:3" or "I 1 : 1": the letter (D an object's
    // position, I a context input, O a context output), the position and the pin.
    // Numbers too large for their width saturate, so they fail the bounds checks.
    struct ConnectEnd {
        char letter = 0;
        std::int32_t number = 0;
        std::int16_t pin = 0;
    };
    static ConnectEnd parseConnectEnd(const char* text);

    // Local user functions go up to the main program, which owns them; one read
    // outside any main program is freed with a caution.
    virtual void addLocalUF(NPortDevice* function);
    // Asked of the main program (rootcontextufs.cpp): whether it has local user
    // functions, their names sorted (the caller frees the list), and taking one off its
    // list (removeUF, the function stays) or off the list and freed (deleteLocalUF).
    virtual bool hasLocalUF() const;
    // Whether the program has local or imported user functions; NO when secured.
    virtual bool hasLocalOrExtUF() const;
    virtual void removeUF(NPortDevice* function);
    virtual void deleteLocalUF(NPortDevice* function);
    StrArray* localUFNames();
    // The pop-up panel's title: the one set, else the context's name.
    const char* popupTitle() const;
    // An owned copy; nil goes back to the name.
    Context* popupTitle(const char* text);
    // What a new context of the kind starts with, the defaults of the properties: a
    // setting equal to them is not written, so it must read back as they are.
    virtual const char* defPopupTitle() const { return name(); }
    virtual bool defPopupMoveable() const { return false; }
    bool showOnExec() const { return showOnExec_; }
    bool showPopupTitle() const { return showPopupTitle_; }
    Context* showPopupTitle(bool flag);
    bool showPopupBorder() const { return showPopupBorder_; }
    Context* showPopupBorder(bool flag);
    // Setting the panel moveable unlocks it, and the reverse.
    bool popupMoveable() const { return popupMoveable_; }
    Context* popupMoveable(bool flag);
    bool popupLocked() const { return popupLocked_; }
    Context* popupLocked(bool flag);
    // The edit window shows the pop-up panel; NO until the editor makes the window.
    bool hasPanelView() const;
    Context* showOnExec(bool flag);
    // The pop-up panel while a program runs, made on first need by the editor; without
    // an editor nothing shows. Shown on request (ShowPanel) at its own place or at the
    // given one, or because the context runs; hidden on request, when a context shown
    // because it ran is done, and at the end of the run.
    Context* showPopupPanel(Object* showingObject = nullptr);
    Context* showPopupPanelOriginExtent(std::int32_t origin, std::int32_t extent, Object* showingObject = nullptr);
    Context* hidePopupPanel();
    // The panel on screen prints itself; a secured context, or one whose panel is not
    // shown, prints through a panel made for the picture. Nothing without an editor.
    Context* printObject();
    Context* lockPopupPanel();
    Context* unlockPopupPanel();
    Context* showShowOnExecPanel();
    Context* hideShowOnExecPanel();

    // Properties: the object's, then the secured flag, the angular unit, the object
    // counter and the pop-up panel's settings.
    PropertyList* createPropertyList() override;

    // Declared variables, in the order declared; the table is made by the first
    // declaration and answered to "declaredVars" (nil before). Names ignore case.
    DeclSymTab* declaredVars() const { return declaredVars_; }
    // By value: the context owns the variable, which starts unset and may be reset.
    void declareVariableScope(Container* variable, std::int16_t scope);
    // By reference the variable stays its object's, set and never reset or assigned.
    // A scope but contextScope raises 999, a name declared here already 621; a
    // variable given by value is freed when the declaration fails.
    void declareVariableByRefScope(Container* variable, bool byRef, std::int16_t scope) override;
    void removeDeclaredVariableScope(const char* name, std::int16_t scope) override;
    // Takes the value: checked against the declaration (444, 999 when not declared
    // here), converted when the types differ, named after the variable and stored. A
    // variable declared by reference refuses it (444).
    void setDeclaredVariableValue(const char* name, Container* value);
    // The value when set (found); notSetYet when declared without value; nil otherwise.
    // The flags are only ever set.
    Container* declaredVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) const;
    // The declaration's place, set or not; -1 when not declared here.
    std::int32_t offsetOfNameEvenIfNotSet(const char* name) const;
    std::int32_t offsetOfVariableName(const char* name) const { return offsetOfNameEvenIfNotSet(name); }
    std::int32_t offsetOfGlobalName(const char* name) const { return offsetOfNameEvenIfNotSet(name); }
    bool declaredVarEvenNotSet(const char* name) const override { return offsetOfNameEvenIfNotSet(name) >= 0; }
    // By place: 401 outside the table; without a table "", nil and false.
    const char* declaredVariableSymbolNameAt(std::int32_t offset) const;
    Container* valueAtOffset(std::int32_t offset) const;
    bool isVariableSetAtOffset(std::int32_t offset) const;
    bool isOverWritableAtOffset(std::int32_t offset) const;
    Context* setSetYetAtOffset(std::int32_t offset);
    std::int32_t numDeclaredVars() const;
    // This context or a user object inside it, at any depth, declares a variable.
    bool hasDeclaredVars() const;
    // Every variable that may be reset loses its value, here and in the user objects
    // inside; answers 0.
    virtual std::int32_t unSetAllDeclaredVars();
    // 445 for a variable without value or declared by reference.
    Context* unSetOneDeclaredVar(const char* name);
    // prefix1, prefix2, ...: the first not declared here.
    std::string nextUndeclaredName(const char* prefix) const override;

    // The names visible here: "me" and the variables declared here; the main program's
    // also holds the program-wide names and the built-ins. Made on first need.
    NameSpace* nameSpace() const { return nameSpace_; }
    virtual NameSpace* createNameSpace();

    // Name lookup, outwards from this context: the name space of each enclosing
    // context (a user function's walk goes from it to its library's and ends there),
    // then the current program's, with its chained built-ins and libraries, then the
    // undeclared globals.
    bool findClosestItemNamedInto(const char* name, NsItem* item) override;
    // The same walk over the declared values, then the global declarations and the
    // undeclared globals. 999 in the standard mode.
    Container* findClosestVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) override;
    bool setClosestDeclaredVariable(const char* name, Container* value) override;
    // A local user function of the main program; nil for a library's ("lib.func").
    Object* symFuncNamed(const char* name) override;
    // The declared value of the nearest declaration, set or not: it fixes the type.
    Container* declaredValueOf(const char* name) override;
    // The nearest owner declaring the name: a context, a user function's library (the
    // walk then goes on outwards from the function) or the global declarations' class.
    Object* findClosestContextDeclaringVariable(const char* name) override;
    DeclSymTab* closestDeclaringTable(const char* name, bool forAssignment) override;
    // Standard mode only (999 otherwise); 603 when no enclosing context declares it.
    Object* findClosestContextWithLocConVar(const char* name) override;
    // Standard mode only (999 otherwise): the library of an enclosing user function
    // that declares the name; 603 when none does.
    Object* findClosestLibraryWithLocLibVar(const char* name) override;
    Object* globalDeclarations() override;

    // Before the standard mode is switched on: the names that stand for two things
    // here and in every object inside, at any depth, each as a line of error
    // information; answers how many.
    int addErrorInfoOnEnabling50Mode();
    using NPortDevice::addErrorInfoOnEnabling50Mode;
    // Every object parses its expressions again; true when any of them had something
    // to say.
    bool reparseAllExpressionsIntoCautionInfo() override;

    // Running on the installed engine. executeMode: 0 run (after the start-of-run
    // resets), 1 continue, 2 step, 3 step out, 4 step over; the engine's answer becomes
    // the state shown. An error leaves the error state and is raised again; a pause
    // (950) ends paused. Answers 0, or the control code the run ended with (951
    // aborted, 952 exit), which the caller handles as it would the escape. The run goes
    // through the session given, in force for its length (its program's globals go at
    // the start of a run, its angle unit follows the contexts that run); without one,
    // through the process's own, the main window's.
    [[nodiscard]] int executeMode(std::int16_t mode, RunSession& session);
    [[nodiscard]] int executeMode(std::int16_t mode) { return executeMode(mode, processSession()); }
    // Compiled modes: compiles what the object needs and runs it alone, ending quietly
    // when stopped.
    void run(NPortDevice* device) override;
    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;

    // Profiling: how often the context was called and how long it ran (microseconds),
    // its own and that of the user objects inside.
    void clearProfilerStats() override;
    void addTimeToTotal(double microseconds) { execTime_ += microseconds; }
    void incrementExecutionCounter() { ++execCount_; }
    std::int32_t execCount() const { return execCount_; }
    double execTime() const { return execTime_; }
    // Its own time and, kept in childExecTime, that of the user objects inside.
    double getTotalExecTime();
    double childExecTime() const { return childExecTime_; }
    // Its row, when it ran or when asked for all, then those of the user objects
    // inside; total in seconds.
    void addProfileDataTo(std::vector<ProfileRow>& rows, double total, bool addZeroExecs);
    // The "id" of the context's profile row.
    std::int32_t profileId() const;
    // The context's fingerprint folded with each object's, in list order.
    std::uint32_t checksumWithObjects();
    // The call graph's line: compiled or not, its object counts and, for a user
    // function, its callers.
    std::string callGraphInfo() const override;
    // The call signature the function browser shows: "f(a, b)", "f( )", "lib.g( )".
    std::string decoratedStringForFunc() const;
    // A line of dashes, then the context's own entry and every object's; a secured
    // context writes its heading and a notice only.
    void documentTo(Stream* stream) override;
    // The context, then its objects, then (when the finder asks for them) the user
    // objects inside; a secured context is searched only as an object.
    using NPortDevice::findUsing;
    void findUsing(FindEngine* finder, const FindCondition* c1, const FindCondition* c2,
                   const FindCondition* c3) override;

    // True when the object is inside the context, at any depth, pin objects included;
    // found by address alone, so any address may be asked.
    bool holds(const Object* obj) const;

private:
    void freeThreadState();
    void freeThreadStarts();
    void freePCode();
    Collection* compileList() const;
    void compileThreads();
    void getConfigurationFrom(Stream* reader);
    void getUserFunctionsFrom(Stream* reader);
    void freeObjects();
    void noteIfContext(const NPortDevice* device);
    void freeBuffers();
    void cutBufferLines();
    void notifyExplorer(const char* selector, Object* a1, Object* a2 = nullptr) const;
    // The current program's names and the undeclared globals; asked already tells
    // whether the walk passed the program's name space.
    bool programItemInto(const char* name, NsItem* item, const NameSpace* asked) const;

    Collection* deviceList_ = nullptr;
    std::int32_t nextIDNumber_ = 0;
    std::vector<InBuffer*> inputBuffers_;
    std::vector<OutBuffer*> outputBuffers_;
    Collection* threads_ = nullptr;
    Collection* threadStarts_ = nullptr;
    Collection* tasks_ = nullptr;
    Object* soloTask_ = nullptr;
    Object* popupPanel_ = nullptr;
    std::int16_t trigMode_ = defaultAngleUnit;
    bool locked_ = false;
    bool isExecuting_ = false;
    bool compiled_ = false;
    bool soloRun_ = false;
    // Set once a context is put among the objects: the walks that look for contexts
    // inside pass over one that never held any without reading its objects.
    bool holdsContexts_ = false;
    // Every object and pin buffer inside is as the last compiled entry left it.
    bool insideAtEntry_ = false;
    std::int32_t popupTitleBG_ = 0;
    std::int32_t popupTitleFG_ = 0;
    std::int32_t popupTitleFont_ = 0;
    char* popupTitle_ = nullptr;
    bool isImported_ = false;
    Object* pCode_ = nullptr;
    bool canTimeSlice_ = false;
    std::int32_t inferredState_ = 0;
    std::int32_t hTreeItem_ = 0;
    Object* contextCarrier_ = nullptr;
    DeclSymTab* declaredVars_ = nullptr;
    NameSpace* nameSpace_ = nullptr;
    bool showOnExec_ = false;
    bool showPopupTitle_ = true;
    bool showPopupBorder_ = true;
    bool popupMoveable_ = false;
    bool popupLocked_ = false;
    std::int32_t execCount_ = 0;
    double execTime_ = 0;
    double childExecTime_ = 0;
};

// The object as a context; nil for nil and for any other object.
Context* asContext(Object* obj);
inline const Context* asContext(const Object* obj) { return asContext(const_cast<Object*>(obj)); }

}  // namespace qel
