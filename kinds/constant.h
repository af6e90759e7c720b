#pragma once

// Constant: holds one value of a fixed type, a scalar or a 1-D array, and puts a copy of
// it on its output each time it runs. Serves the Constant, Text Constant and Date/Time
// Constant rows and is the base of the Record Constant, Toggle and Selection Control.
// The value can be reset from an initial value before each run or each activation of
// its context; control inputs set it ("Default Value"), clear it ("Reset") and lock its
// editing. With "Wait For Event" a run waits at the object until the operator enters a
// value (autoTrigger).

#include <cstdint>

#include "model/nportdev.h"

namespace qel {

class Container;

class Constant : public NPortDevice {
    QEL_CLASS(Constant, NPortDevice)
public:

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    const char* helpLinkName() const override;
    NPortDevice* name(const char* text) override;
    using NPortDevice::name;

    // The value and the initial value; both may be absent (a file without them).
    Container* dataContainer() const { return value_; }
    // Takes the value; the old one is freed after the dependents hear of the new.
    Constant* dataContainer(Container* value);
    Container* initialValue() const { return initValue_; }
    Constant* initialValue(Container* value);
    std::int32_t capacity() const;
    std::int16_t numDims() const;
    // Reshapes the value (n 0 or 1) and the container on the output; the initial value
    // keeps its own shape.
    virtual Constant* changeNumDimsToNewSize(std::int16_t n, std::int32_t size);

    bool waitForEvent() const { return waitForInput_; }
    Constant* waitForEvent(bool flag);
    Constant* toggleWaitForEvent() { return waitForEvent(!waitForInput_); }
    bool isAutoTrigger() const override { return autoExecute_; }
    Constant* isAutoTrigger(bool flag);
    Constant* toggleAutoTrigger() { return isAutoTrigger(!autoExecute_); }
    bool initializeAtPrerun() const { return initAtPrerun_; }
    Constant* initializeAtPrerun(bool flag);
    bool initializeAtActivate() const { return initAtActivate_; }
    Constant* initializeAtActivate(bool flag);
    bool isSizeFixed() const { return sizeFixed_; }
    Constant* isSizeFixed(bool flag);
    bool isPasswordMaskEnabled() const { return passwordMask_; }
    Constant* isPasswordMaskEnabled(bool flag);
    bool isIndexingEnabled() const { return indicesEnabled_; }
    Constant* isIndexingEnabled(bool flag);
    void detentSize(double* size) const { *size = detentSize_; }
    // A negative size is stored as 0.
    Constant* detentSize(const double* size);
    bool showSpinField() const { return steppingEnabled_; }
    Constant* showSpinField(bool flag);
    bool editingEnabled() const { return editingEnabled_; }

    // Control inputs: "Default Value", "Reset", "Enable Editing", "Disable Editing".
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    virtual Constant* setDefaultValue();
    // The "Reset" input's message (sent as "reset"): zeroes the value. Named apart from
    // DeviceRun::reset, which every object hears when a run is reset.
    Constant* resetValue();
    Constant* enableEditing();
    Constant* disableEditing();
    // The "Default Value" input takes only scalars.
    virtual bool defValueRequiresScalar() const { return false; }

    // What the value field sends after the operator stored an entry in the value.
    virtual Constant* autoTrigger();
    virtual Constant* setModifiedIfNotInitialized();

    // Running.
    bool wantContextEntryMessage() const override { return true; }
    bool isAsync() const override { return waitForInput_; }
    NPortDevice* preRun() override;
    bool contextEntry() override;
    NPortDevice* deactivate() override;
    bool isReady() override;
    void execute() override;
    ControlCode executeWith(InterpThread* thread) override;
    int executeAsyncStart() override;
    void executeAsyncStop() override;
    NPortDevice* inferTypes() override;
    bool asleep() const { return asleep_; }

    // Saving and reading: the value, the initial value, the detent.
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;
    // The value as it is saved.
    using NPortDevice::findUsing;
    void findUsing(FindEngine* finder) override;
    Object* awake() override;

protected:
    // What executeAsyncStart answers: done, or blocked until the operator's entry.
    static constexpr int asyncDone = 2;
    static constexpr int asyncBlocked = 3;

    // Gives the value a copy of its initial value (402 without one it can take).
    void initializeValue();
    // Puts a copy of the value on output 1, into the pin's own container when it has one.
    void putValueOut();
    // The value or initial value block: the type word, then the container's blocks.
    static void saveContainerToLevel(const char* key, Container* value, Stream* writer, int level);
    // A new container of the type word read next, which then reads its blocks; nil with
    // the caution "unknown datatype" for a word no value type has.
    Container* readContainer(Stream* reader);
    Container* containerOfTypeFrom(const char* word, Stream* reader);

private:
    Container* value_ = nullptr;
    Container* initValue_ = nullptr;
    bool autoExecute_ = false;
    bool waitForInput_ = false;
    bool asleep_ = false;
    bool initAtPrerun_ = false;
    bool initAtActivate_ = false;
    bool sizeFixed_ = false;
    bool passwordMask_ = false;
    bool indicesEnabled_ = true;
    double detentSize_ = 1.0;
    bool steppingEnabled_ = false;
    bool editingEnabled_ = true;
};

}  // namespace qel
