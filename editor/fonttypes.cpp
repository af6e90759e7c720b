/*
 * Builds the list of font types from the display's fonts on the first request and answers lookups
 * by name, character set and point size. The list and its flag are shared by the functions here,
 * so a list handed in before the first request keeps the display's fonts from being read.
 */
#include "editor/fonttypes.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/sctext.h"
#include "toolkit/availablefonts.h"

namespace qel {

namespace {

constexpr int standardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96, 128, 192};

std::vector<FontTypeEntry> types;
// Set before the fonts are read, so an empty result also counts as read and is not fetched again.
bool read = false;

// A face with a regular style is drawn in every style; otherwise only in those it has.
FontTypeEntry typeOf(const AvailableFont& f) {
    FontTypeEntry t;
    t.name = f.faceName;
    t.charSet = f.charSetKind;
    t.scalable = f.trueType;
    t.styles.varies = f.regular;
    t.styles.bold = f.regular || f.bold || f.boldItalic;
    t.styles.italic = f.regular || f.italic || f.boldItalic;
    t.styles.boldItalic = f.regular || f.boldItalic;
    return t;
}

}  // namespace

const std::vector<FontTypeEntry>& fontTypesOffered() {
    if (!read) {
        read = true;
        createAvailableFontList();
        for (const AvailableFont& f : fontsAvailable()) types.push_back(typeOf(f));
    }
    return types;
}

void fontTypesOffered(std::vector<FontTypeEntry> list) {
    types = std::move(list);
    read = true;
}

int fontTypeNamed(const char* name, int charSet) {
    const auto& all = fontTypesOffered();
    int first = -1;
    for (int i = 0; name && i < int(all.size()); ++i) {
        if (sc_stricmp(all[i].name.c_str(), name) != 0) continue;
        if (all[i].charSet == charSet) return i;
        if (first < 0) first = i;
    }
    return first;
}

std::vector<int> scalableSizesIncluding(int extra) {
    std::vector<int> sizes(std::begin(standardSizes), std::end(standardSizes));
    // Search and insertion rely on standardSizes being ascending: 13 goes between 12 and 14, while
    // 12 or -1 adds nothing.
    if (extra >= 0 && std::find(sizes.begin(), sizes.end(), extra) == sizes.end())
        sizes.insert(std::upper_bound(sizes.begin(), sizes.end(), extra), extra);
    return sizes;
}

int nearestSizeIndex(const std::vector<int>& sizes, int s) {
    int best = -1;
    // A strictly smaller distance is needed to replace the best, so 13 between 12 and 14 gives the
    // position of 12.
    for (int i = 0; i < int(sizes.size()); ++i)
        if (best < 0 || std::abs(sizes[i] - s) < std::abs(sizes[best] - s)) best = i;
    return best;
}

}  // namespace qel
