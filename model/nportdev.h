#pragma once

// Base of every object that stands on a work area: the object kinds, the contexts and
// the objects for a context's own pins. It holds the object's identity, its numbered
// input and output pins (0 on each side is the sequence pin), the flags and highlights
// that the editor and the engines read, and the operations kinds override, with what
// an object does when its kind does not.
//
// A context is an NPortDevice too: the messages an object sends its context
// (uncompile, removeDevice:, unblockDevice:, run:, ...) are virtual here, do nothing
// or forward outward, and contexts override them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/depobject.h"
#include "runtime/selector.h"

namespace qel {

class Collection;
class Container;
class InferredType;
class InputTerm;
class InterpThread;
class OutputTerm;
class PropertyList;
class Stream;
class StrArray;
class Terminal;

class NPortDevice : public DepObject {
    QEL_CLASS(NPortDevice, DepObject)
public:
    static constexpr std::int16_t unlimitedPins = 32767;

    Object* initialize() override;
    virtual NPortDevice* initializeWithoutViews() { return this; }
    // Refused while the object is the error source being reported (999).
    Object* free() override;
    // Objects own their pins: they are cloned through their saved block, never copied.
    Object* copy() const override;
    Object* transformInto(ClassRecord* target);
    std::size_t allocatedSize() const override;
    NPortDevice* notifyOnFree(Object* receiver, Selector sel);
    NPortDevice* cancelNotifyOnFree(Object* receiver);

    // Identity.
    const char* name() const override;
    virtual NPortDevice* name(const char* text);
    virtual const char* defaultName() const;
    virtual NPortDevice* setTitle(const char* text);
    StrArray* description() const { return description_; }
    NPortDevice* description(StrArray* lines);
    const char* helpLink() const { return helpLink_ ? helpLink_->c_str() : nullptr; }
    NPortDevice* helpLink(const char* text);
    virtual const char* helpLinkName() const;
    std::int32_t IDNumber() const { return idNumber_; }
    NPortDevice* IDNumber(std::int32_t id);
    // "M", "M.3", "F2", "M.3.7": the object's path of identifiers. The caller frees it.
    virtual char* IDNumberStr() const;
    const char* indexNumber() const;
    std::int32_t devTypeIndex();
    NPortDevice* devTypeIndex(std::int32_t index);
    std::uint32_t optMask() const { return optMask_; }
    NPortDevice* optMask(std::uint32_t mask);
    std::int32_t deviceNo() const { return deviceNo_; }
    NPortDevice* deviceNo(std::int32_t n);
    int nameIMatch(const NPortDevice* other) const;
    // "Main", "UO/Inner": the enclosing user objects and functions. The caller frees it.
    char* contextPath() const;
    char* objectLocation() const;

    NPortDevice* context() const { return context_; }
    // Moves the object; the variable it declares moves with it.
    virtual NPortDevice* context(NPortDevice* newContext);
    // Its context changed kind and lives at another address, declarations and all:
    // only the link follows (the old address is freed, nothing may be asked of it).
    void contextMovedTo(NPortDevice* moved) { context_ = moved; }

    // The variable an object declares in its context (variable kinds override these;
    // the base declares none).
    virtual Container* variableContainer() const { return nullptr; }
    virtual Container* defaultVariableContainer() const { return nullptr; }
    virtual const char* defaultVariableName() const { return defaultName(); }
    const char* variableName() const;
    bool isInNamespace() const { return canBeInNamespace() && variableName(); }
    bool varDeclared() const { return varDeclared_; }
    NPortDevice* variableName(const char* text);
    NPortDevice* undeclareVariableContainer();
    virtual Object* declareVar() { return nullptr; }
    virtual Object* undeclareVar() { return nullptr; }
    virtual NPortDevice* rootContext() const;
    // -1 when the receiver comes first in the renumbering order, 1 when second.
    int xyPosn(const NPortDevice* other) const;
    virtual void renumberContext() {}
    NPortDevice* callingDevice() const;
    bool isOnCallStackOf(const NPortDevice* other) const;

    // The object's frame (its views); the editor makes it.
    Object* viewIfExists() const { return carrier_; }
    Object* view(Object* frame);

    // The object menu's choices.
    virtual bool wantCloneMenuSelection() const { return true; }
    virtual bool wantReplaceMenuSelection() const { return true; }
    virtual bool wantAddTerminalMenuSelection() const { return true; }
    virtual bool wantDeleteTerminalMenuSelection() const { return true; }
    virtual bool wantCutMenuSelection() const { return true; }
    virtual bool wantCloseMenuSelection() const { return false; }

