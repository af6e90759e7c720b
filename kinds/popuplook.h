#pragma once

// The colours and fonts a dialog kind's pop-up is drawn in. Each kind lists its slots:
// the save key, the colour name or font property its class default comes from, the
// part of the pop-up it paints and its label on the Properties dialog's pages. A slot left at its default follows the drawing tables
// and is not saved; one the user chose is saved by name under its key.

#include <cstddef>
#include <cstdint>
#include <span>

#include "kinds/operatordialogs.h"

namespace qel {

class NPortDevice;
class Stream;

struct LookSlot {
    const char* key;
    const char* defaultName;
    LookRole role;
    const char* label;  // beside its field on the Colors or Fonts page
    bool isFont() const { return role >= LookRole::titleFont; }
};

class PopupLook {
public:
    PopupLook() = default;
    explicit PopupLook(std::span<const LookSlot> slots) : slots_(slots) {}

    std::size_t size() const { return slots_.size(); }
    const LookSlot& slot(std::size_t i) const { return slots_[i]; }
    // The index chosen, else the class default; -1 while no drawing tables are there.
    std::int32_t at(std::size_t i) const;
    std::int32_t defaultAt(std::size_t i) const;
    // The default chosen again goes back to following it.
    void set(std::size_t i, std::int32_t index);

    // The chosen slots that differ from their defaults, each a block of its key.
    void saveToLevel(const NPortDevice* owner, Stream* writer, int level) const;
    // Reads the slot of that key; false when the key is none of this look's.
    bool read(const NPortDevice* owner, const char* key, Stream* reader);
    // The indices the pop-up is drawn in.
    void fill(PopupLookIndices& indices) const;

private:
    std::span<const LookSlot> slots_;
    std::int32_t chosen_[static_cast<int>(LookRole::count)] = {-1, -1, -1, -1, -1, -1, -1};
};

}  // namespace qel
