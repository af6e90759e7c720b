/*
 * Resolves the colour or font index for each slot of a pop-up and saves and reads the user's
 * choices. An entry of -1 in chosen_ means the slot follows its default, which defaultAt looks up
 * afresh in the current drawing tables. read stores through set, so a loaded look equal to the
 * default goes back to following it.
 */
#include "kinds/popuplook.h"

#include <cstring>

#include "model/propertyaccess.h"
#include "runtime/appearance.h"
#include "runtime/stream.h"

namespace qel {

std::int32_t PopupLook::defaultAt(std::size_t i) const {
    Appearance* tables = currentAppearance();
    if (!tables) return -1;
    const LookSlot& s = slots_[i];
    return s.isFont() ? tables->allocFontByPropertyName(s.defaultName) : tables->allocColorByName(s.defaultName);
}

std::int32_t PopupLook::at(std::size_t i) const { return chosen_[i] >= 0 ? chosen_[i] : defaultAt(i); }

// With a default of 4, setting 4 stores -1 and setting 7 stores 7.
void PopupLook::set(std::size_t i, std::int32_t index) { chosen_[i] = index == defaultAt(i) ? -1 : index; }

void PopupLook::saveToLevel(const NPortDevice* owner, Stream* writer, int level) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        // Compared again because the default may have moved since set stored the choice.
        if (chosen_[i] < 0 || chosen_[i] == defaultAt(i)) continue;
        const Appearance* tables = props::appearanceFor(owner);
        writer->atPutName(static_cast<std::int16_t>(level), slots_[i].key);
        if (slots_[i].isFont())
            tables->saveFontTo(chosen_[i], writer);
        else
            tables->saveColorTo(chosen_[i], writer);
    }
}

bool PopupLook::read(const NPortDevice* owner, const char* key, Stream* reader) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (std::strcmp(key, slots_[i].key) != 0) continue;
        Appearance* tables = props::appearanceFor(owner);
        set(i, slots_[i].isFont() ? tables->getFontFrom(reader) : tables->getColorFrom(reader));
        return true;
    }
    return false;
}

void PopupLook::fill(PopupLookIndices& indices) const {
    // The result is indexed by role, not by slot; roles without a slot keep what the caller put
    // there.
    for (std::size_t i = 0; i < slots_.size(); ++i) indices[slots_[i].role] = at(i);
}

}  // namespace qel