    // What a context answers; an object forwards outward or does nothing.
    virtual bool isRootContext() const { return false; }
    virtual bool isImported() const;
    virtual void isImported(bool) {}
    virtual std::int16_t trigMode() const;
    virtual void removeDevice(NPortDevice*) {}
    // One of its objects changed kind and now lives at another address.
    virtual void deviceMoved(const NPortDevice*, NPortDevice*) {}
    virtual void unblockDevice(NPortDevice* device);
    virtual void run(NPortDevice*) {}
    // Scopes of a declared variable; a context takes only its own.
    static constexpr std::int16_t contextScope = 1;
    static constexpr std::int16_t libraryScope = 2;
    static constexpr std::int16_t globalScope = 3;
    virtual void removeDeclaredVariableScope(const char*, std::int16_t) {}
    virtual void declareVariableByRefScope(Container*, bool, std::int16_t) {}
    virtual bool declaredVarEvenNotSet(const char*) const { return false; }
    virtual std::string nextUndeclaredName(const char* base) const { return base ? base : ""; }
    virtual void uncompileAll() {}

    // Kind characteristics.
    virtual bool isAtomic() const { return true; }
    virtual bool isJunction() const { return false; }
    virtual bool hostsSubthread() const { return false; }
    virtual bool isLocked() const { return false; }
    virtual bool isAutoTrigger() const { return false; }
    virtual bool isUserFunction() const { return false; }
    virtual bool isUserObject() const { return false; }
    virtual bool isStartDevice() const { return false; }
    virtual bool isAsync() const { return false; }
    virtual bool hasConditionalOutputs() const { return false; }
    virtual bool canWireSequenceOutToDataIn() const { return false; }
    virtual bool canGenOwnPCode() const { return false; }
    virtual bool callsFuncs() const { return false; }
    virtual bool canBeInNamespace() const { return false; }
    virtual bool wantContextEntryMessage() const { return false; }
    virtual bool delayGettingCarrier() const { return false; }
    virtual bool isTypeNotInferredAndIsJunction() const { return false; }
    virtual bool hasImplementation() const { return true; }
    virtual bool isCompiled() const { return true; }
    virtual bool breakpointAllowed() const { return true; }
    virtual bool terminalsEverAllowed() const { return true; }
    virtual void lock() {}
    virtual void unlock() {}
    virtual void secure() {}

    // Pin queries.
    std::int16_t numInputs() const { return static_cast<std::int16_t>(inputCount_ - 1); }
    std::int16_t numOutputs() const { return static_cast<std::int16_t>(outputCount_ - 1); }
    std::int16_t inputCapacity() const { return static_cast<std::int16_t>(inputs_.size()); }
    std::int16_t outputCapacity() const { return static_cast<std::int16_t>(outputs_.size()); }
    int numDataInputs() const;
    int numDataOutputs() const;
    bool hasOptionalInputs() const { return numOptionalInputs() > 0; }
    bool hasOptionalOutputs() const { return numOptionalOutputs() > 0; }
    int numOptionalInputs() const;
    int numOptionalOutputs() const;
    std::int16_t maxNumInputs() const { return maxInputs_; }
    std::int16_t maxNumOutputs() const { return maxOutputs_; }
    NPortDevice* maxNumInputs(std::int16_t n);
    NPortDevice* maxNumOutputs(std::int16_t n);
    InputTerm* sequenceInput() const { return inputs_.empty() ? nullptr : inputs_[0]; }
    OutputTerm* sequenceOutput() const { return outputs_.empty() ? nullptr : outputs_[0]; }
    // 301 outside 0..numInputs.
    InputTerm* inputAt(std::int16_t n) const;
    // Nil at or beyond the last output.
    OutputTerm* outputAt(std::int16_t n) const;
    InputTerm* inputBufferAt(std::int16_t n) const;
    OutputTerm* outputBufferAt(std::int16_t n) const { return outputAt(n); }
    Container* inputSignalAt(std::int16_t n) const;
    Container* outputSignalAt(std::int16_t n) const;
    bool outputValidAt(std::int16_t n) const;
    InputTerm* inputNamed(const char* text) const;
    OutputTerm* outputNamed(const char* text) const;
    std::int16_t offsetOfInputNamed(const char* text) const;
    std::int16_t offsetOfOutputNamed(const char* text) const;
    InputTerm* inputTagged(const char* text) const;
    OutputTerm* outputTagged(const char* text) const;
    InputTerm* controlInputNamed(const char* text) const;
    InputTerm* externalTrigger() const;
    OutputTerm* exceptionHandler() const;
    virtual bool exceptionHandlerAllowed() const;
    bool moreDataInputsAllowed() const { return numDataInputs() < maxInputs_; }
    bool moreDataOutputsAllowed() const { return numDataOutputs() < maxOutputs_; }
    bool moreControlInputsAllowed() const;
    // The next free default name; valid until the next call of either.
    const char* nextInputName() const;
    const char* nextOutputName() const;

