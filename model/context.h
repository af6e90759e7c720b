#pragma once

// A context: an object that holds other objects, the user object. The main program and
// every user function are contexts too. It owns its objects and, for each of its own
// pins but the sequence pins, the object that stands for the pin inside (InBuffer,
// OutBuffer). Lines are not kept here: each pin knows its ends. The context numbers
// its objects for the connect lines of program files, edits its object list, keeps
// its pin objects in step with its pins and checks its graph before compiling.

#include <cstdint>
#include <vector>

#include "model/nportdev.h"

namespace qel {

class InBuffer;
class OutBuffer;

class Context : public NPortDevice {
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
    Context* nextIDNumber(std::int32_t id);
    int numChildDevices() const;
    // Frees every object and every pin object; the context's own pins stay.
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
    bool isExecuting() const { return isExecuting_; }
    Context* isExecuting(bool flag);
    bool compiled() const { return compiled_; }
    Context* compiled(bool flag);
    std::int32_t inferredState() const { return inferredState_ & 0xFFFF; }
    Context* inferredState(std::int32_t state);
    bool canTimeSlice() const { return canTimeSlice_; }
    Context* canTimeSlice(bool flag);
    void uncompile() override;

    // The pop-up panel's title colours and font, taken from the drawing driver's
    // tables when the first context is made while one is set.
    std::int32_t popupTitleBG() const { return popupTitleBG_; }
    std::int32_t popupTitleFG() const { return popupTitleFG_; }
    std::int32_t popupTitleFont() const { return popupTitleFont_; }
    static std::int32_t defPopupTitleBG();
    static std::int32_t defPopupTitleFG();
    static std::int32_t defPopupTitleFont();

    // The partition of the 3.x mode: a list of threads, each a Collection of objects
    // in thread order. The context owns the lists, not the objects.
    Collection* threads() const { return threads_; }
    Context* threads(Collection* list);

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
    void getImplementationFrom(Stream* reader) override;
    // One end of a connect line, "D12:3" or "I 1 : 1": the letter (D an object's
    // position, I a context input, O a context output), the position and the pin.
    // Numbers too large for their width saturate, so they fail the bounds checks.
    struct ConnectEnd {
        char letter = 0;
        std::int32_t number = 0;
        std::int16_t pin = 0;
    };
    static ConnectEnd parseConnectEnd(const char* text);

    // Local user functions: a context hands them on to its parent, the main program
    // (the context without a parent) keeps and owns them.
    virtual void addLocalUF(NPortDevice* function);
    const std::vector<NPortDevice*>& localFunctions() const { return localFunctions_; }
    std::int32_t nextFuncIDNumber() const { return nextFuncIDNumber_; }
    Context* nextFuncIDNumber(std::int32_t id);
    bool showOnExec() const { return showOnExec_; }
    bool showPopupTitle() const { return showPopupTitle_; }
    bool showPopupBorder() const { return showPopupBorder_; }
    // What the program-file reader hands the main program: the revision it was read
    // with and the compatibility mode it asks for (1 3.x, 2 4.x, 3 5.0).
    std::int32_t revNumber() const { return revNumber_; }
    Context* revNumber(std::int32_t revision);
    std::int16_t wantCompatMode() const { return wantCompatMode_; }
    Context* wantCompatMode(std::int16_t mode);

    // Clears the error highlight of the error source and of the objects that called
    // it, and forgets the source.
    static void clearErrorSource();
    // True when the object is inside the context, at any depth, pin objects included;
    // found by address alone, so any address may be asked.
    bool holds(const Object* obj) const;

private:
    void freeThreadState();
    void getConfigurationFrom(Stream* reader);
    void getUserFunctionsFrom(Stream* reader);
    void freeBuffers();
    void notifyExplorer(const char* selector, Object* a1, Object* a2 = nullptr) const;

    Collection* deviceList_ = nullptr;
    std::int32_t nextIDNumber_ = 0;
    std::vector<InBuffer*> inputBuffers_;
    std::vector<OutBuffer*> outputBuffers_;
    Collection* threads_ = nullptr;
    Collection* threadStarts_ = nullptr;
    Collection* tasks_ = nullptr;
    Object* soloTask_ = nullptr;
    Object* popupPanel_ = nullptr;
    std::int16_t trigMode_ = 2;
    bool locked_ = false;
    bool isExecuting_ = false;
    bool compiled_ = false;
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
    Object* declaredVars_ = nullptr;
    Object* nameSpace_ = nullptr;
    std::vector<NPortDevice*> localFunctions_;
    std::int32_t nextFuncIDNumber_ = 0;
    bool showOnExec_ = false;
    bool showPopupTitle_ = true;
    bool showPopupBorder_ = true;
    std::int32_t revNumber_ = 23000;
    std::int16_t wantCompatMode_ = 1;
};

}  // namespace qel
