#pragma once

// The TrueType families installed, each with its character-set kind and the regular,
// bold, italic and bold-italic styles it has, and the families that stand for sans,
// serif and fixed-pitch text. Built once per process.

#include <string>
#include <vector>

namespace qel {

enum FontSetKind { fontSetAnsi = 1, fontSetShiftJis = 2, fontSetSymbol = 3 };

struct AvailableFont {
    std::string faceName;
    int charSetKind = fontSetAnsi;
    bool trueType = true;
    bool regular = false, bold = false, italic = false, boldItalic = false;
};

// Fills the list unless it exists; false when no TrueType font is installed.
bool createAvailableFontList();
const std::vector<AvailableFont>& fontsAvailable();
int numFontTypesAvailable();

// Positions in the list; -1 when absent. Names match ignoring ASCII case.
int availableFontNamed(const char* face, int charSetKind);
int sansFontIndex();
int serifFontIndex();
int fixedFontIndex();

// Whether the face has a style that serves the one wanted; a regular face serves any.
bool hasUsableStyle(const AvailableFont& f, bool bold, bool italic);

}  // namespace qel