    // Pin creation and removal.
    virtual NPortDevice* addSequencePins();
    InputTerm* addSequenceInput();
    OutputTerm* addSequenceOutput();
    virtual InputTerm* addInputAt(std::int16_t n);
    InputTerm* addInput();
    virtual OutputTerm* addOutputAt(std::int16_t n);
    OutputTerm* addOutput();
    InputTerm* addDataInputAt(const char* name, std::int16_t n);
    OutputTerm* addDataOutputAt(const char* name, std::int16_t n);
    InputTerm* addControlInputNamedAt(const char* name, std::int16_t n);
    InputTerm* addExternalTrigger();
    virtual OutputTerm* addExceptionHandler();
    virtual NPortDevice* deleteInput(std::int16_t n);
    virtual NPortDevice* deleteOutput(std::int16_t n);
    NPortDevice* deleteControlInputs();
    NPortDevice* deleteTriggerInputs();
    NPortDevice* deleteExceptionOutputs();
    NPortDevice* disconnectAndDeleteInputTagged(const char* tag);
    NPortDevice* disconnectAndDeleteOutputTagged(const char* tag);
    // Joins input n to output `pin` of source; an input has one source (304).
    NPortDevice* connectInputTo(std::int16_t n, NPortDevice* source, std::int16_t pin);
    virtual NPortDevice* disconnectInput(std::int16_t n);
    NPortDevice* disconnectInputFrom(std::int16_t n, NPortDevice*, std::int16_t) { return disconnectInput(n); }
    virtual void updateInputTerminal(InputTerm*) {}
    virtual void verifyInputTerminal(InputTerm*) {}

    // Pins offered to the editor.
    virtual StrArray* dataInputNames() const;
    virtual StrArray* controlInputNames() const;
    virtual StrArray* dataOutputNames() const;
    virtual StrArray* outputsToAddForName(const char* text) const;
    virtual bool allowsInputPinInsertion() const { return true; }
    virtual bool allowsOutputPinInsertion() const { return true; }
    virtual bool isValidName(const char*) const { return true; }
    virtual void configControlInputNamedAt(const char* name, std::int16_t n);
    virtual Container* componentNamed(const char* name);
    virtual const char* accessSelectorFor(const char* name) const;

    // Graph walks of contexts and the compiler.
    NPortDevice* initTraverse();
    NPortDevice* initCycleCheck();
    bool chaseFeedback(NPortDevice* target);
    bool chaseFeedbackPin(NPortDevice* target, std::int16_t input);
    bool isConnectedToVia(NPortDevice* target, NPortDevice* const* list, int depth);
    NPortDevice* atInputIsCyclic(std::int16_t n, bool flag);
    void addConnectedDevicesTo(Collection* list);
    void addSuccessorsTo(Collection* list) const;
    bool isConstrained() const;
    bool isUnconstrained() const;
    bool inputsSatisfied() const;
    bool visited() const { return visited_; }
    bool inFeedback() const { return inFeedback_; }

    // Flags, breakpoints and highlights.
    bool breakpoint() const { return breakpoint_; }
    NPortDevice* breakpoint(bool flag);
    virtual NPortDevice* clearBreakpoints();
    bool specialBreakpoint() const { return specialBreakpoint_; }
    NPortDevice* specialBreakpoint(bool flag);
    bool haveErrorHighlight() const { return errorHighlight_; }
    NPortDevice* setErrorHighlight(bool flag);
    bool hasExecutedFlag() const { return hasExecuted_; }
    NPortDevice* setHasExecutedFlag(bool flag);
    std::uint8_t execHighlight() const { return execHighlight_; }
    NPortDevice* setExecHighlight(std::uint8_t value);
    NPortDevice* setExecHighlightNoRepaint(std::uint8_t value);
    NPortDevice* setExecutionHighlight(bool flag);
    NPortDevice* setNextToExecuteHighlight(bool flag);
    NPortDevice* haveExecutionHighlight(bool flag);
    bool haveExecutionHighlight() const { return execHighlight_ == 3; }
    bool haveNextToExecuteHighlight() const { return execHighlight_ == 2; }
    NPortDevice* updateExecutedHighlight();
    virtual NPortDevice* updateAllExecutedHighlight();
    NPortDevice* clearExecutedHighlight();
    virtual NPortDevice* clearCurrentHilight();
    virtual NPortDevice* clearHilight();
    // One flag for all objects: anything changed since it was last cleared.
    bool isModified() const;
    NPortDevice* setModified();
    NPortDevice* clearModified();

