#pragma once

// The Instrument Manager's model: the hub of the I/O configuration. I/O objects register
// as its dependents and hear aspect 12 after every change. It keeps the tree of the
// configuration (ManagerTree) that its window shows, runs the window's commands on the
// selected item (find, delete, create an I/O object's text, save, cancel), adds and
// removes configured instruments, refusing one whose select code another kind of
// interface holds, and writes the configuration file through its atomic save.

#include <memory>
#include <string>

#include "instio/instrumentfinder.h"
#include "instio/managertree.h"
#include "runtime/depobject.h"

namespace qel {

class DeviceEditor;
class IODevice;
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
    // Set once the manager has written the configuration: from then on live and found
    // marks survive a refilling of the tree.
    static bool savedOnce();

    // Marks the configuration changed, tells the dependents (aspect 12) and refills the
    // tree, keeping the selected item.
    IODevCreat* propagateChanges(bool changed = true);
    bool configChanged() const { return configChanged_; }

    // Binds device to selectCode when above 0 (a conflict raises 801 and leaves the list as it was),
    // registers it under name and propagates the change. The list owns device after.
    IODevCreat* addDeviceNamedAt(IOPath* device, const char* name, int selectCode);
    // Frees the device of that name; false when there is none.
    bool removeDeviceNamed(const char* name);

    // A program names an instrument the configuration lacks (nil: any new one). With
    // nobody to ask (ioConfigCanAsk) it raises 801 naming the missing driver; else the
    // user confirms adding it and configures it in the device dialog until an instrument
    // of the name is configured (one accepted under another name is offered again; Abort
    // in a caution ends it with that error), the configuration is written, and the
    // instrument is answered.
    static IOPath* createDefaultDriverDefaultIdFileBusType(const char* name, const char* idFile, int busType);
    // The asking part of the procedure: the instrument starts as the bus type (this
    // machine's first kind when it lacks that one) with the driver files wanted (nil: none).
    struct WantedDriver {
        const char* idFile = nullptr;
        const char* prefix = nullptr;
    };
    static IOPath* configureMissingDevice(const char* name, int busType, WantedDriver wanted);

    // The tree of the configuration, filled on first use.
    ManagerTree& tree();
    void populateTreeView();
    ManagerButtons buttons() const;

    // Find Instruments / Auto Configure on the selection; ask as InstrumentFinder's.
    FindOutcome refreshDevice(bool programStopped, bool (*ask)(const IODevice&, void*) = nullptr,
                              void* context = nullptr);
    // Delete Instrument / Delete Interface on the selection. An instrument a plug-and-play
    // object uses raises 801 and stays. The driver of an interface left empty goes only
    // while no program runs.
    void deleteDevice(bool programStopped);
    // The device configuration dialog a command opens on its editor: answers whether it
    // was accepted (OK).
    using DeviceDialog = bool (*)(DeviceEditor& editor, void* context);
    // Add Instrument's proposal from the selection: GPIB on no select code; at the root
    // GPIB on the default select code; on an interface or instrument its kind, select
    // code and host.
    InterfaceSlot newInstrumentDefaults();
    // Add Instrument: the dialog on a new instrument; once accepted it is configured,
    // shown and selected. Answers it, or nil when cancelled. An error accepting it leaves
    // configuration and tree as they were.
    IODevice* addDevice(DeviceDialog dialog, void* context = nullptr);
    // Edit Instrument on the selected instrument: once accepted it moves to its
    // interface, keeping its live or found mark (found becomes live) only when its select
    // code and gateway stayed; an interface it left empty goes, its driver only while no
    // program runs. Answers it, or nil when cancelled or nothing is selected.
    IODevice* editDevice(bool programStopped, DeviceDialog dialog, void* context = nullptr);
    // Edit Interface accepted with the edited slot: the interface's instruments move to
    // the edited one (becoming devices of its bus kind under the same names when the kind
    // changed) and the old node goes, its driver only while no program runs.
    void editInterface(int slot, const InterfaceSlot& edited, bool programStopped);
    // The program text of the I/O object a creation button makes for the selected
    // instrument (1 Direct I/O, 2 Panel Driver, 3 Component Driver, 4 Plug&play Driver);
    // empty when the selection is no instrument. Pending changes are saved first.
    std::string getDevice(int which);
    // Save Config: writes the configuration when it changed; an error writing it is
    // raised with the configuration still marked changed.
    void saveConfig();
    // Cancel answered No: the configuration file is read again.
    void restoreConfig();
    // The configuration as the documentation writer shows it.
    std::string documentText();

private:
    bool configChanged_ = false;
    std::unique_ptr<ManagerTree> tree_;
};

}  // namespace qel
