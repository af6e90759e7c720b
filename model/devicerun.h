#pragma once

// What both engines ask of an object around a run, and the type inference and compile
// that come before it.

namespace qel {

class Collection;
class NPortDevice;

class DeviceRun {
public:
    virtual NPortDevice* preRun() = 0;
    virtual NPortDevice* postRun(bool endedInError) = 0;
    virtual bool contextEntry() = 0;
    virtual void reset() {}
    virtual void goodBye() {}
    virtual void unblock() {}
    virtual void suspendInitiators() {}
    virtual void clearProfilerStats() {}

    // Type inference and compile.
    virtual NPortDevice* initInference() = 0;
    virtual NPortDevice* inferTypes() = 0;
    virtual NPortDevice* switchExecuteEngine() = 0;
    virtual void compile() {}
    virtual void uncompile() = 0;
    virtual void findAndBindToSymFunc() {}
    virtual int numCallees() const { return 0; }
    virtual Collection* allCallees() const { return nullptr; }
    virtual bool reparseAllExpressionsIntoCautionInfo() { return false; }
    // Before the standard mode is switched on: one line of error information per name
    // that would stand for two things, each starting with the label; answers how many.
    virtual int addErrorInfoOnEnabling50Mode(const char*) { return 0; }

protected:
    ~DeviceRun() = default;
};

}  // namespace qel
