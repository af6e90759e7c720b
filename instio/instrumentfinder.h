#pragma once

// Find Instruments and Auto Configure: the Instrument Manager lets the discovery library
// look at the buses and merges what it reports into the I/O configuration and its tree.
// New interfaces and instruments are added (named by the configuration list's next new
// name), instruments found again turn live, and those not found turn not confirmed or,
// when a search had added them and no I/O object uses them, are removed.

#include <string>

#include "probe/busprobe.h"

namespace qel {

class IODevice;
class ManagerTree;
class Object;

struct FindOutcome {
    std::string important;  // shown first, as the important message
    std::string result;     // what Auto Configure set up
    bool modified = false;
    int error = 0;          // an error that ended the command (reported, not raised)
    std::string errorText;
};

class InstrumentFinder {
public:
    // The library file ("libbusprobe.so.1" on the library search path unless set); a
    // change drops the binding.
    static const char* libraryName();
    static void libraryName(const char* name);
    // Binds the library once: false (and Find unavailable) when it is missing, or when
    // neither the instrument I/O library nor the GPIB bus library is there.
    static bool load();
    static bool loaded();

    // ask: the question before "*IDN?" goes to an instrument (nil asks nobody).
    InstrumentFinder(ManagerTree& tree, const Object& who, bool programStopped,
                     bool (*ask)(const IODevice& device, void* context) = nullptr, void* context = nullptr)
        : tree_(tree), who_(who), programStopped_(programStopped), ask_(ask), context_(context) {}

    // The command on the tree's selection: Find Instruments on the root or an interface,
    // Auto Configure on an instrument.
    FindOutcome refresh();

    // Bus kinds between the library's records (map 2) and devices (map 1).
    static int deviceKindOfProbe(int probeKind);
    static int probeKindOfDevice(int busKind);
    // How many I/O objects of that kind use the instrument name (0 none, 1 Direct I/O,
    // 2 plug-and-play).
    static int whichIoDevice(const char* name);

private:
    enum Mark { mark = 1, found = 2, resolve = 3 };

    void findOnRoot(FindOutcome& out);
    void findOnInterface(int slot, FindOutcome& out);
    void autoConfigure(IODevice& device, FindOutcome& out);
    int addInterfaces(const ProbeIntfRecord* records, int count);
    bool addThisInterface(const ProbeIntfRecord& record);
    int addFoundInstruments(const ProbeInstrRecord* records, int count, bool singleDevice);
    bool addThisInstrument(const ProbeInstrRecord& record);
    int markInterface(int slot, Mark action);
    int markMatchingDevs(int busKind, const ProbeInstrRecord& record, Mark action);
    void updateLiveInstr(IODevice& device, bool live);

    ManagerTree& tree_;
    const Object& who_;
    bool programStopped_;
    bool (*ask_)(const IODevice&, void*);
    void* context_;
    ProbeIntfRecord* interfaces_ = nullptr;
    int interfaceCount_ = 0;
};

}  // namespace qel
