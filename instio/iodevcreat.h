#pragma once

// The Instrument Manager without its window: the hub of the I/O configuration. I/O
// objects register as its dependents and hear aspect 12 after every change; it adds and
// removes configured instruments, refusing one whose select code another kind of
// interface holds, and writes the configuration file after a change.

#include "runtime/depobject.h"

namespace qel {

class IOPath;

class IODevCreat : public DepObject {
    QEL_CLASS(IODevCreat, DepObject)
public:
    // The single manager, made on first use.
    static IODevCreat* manager();
    // Frees the manager (the end of a run, and tests).
    static void dropManager();
    // The manager's dependents; nil when it has none.
    static Collection* myDependentList();

    // Marks the configuration changed and tells the dependents (aspect 12).
    IODevCreat* propagateChanges(bool changed = true);
    bool configChanged() const { return configChanged_; }

    // Binds device to selectCode when above 0 (a conflict raises 801 and leaves the list as it was),
    // registers it under name and propagates the change. The list owns device after.
    IODevCreat* addDeviceNamedAt(IOPath* device, const char* name, int selectCode);
    // Frees the device of that name; false when there is none.
    bool removeDeviceNamed(const char* name);

    // A program names an instrument the configuration lacks. Without a configuration
    // dialog to ask through (this build has none, and a run that is not interactive
    // asks nobody) it raises 801 naming the missing driver.
    static IOPath* createDefaultDriverDefaultIdFileBusType(const char* name, const char* idFile, int busType);

private:
    bool configChanged_ = false;
};

}  // namespace qel