    // Execution: the compiled engine.
    virtual void execute() {}
    virtual NPortDevice* executeFromPCode();
    virtual void xferSymbolsToOutputTerm() {}
    virtual int executeAsyncStartRegisters(void* registers);
    virtual int executeAsyncStart() { return 2; }
    virtual int executeAsyncPoll() { return 2; }
    virtual void executeAsyncStop() {}
    NPortDevice* unblockAsync();
    NPortDevice* propagateErrorPin();
    NPortDevice* propagateSeqOutPin();
    virtual double startValue();
    virtual double stepValue();
    virtual double thruValue();
    virtual void execIteratorInit();
    virtual void executeXeqPin();
    virtual void executeDataPins();
    virtual void outputValue(std::int16_t n);
    virtual void xferValueAt(std::int16_t n);

    // Execution: both engines.
    virtual NPortDevice* preRun();
    virtual NPortDevice* postRun(bool endedInError);
    virtual bool contextEntry();
    NPortDevice* setEnvironment();
    bool isRunning() const;
    bool isPaused() const;
    bool errorOccurred() const;
    void stopProgram();
    void pauseProgram();
    NPortDevice* manualTrigger();
    virtual void reset() {}
    virtual void goodBye() {}
    virtual void unblock() {}
    virtual void suspendInitiators() {}
    virtual void clearProfilerStats() {}

    // Execution: the interpretive engine of the 3.x mode.
    // Delivers a value to input n; true when the object may now be asked isReady.
    virtual bool pingWithMode(std::int16_t n, Container* value, int mode);
    virtual void pingWith(std::int16_t n, Container* value);
    NPortDevice* unping(std::int16_t n);
    NPortDevice* unpingInputs();
    virtual bool isReady();
    virtual NPortDevice* executeWith(InterpThread* thread);
    virtual NPortDevice* activate();
    virtual NPortDevice* deactivate();
    bool isActive() const { return active_; }
    NPortDevice* trigger();
    NPortDevice* terminate();
    bool triggered() const { return triggered_; }
    int propMode() const { return propMode_; }
    NPortDevice* propMode(int mode);
    InterpThread* thread() const { return thread_; }
    virtual NPortDevice* propagate(InterpThread* thread);
    NPortDevice* propagateOutputThread(OutputTerm* pin, InterpThread* thread);
    NPortDevice* propagateOutputAtThread(std::int16_t n, InterpThread* thread);
    NPortDevice* invalidateInputs();
    NPortDevice* invalidateOutputs();
    NPortDevice* invalidateOutputAt(std::int16_t n);
    virtual NPortDevice* verifyInputConnections();
    virtual NPortDevice* abort();
    virtual NPortDevice* nrAbort();

    // Type inference and compile hooks.
    virtual NPortDevice* initInference();
    virtual NPortDevice* inferTypes();
    virtual bool isTypeInferred() const { return typeInferred_; }
    bool gropeIsTypeInferred() const { return typeInferred_; }
    NPortDevice* isTypeInferred(bool flag);
    // The caller owns one reference of the input's answer; the output's stays the pin's.
    InferredType* inputInferredTypeAt(std::int16_t n) const;
    InferredType* outputInferredTypeAt(std::int16_t n) const;
    // Takes over the reference given.
    NPortDevice* setOutputInferredTypeAtTo(std::int16_t n, InferredType* type);
    NPortDevice* propagateTypesAndAddToList(Collection* list);
    NPortDevice* propagateTypesOnPinAndAddToList(std::int16_t n, Collection* list);
    virtual NPortDevice* switchExecuteEngine();
    // Marks the byte of every output from 1 up that fires after execute.
    virtual void queryOutputPinsState(std::uint8_t* fired) const;
    virtual void genPCodeInto(Object*) {}
    // One byte register per data output, 0 where the output has no guard.
    virtual void genPCodeIntoWithGuards(Object*, const std::vector<std::int32_t>&) {}
    virtual void compile() {}
    virtual void uncompile();
    virtual void findAndBindToSymFunc() {}
    virtual int numCallees() const { return 0; }
    virtual Collection* allCallees() const { return nullptr; }
    virtual bool reparseAllExpressionsIntoCautionInfo() { return false; }
    virtual void addErrorInfoOnEnabling50Mode(Object*) {}

