#pragma once

// Base of every object that stands on a work area: the object kinds, the contexts and
// the objects for a context's own pins. It holds the object's identity, its numbered
// input and output pins (0 on each side is the sequence pin), the flags and highlights
// that the editor and the engines read, and the operations kinds override, with what
// an object does when its kind does not.
//
// What kinds override is grouped in narrow interfaces, one header each, which the base
// implements: what the kind is (KindTraits), what it sends its context
// (ContextMessages), its pins (DevicePins), its part of the saved block (DeviceFiling),
// its properties (DeviceProperties), the run and compile both engines drive
// (DeviceRun), each engine's protocol (CompiledExecution, InterpExecution) and what the
// editor shows of it (DeviceAppearance). A caller that needs only one of them can take
// that interface. A context is an NPortDevice too, and overrides ContextMessages.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/compiledexecution.h"
#include "model/contextmessages.h"
#include "model/deviceappearance.h"
#include "model/devicefiling.h"
#include "model/devicepins.h"
#include "model/deviceproperties.h"
#include "model/devicerun.h"
#include "model/interpexecution.h"
#include "model/kindtraits.h"
#include "model/modelsession.h"
#include "model/onfreelist.h"
#include "runtime/depobject.h"
#include "runtime/selector.h"

namespace qel {

class Collection;
class Container;
class FindEngine;
struct FindCondition;
class InferredType;
class InputTerm;
class InterpThread;
class OutputTerm;
class PropertyList;
struct PropDesc;
struct RunSession;
class Stream;
class StrArray;
class Terminal;

class NPortDevice : public DepObject,
                    public KindTraits,
                    public ContextMessages,
                    public DevicePins,
                    public DeviceFiling,
                    public DeviceProperties,
                    public DeviceRun,
                    public CompiledExecution,
                    public InterpExecution,
                    public DeviceAppearance {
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
    NPortDevice* rootContext() const override;
    // -1 when the receiver comes first in the renumbering order, 1 when second.
    int xyPosn(const NPortDevice* other) const;
    virtual NPortDevice* callingDevice() const;
    bool isOnCallStackOf(const NPortDevice* other) const;

    // The object's frame (its views); the editor makes it.
    Object* viewIfExists() const { return carrier_; }
    Object* view(Object* frame);

    // What a context answers (ContextMessages): an object forwards outward.
    bool isImported() const override;
    using ContextMessages::isImported;
    std::int16_t trigMode() const override;
    void unblockDevice(NPortDevice* device) override;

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
    // 301 outside 0..numInputs. Inline, as outputAt: the 3.x engine reads pins at
    // every object it runs.
    InputTerm* inputAt(std::int16_t n) const {
        checkInput(n);
        return inputs_[n];
    }
    // Nil at or beyond the last output.
    OutputTerm* outputAt(std::int16_t n) const { return n >= 0 && n < outputCount_ ? outputs_[n] : nullptr; }
    InputTerm* inputBufferAt(std::int16_t n) const;
    OutputTerm* outputBufferAt(std::int16_t n) const { return outputAt(n); }
    Container* inputSignalAt(std::int16_t n) const;
    Container* outputSignalAt(std::int16_t n) const;
    bool outputValidAt(std::int16_t n) const;
    // What an input at the far end of output n's line asks of it; none of the two
    // acts on an output that is not there. The type stays the output's.
    InferredType* lineSourceTypeAt(std::int16_t n) const;
    void lineSourceRenumberedAt(std::int16_t n, NPortDevice* destination, std::int16_t oldNumber,
                                std::int16_t newNumber);
    InputTerm* inputNamed(const char* text) const;
    OutputTerm* outputNamed(const char* text) const;
    std::int16_t offsetOfInputNamed(const char* text) const;
    std::int16_t offsetOfOutputNamed(const char* text) const;
    InputTerm* inputTagged(const char* text) const;
    OutputTerm* outputTagged(const char* text) const;
    InputTerm* controlInputNamed(const char* text) const;
    InputTerm* externalTrigger() const;
    OutputTerm* exceptionHandler() const;
    bool exceptionHandlerAllowed() const override;
    bool moreDataInputsAllowed() const { return numDataInputs() < maxInputs_; }
    bool moreDataOutputsAllowed() const { return numDataOutputs() < maxOutputs_; }
    bool moreControlInputsAllowed() const;
    // The next free default name; valid until the next call of either.
    virtual const char* nextInputName() const;
    const char* nextOutputName() const;

    // Pin creation and removal (the kind's part: DevicePins).
    NPortDevice* addSequencePins() override;
    InputTerm* addSequenceInput();
    OutputTerm* addSequenceOutput();
    InputTerm* addInputAt(std::int16_t n) override;
    InputTerm* addInput();
    OutputTerm* addOutputAt(std::int16_t n) override;
    OutputTerm* addOutput();
    virtual InputTerm* addDataInputAt(const char* name, std::int16_t n);
    virtual OutputTerm* addDataOutputAt(const char* name, std::int16_t n);
    InputTerm* addControlInputNamedAt(const char* name, std::int16_t n);
    InputTerm* addExternalTrigger();
    OutputTerm* addExceptionHandler() override;
    NPortDevice* deleteInput(std::int16_t n) override;
    NPortDevice* deleteOutput(std::int16_t n) override;
    NPortDevice* deleteControlInputs();
    NPortDevice* deleteTriggerInputs();
    NPortDevice* deleteExceptionOutputs();
    NPortDevice* disconnectAndDeleteInputTagged(const char* tag);
    NPortDevice* disconnectAndDeleteOutputTagged(const char* tag);
    // Joins input n to output `pin` of source; an input has one source (304).
    NPortDevice* connectInputTo(std::int16_t n, NPortDevice* source, std::int16_t pin);
    NPortDevice* disconnectInput(std::int16_t n) override;
    // Every line from output n goes; the pin stays.
    NPortDevice* disconnectOutput(std::int16_t n);
    NPortDevice* disconnectInputFrom(std::int16_t n, NPortDevice*, std::int16_t) { return disconnectInput(n); }

    // Pins offered to the editor.
    StrArray* dataInputNames() const override;
    StrArray* controlInputNames() const override;
    StrArray* dataOutputNames() const override;
    StrArray* outputsToAddForName(const char* text) const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    Container* componentNamed(const char* name) override;
    const char* accessSelectorFor(const char* name) const override;

    // Graph walks of contexts and the compiler.
    NPortDevice* initTraverse();
    NPortDevice* initCycleCheck();
    bool chaseFeedback(NPortDevice* target);
    bool chaseFeedbackPin(NPortDevice* target, std::int16_t input);
    bool isConnectedToVia(NPortDevice* target, NPortDevice* const* list, int depth);
    NPortDevice* atInputIsCyclic(std::int16_t n, bool flag);
    void addConnectedDevicesTo(Collection* list);
    void addSuccessorsTo(Collection* list) const;
    void addFeedbackSuccessorsTo(Collection* list) const;
    virtual bool isConstrained() const;
    bool isUnconstrained() const;
    bool inputsSatisfied() const;
    bool visited() const { return visited_; }
    bool inFeedback() const { return inFeedback_; }

    // Flags, breakpoints and highlights (DeviceAppearance).
    bool breakpoint() const { return breakpoint_; }
    NPortDevice* breakpoint(bool flag);
    NPortDevice* clearBreakpoints() override;
    bool specialBreakpoint() const { return specialBreakpoint_; }
    NPortDevice* specialBreakpoint(bool flag);
    bool haveErrorHighlight() const { return errorHighlight_; }
    NPortDevice* setErrorHighlight(bool flag);
    // Clears the error highlight of the error source and of the objects that called
    // it, and forgets the source.
    static void clearErrorSource();
    bool hasExecutedFlag() const { return hasExecuted_; }
    // Inline: the 3.x engine clears and sets it on every turn of a loop.
    NPortDevice* setHasExecutedFlag(bool flag) {
        if (hasExecuted_ == flag) return this;
        hasExecuted_ = flag;
        if (modelSession().execFlowEnabled) changed(Change::highlight);
        return this;
    }
    std::uint8_t execHighlight() const { return execHighlight_; }
    NPortDevice* setExecHighlight(std::uint8_t value);
    NPortDevice* setExecHighlightNoRepaint(std::uint8_t value);
    NPortDevice* setExecutionHighlight(bool flag);
    NPortDevice* setNextToExecuteHighlight(bool flag);
    NPortDevice* haveExecutionHighlight(bool flag);
    bool haveExecutionHighlight() const { return execHighlight_ == 3; }
    bool haveNextToExecuteHighlight() const { return execHighlight_ == 2; }
    NPortDevice* updateExecutedHighlight();
    NPortDevice* updateAllExecutedHighlight() override;
    NPortDevice* clearExecutedHighlight() { return setHasExecutedFlag(false); }
    NPortDevice* clearCurrentHilight() override;
    NPortDevice* clearHilight() override;
    // One flag for all objects: anything changed since it was last cleared.
    bool isModified() const;
    NPortDevice* setModified();
    NPortDevice* clearModified();

    // What a kind does when run; both engines send it.
    virtual void execute() {}

    // Execution: the compiled engine (CompiledExecution).
    NPortDevice* executeFromPCode() override;
    int executeAsyncStartRegisters(void* registers) override;
    NPortDevice* unblockAsync();
    NPortDevice* propagateErrorPin();
    NPortDevice* propagateSeqOutPin();
    double startValue() override;
    double stepValue() override;
    double thruValue() override;
    void execIteratorInit() override;
    void executeXeqPin() override;
    void executeDataPins() override;
    void outputValue(std::int16_t n) override;
    void xferValueAt(std::int16_t n) override;
    void queryOutputPinsState(std::uint8_t* fired) const override;

    // Execution: both engines (DeviceRun).
    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;
    bool contextEntry() override;
    // Defined in model/deviceenvironment.h.
    inline NPortDevice* setEnvironment(RunSession& session);
    bool isRunning() const;
    bool isPaused() const;
    bool errorOccurred() const;
    void stopProgram();
    void pauseProgram();
    NPortDevice* manualTrigger();

    // Execution: the interpretive engine of the 3.x mode (InterpExecution).
    bool pingWithMode(std::int16_t n, Container* value, int mode) override;
    void pingWith(std::int16_t n, Container* value) override;
    virtual NPortDevice* unping(std::int16_t n);
    NPortDevice* unpingInputs();
    bool isReady() override;
    ControlCode executeWith(InterpThread* thread) override;
    NPortDevice* activate() override;
    NPortDevice* deactivate() override;
    bool isActive() const { return active_; }
    NPortDevice* trigger();
    // The object finished its work for this activation.
    virtual NPortDevice* terminate();
    bool triggered() const { return triggered_; }
    int propMode() const { return propMode_; }
    NPortDevice* propMode(int mode);
    InterpThread* thread() const { return thread_; }
    NPortDevice* propagate(InterpThread* thread) override;
    NPortDevice* propagateOutputThread(OutputTerm* pin, InterpThread* thread);
    NPortDevice* propagateOutputAtThread(std::int16_t n, InterpThread* thread);
    // What a kind that runs its own way records before it runs on the thread.
    NPortDevice* thread(InterpThread* t) {
        thread_ = t;
        return this;
    }
    NPortDevice* invalidateInputs();
    NPortDevice* invalidateOutputs();
    NPortDevice* invalidateOutputAt(std::int16_t n);
    NPortDevice* verifyInputConnections() override;
    NPortDevice* abort() override;
    NPortDevice* nrAbort() override;
    // The object's place in the execution order of the 3.x thread that ran it last; only
    // that thread writes it.
    struct OrderLink {
        NPortDevice* prev = nullptr;
        NPortDevice* next = nullptr;
        InterpThread* owner = nullptr;
    };
    OrderLink& orderLink() { return orderLink_; }

    // Type inference and compile (DeviceRun).
    NPortDevice* initInference() override;
    NPortDevice* inferTypes() override;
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
    NPortDevice* switchExecuteEngine() override;
    void uncompile() override;

    // Properties (DeviceProperties): the kind's descriptions, and reading and writing
    // them.
    PropertyList* createPropertyList() override;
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
    void saveOutputToLevel(std::int16_t n, Stream* writer, int level) override;
    // One key of the object's block; kinds read their own keys and send the rest here
    // (the kind's part: DeviceFiling).
    using DepObject::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;
    void getInterfaceFrom(Stream* reader);
    InputTerm* getInputFrom(Stream* reader);
    OutputTerm* getOutputFrom(Stream* reader) override;
    void getInterfaceComponentFrom(const char* key, Stream* reader) override;
    void getImplementationFrom(Stream* reader) override;
    void getComponentFrom(const char* name, Stream* reader) override;
    void getAttributeFrom(const char* word, Stream* reader) override;
    void getProcedureFrom(const char* key, Stream* reader) override;
    void getTypeLibInfoFromName(Stream* reader, const char* name) override;
    // Buffered inputs bind their access selectors, which files do not keep.
    Object* awake() override;
    bool boolNO() const { return false; }
    bool boolYES() const { return true; }

    // The fingerprint of the object's settings, pins and lines (CRC-32, started with
    // all bits set, not inverted): equal for two objects of a kind set up and wired
    // alike; moving the object or renaming it leaves it.
    virtual std::uint32_t computeCRC();
    // The properties' share: those without flags, enabled, by internal name and value.
    std::uint32_t propertiesCRC(std::uint32_t crc);
    // The call graph's line: the name and whether its types are inferred.
    virtual std::string callGraphInfo() const;

    // The object's entry in the program's documentation: its heading, kind, pins and
    // the documented properties with their values.
    virtual void documentTo(Stream* stream);
    // The heading: "ID: location".
    void documentNameTo(Stream* stream);
    // Find: when the object meets every condition given, its properties and pin names
    // are offered to the finder, which keeps the matches.
    virtual void findUsing(FindEngine* finder, const FindCondition* c1, const FindCondition* c2,
                           const FindCondition* c3);
    // What a kind offers Find beyond its properties and pins (values, file names,
    // settings); nothing here.
    virtual void findUsing(FindEngine*) {}
    // Whether the property's value matches the finder's text; with post, a match
    // becomes a result. 999 for a property of no known type.
    bool searchPropUsingPostResults(const PropDesc* d, FindEngine* finder, bool post);

private:
    [[noreturn]] void badInput(std::int16_t n) const;
    [[noreturn]] void badOutput(std::int16_t n) const;
    void checkInput(std::int16_t n) const {
        if (n < 0 || n >= inputCount_) badInput(n);
    }
    void checkOutput(std::int16_t n) const;
    bool hasPinNamed(const char* name) const;
    template <class Pin>
    void insertPin(std::vector<Pin*>& pins, std::int16_t& count, std::int16_t n, Pin* pin);
    template <class Pin>
    void removePin(std::vector<Pin*>& pins, std::int16_t& count, std::int16_t n);
    void sendOnFreeNotifications();
    void freePins();
    // After transformInto: the pins' host, then the lines' far ends, leave the former address.
    void hostPinsMovedFrom(const NPortDevice* former);
    void linesMovedFrom(const NPortDevice* former);

    // What every compile pass reads of each object (its kind, pins and watchers) comes
    // first, nearer the interfaces' pointers.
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
    OnFreeList onFree_;
    std::optional<std::string> name_;
    std::optional<std::string> helpLink_;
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
    OrderLink orderLink_;
};

}  // namespace qel
