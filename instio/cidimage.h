#pragma once

// A compiled panel driver held in memory: one byte record per ordinal, the settings block
// of its header and the layout of a saved instrument state. The reader checks every count,
// offset, chain and text a later user of the records follows, so that those users may
// trust them; a damaged file is refused whole.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "instio/cidformat.h"

namespace qel {

class CidImage {
public:
    // Reads the bytes of a .cid file of the named device; raises 640 or 801 (Failure lines
    // first) for a file that is not a compiled driver, of another format, or damaged.
    static CidImage read(std::span<const std::uint8_t> file, const char* deviceName);

    int negativeCount() const { return n1_; }
    int positiveCount() const { return n2_; }
    // Slots from -(N1 + 1) to N2.
    int slotCount() const { return static_cast<int>(slots_.size()); }
    bool inRange(int ordinal) const { return ordinal >= -(n1_ + 1) && ordinal <= n2_; }
    // The record of an ordinal, its data after the ordinal; empty when none.
    std::span<std::uint8_t> record(int ordinal);
    std::span<const std::uint8_t> record(int ordinal) const;
    bool isComponent(int ordinal) const { return kindOf(ordinal) == SlotKind::component; }
    bool isActionList(int ordinal) const { return kindOf(ordinal) == SlotKind::actions; }
    bool isArea(int ordinal) const { return kindOf(ordinal) == SlotKind::area; }
    bool isControl(int ordinal) const { return kindOf(ordinal) == SlotKind::control; }

    // A settings-block field by its header offset (cid::header::k...).
    std::int16_t setting(int headerOffset) const;
    // Where a settings-block field is kept, by its header offset.
    const std::uint8_t* settingAt(int headerOffset) const { return settings_ + (headerOffset - cid::header::kSettings); }
    std::uint32_t savedSize() const { return savedSize_; }

    // Component fields; the ordinal must be a component's.
    std::uint8_t componentType(int ordinal) const;
    std::string componentName(int ordinal) const;
    std::uint32_t savedOffset(int ordinal) const;
    // The names of a DISCRETE component's values, in index order.
    std::vector<std::string> valueNames(int ordinal) const;
    // For each value in index order, whether the driver offers it in a panel's list.
    std::vector<bool> valuesOffered(int ordinal) const;
    // The component ordinals in chain order from the first component, and of the saved
    // components from the first saved one.
    std::vector<int> componentChain() const;
    std::vector<int> savedChain() const;
    // The first component of the chain whose name is the text exactly, else 0.
    int findComponent(const std::string& name) const;
    // The same, the name compared ignoring case.
    int findComponentIgnoringCase(const std::string& name) const;
    // The first panel (control of type PANEL) on the control chain so named, else 0.
    int findPanel(const std::string& name) const;
    // A text inside a record at a checked offset.
    std::string textAt(int ordinal, int offset) const;
    // Puts a DISCRETE, INTEGER, CONTINUOUS or STRING component's value to the one its
    // INITIAL gives (a text cut at the component's length); true when that changed it.
    // Arrays keep their values.
    bool putInitialValue(int ordinal);

private:
    std::vector<std::size_t> valueEntries(int ordinal) const;
    enum class SlotKind : std::uint8_t { none, component, area, actions, control };
    SlotKind kindOf(int ordinal) const { return inRange(ordinal) ? kinds_[slotIndex(ordinal)] : SlotKind::none; }
    std::size_t slotIndex(int ordinal) const { return static_cast<std::size_t>(ordinal + n1_ + 1); }

    int n1_ = 0;
    int n2_ = 0;
    std::vector<std::vector<std::uint8_t>> slots_;
    std::vector<SlotKind> kinds_;
    std::uint8_t settings_[cid::header::kBlockSize - cid::header::kSettings] = {};
    std::uint32_t savedSize_ = 0;

    friend class CidReader;
};

// Little-endian fields of records.
inline std::uint16_t cidU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::int16_t cidI16(const std::uint8_t* p) { return static_cast<std::int16_t>(cidU16(p)); }
std::uint32_t cidU32(const std::uint8_t* p);
double cidF64(const std::uint8_t* p);
void cidPutU16(std::uint8_t* p, std::uint16_t v);
void cidPutU32(std::uint8_t* p, std::uint32_t v);
void cidPutF64(std::uint8_t* p, double v);

}  // namespace qel
