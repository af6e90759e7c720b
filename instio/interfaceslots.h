#pragma once

// The Instrument Manager's interfaces: one slot for each interface node of its tree, by
// bus kind, select code and host. Two interfaces of different bus kinds never share a
// select code on one host (select code 0 excepted): the conflict check refuses that with
// 801 before anything is added.

#include <array>
#include <string>

namespace qel {

class Object;

struct InterfaceSlot {
    int busKind = -1;  // 1 GPIB, 2 GPIO, 3 serial, 4 VXI; -1: free
    int selectCode = 0;
    bool remote = false;
    std::string host;  // "This host" for a local interface
    bool inUse() const { return busKind != -1; }
};

class InterfaceSlots {
public:
    static constexpr int count = 100;
    static constexpr const char* thisHost = "This host";

    InterfaceSlot& at(int index) { return slots_[static_cast<std::size_t>(index)]; }
    const InterfaceSlot& at(int index) const { return slots_[static_cast<std::size_t>(index)]; }
    void freeAll();
    void release(int index) { at(index) = InterfaceSlot{}; }

    // The first slot in use of that kind and select code on that host (a local request
    // matches local slots only); -1 when none.
    int find(int busKind, int selectCode, bool remote, const std::string& host) const;
    // The first free slot, its host set to "This host"; -1 when all are in use.
    int firstEmpty();
    // The first slot whose kind, select code and host (case ignored) equal the record's.
    int matching(const InterfaceSlot& record) const;
    // The slot of that kind at the select code on that host, -1 when there is none; a slot
    // of another kind there raises 801 in who's name (texts for a search when inSearch).
    // repaint runs before the error of a search.
    int checkConflict(const Object& who, int busKind, int selectCode, bool remote, const std::string& host,
                      bool inSearch, void (*repaint)(void*) = nullptr, void* context = nullptr) const;
    // The select code proposed for a new GPIB instrument added at the root.
    int defaultGpibSelectCode() const;
    // Whether an interface of busKind may take the select code on the host gateway.
    bool selectCodeFree(int selectCode, int busKind, const std::string& gateway) const;

    // "Xo-IB7", "GPIO12", "Serial9", "VXI8"; empty for another kind.
    static std::string interfaceName(int busKind, int selectCode);

private:
    std::array<InterfaceSlot, count> slots_;
};

// Whether a gateway names another host ("This host" or nothing is this one).
bool isRemoteHost(const std::string& gateway);

}  // namespace qel
