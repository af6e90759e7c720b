#pragma once

// The font types a font dialog offers, read once from the fonts the display has and kept
// for every dialog: per type its name, character set, whether it scales, the styles it
// has, and for a type that does not scale its sizes with their own styles.

#include <string>
#include <vector>

namespace qel {

struct FontStyles {
    bool varies = true;  // the style can be chosen
    bool bold = true, italic = true, boldItalic = true;
};

struct FontSizeEntry {
    int pointSize = 0;
    FontStyles styles;
};

struct FontTypeEntry {
    std::string name;
    int charSet = 1;
    bool scalable = true;
    FontStyles styles;
    std::vector<FontSizeEntry> sizes;  // sorted by size; empty when scalable
};

const std::vector<FontTypeEntry>& fontTypesOffered();
// Replaces the list, for a display whose fonts are known otherwise.
void fontTypesOffered(std::vector<FontTypeEntry> types);
// The type of that name and character set (case ignored), else the first of that name;
// -1 when none.
int fontTypeNamed(const char* name, int charSet);

// The sizes offered for a scalable type, with extra when it is not negative and not one
// of them, in order.
std::vector<int> scalableSizesIncluding(int extra);
// Position of the size nearest to s; the first of two as near. -1 for no sizes.
int nearestSizeIndex(const std::vector<int>& sizes, int s);

}  // namespace qel