    // Properties: the kind's descriptions (kinds extend the list the base builds), and
    // reading and writing them. A property's handlers are sent by selector: texts and
    // words by value; a real's getter fills a double* and its setter takes a const
    // double*, a pair's getter fills two out-pointers and its setter takes two values
    // (pointers for reals).
    virtual PropertyList* createPropertyList();
    // True when the key names a property of the kind, whose value was then read.
    bool getPropertyFrom(const char* key, Stream* reader);
    // A whole properties block; a key that is no property gives a caution.
    void getPropertiesFrom(Stream* reader);
    // The properties block, when any property differs from its default.
    void savePropertiesToLevel(Stream* writer, int level);
    // What the program explorer lists under the object: "External name: value" per
    // shown property not at its default; a text list of several lines is an item
    // "n lines." with one child per line. removeNames leaves out the name.
    struct PropertyItem {
        std::string text;
        std::vector<std::string> children;
    };
    std::vector<PropertyItem> propertyItems(bool removeNames);

    // The object's block in a program file: properties, interface (the pins from 1
    // up), implementation (the kind's part). The angular unit in force is kept.
    void saveToLevel(Stream* writer, int level) override;
    void saveInterfaceToLevel(Stream* writer, int level);
    void saveInputToLevel(std::int16_t n, Stream* writer, int level);
    virtual void saveOutputToLevel(std::int16_t n, Stream* writer, int level);
    virtual void saveImplementationToLevel(Stream*, int) {}
    // One key of the object's block; kinds read their own keys and send the rest here.
    using DepObject::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;
    void getInterfaceFrom(Stream* reader);
    InputTerm* getInputFrom(Stream* reader);
    virtual OutputTerm* getOutputFrom(Stream* reader);
    virtual void getInterfaceComponentFrom(const char* key, Stream* reader);
    virtual void getImplementationFrom(Stream* reader);
    virtual void getComponentFrom(const char* name, Stream* reader);
    virtual void getAttributeFrom(const char* word, Stream* reader);
    virtual void getProcedureFrom(const char* key, Stream* reader);
    // The main program's type-library blocks; other objects give a caution.
    virtual void getTypeLibInfoFromName(Stream* reader, const char* name);
    // Buffered inputs bind their access selectors, which files do not keep.
    Object* awake() override;
    bool boolNO() const { return false; }
    bool boolYES() const { return true; }

private:
    [[noreturn]] void badInput(std::int16_t n) const;
    [[noreturn]] void badOutput(std::int16_t n) const;
    void checkInput(std::int16_t n) const;
    void checkOutput(std::int16_t n) const;
    bool hasPinNamed(const char* name) const;
    template <class Pin>
    void insertPin(std::vector<Pin*>& pins, std::int16_t& count, std::int16_t n, Pin* pin);
    template <class Pin>
    void removePin(std::vector<Pin*>& pins, std::int16_t& count, std::int16_t n);
    void sendOnFreeNotifications();

    struct OnFree {
        Object* receiver;
        SelectorId selector;
    };

    std::optional<std::string> name_;
    std::optional<std::string> helpLink_;
    StrArray* description_ = nullptr;
    NPortDevice* context_ = nullptr;
    Object* carrier_ = nullptr;
    std::int32_t devTypeIndex_ = -1;
    std::int32_t idNumber_ = -1;
    std::uint32_t optMask_ = 0;
    std::int32_t deviceNo_ = 0;
    bool varDeclared_ = false;
    std::int16_t inputCount_ = 0;
    std::int16_t outputCount_ = 0;
    std::int16_t maxInputs_ = unlimitedPins;
    std::int16_t maxOutputs_ = unlimitedPins;
    std::vector<InputTerm*> inputs_;
    std::vector<OutputTerm*> outputs_;
    std::vector<OnFree> onFree_;
    bool visited_ = false;
    bool inFeedback_ = false;
    bool typeInferred_ = false;
    std::uint8_t propMode_ = 0;
    bool triggered_ = false;
    bool breakpoint_ = false;
    bool specialBreakpoint_ = false;
    bool hasExecuted_ = false;
    std::uint8_t execHighlight_ = 1;
    bool errorHighlight_ = false;
    bool active_ = false;
    InterpThread* thread_ = nullptr;
};

}  // namespace qel
