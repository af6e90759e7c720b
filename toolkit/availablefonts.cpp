#include "toolkit/availablefonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "runtime/sctext.h"
#include "toolkit/truetypeface.h"

namespace qel {

namespace {

std::vector<AvailableFont> fonts;
bool built = false;
int sans = 0, serif = 0, fixed = 0;

// A face that programs name but this machine draws with its metric-compatible family is
// offered under its own name, so that the font dialog shows it as the font table and the
// saved programs do.
void addStandInsUnderTheirFaces() {
    for (const char* const* face = facesWithStandIns(); *face; ++face) {
        if (availableFontNamed(*face, -1) >= 0) continue;
        const std::vector<AvailableFont> installed = fonts;
        for (const AvailableFont& f : installed)
            if (sc_strieq(f.faceName.c_str(), metricCompatibleFamily(*face))) {
                fonts.push_back(f);
                fonts.back().faceName = *face;
            }
    }
}

// Five characters stand for the whole alphabet and the digits; one missing is enough to refuse the
// set.
bool coversLatin(FcCharSet* set) {
    for (FcChar32 c : {FcChar32('A'), FcChar32('Z'), FcChar32('a'), FcChar32('z'), FcChar32('0')})
        if (!FcCharSetHasChar(set, c)) return false;
    return true;
}

void addStyle(const char* family, int kind, bool bold, bool italic) {
    auto it = std::find_if(fonts.begin(), fonts.end(), [&](const AvailableFont& f) {
        return f.faceName == family && f.charSetKind == kind;
    });
    if (it == fonts.end()) it = fonts.insert(fonts.end(), AvailableFont{family, kind});
    (bold ? (italic ? it->boldItalic : it->bold) : (italic ? it->italic : it->regular)) = true;
}

// Regular (400) and bold (700) TrueType faces only, by the character sets they serve.
void addFace(FcPattern* face) {
    FcChar8* family = nullptr;
    FcChar8* format = nullptr;
    int weight = 0, slant = 0;
    if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetString(face, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        FcPatternGetInteger(face, FC_WEIGHT, 0, &weight) != FcResultMatch)
        return;
    if (sc_strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0) return;
    if (weight != FC_WEIGHT_REGULAR && weight != FC_WEIGHT_BOLD) return;
    // A face without a slant keeps the 0 set above, which is roman, so it counts as upright.
    FcPatternGetInteger(face, FC_SLANT, 0, &slant);
    const bool bold = weight == FC_WEIGHT_BOLD;
    const bool italic = slant != FC_SLANT_ROMAN;
    const char* name = reinterpret_cast<const char*>(family);
    FcCharSet* chars = nullptr;
    FcLangSet* langs = nullptr;
    const bool latin = FcPatternGetCharSet(face, FC_CHARSET, 0, &chars) == FcResultMatch && coversLatin(chars);
    const bool japanese = FcPatternGetLangSet(face, FC_LANG, 0, &langs) == FcResultMatch &&
                          FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    // A face that serves both Latin and Japanese goes into two entries; the symbol set takes only
    // those that serve neither.
    if (latin) addStyle(name, fontSetAnsi, bold, italic);
    if (japanese) addStyle(name, fontSetShiftJis, bold, italic);
    if (!latin && !japanese) addStyle(name, fontSetSymbol, bold, italic);
}

}  // namespace

bool createAvailableFontList() {
    if (built) return !fonts.empty();
    // Set before the work starts, so a failed or empty search is not repeated by later calls.
    built = true;
    if (FcInit()) {
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects =
            FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, FC_CHARSET, FC_LANG, nullptr);
        if (FcFontSet* set = FcFontList(nullptr, all, objects)) {
            for (int i = 0; i < set->nfont; ++i) addFace(set->fonts[i]);
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(all);
    }
    addStandInsUnderTheirFaces();
    // The order of the font directories must not decide the positions.
    std::sort(fonts.begin(), fonts.end(), [](const AvailableFont& a, const AvailableFont& b) {
        return a.faceName != b.faceName ? a.faceName < b.faceName : a.charSetKind < b.charSetKind;
    });
    // These are positions in the sorted list, so they cannot be found earlier. Without Arial the
    // first font stands in, and serif and fixed fall back on that. With no fonts at all the three
    // are 0 and the result is false.
    sans = std::max(0, availableFontNamed("Arial", -1));
    serif = availableFontNamed("Times New Roman", -1);
    fixed = availableFontNamed("Courier New", -1);
    if (serif < 0) serif = sans;
    if (fixed < 0) fixed = sans;
    return !fonts.empty();
}

const std::vector<AvailableFont>& fontsAvailable() { return fonts; }

int numFontTypesAvailable() { return static_cast<int>(fonts.size()); }

// A negative `charSetKind` accepts any set; as the list is sorted, the entry with the lowest kind
// then wins. The answer is -1 for a null or unknown face.
int availableFontNamed(const char* face, int charSetKind) {
    if (!face) return -1;
    for (int i = 0; i < static_cast<int>(fonts.size()); ++i)
        if ((charSetKind < 0 || fonts[i].charSetKind == charSetKind) && sc_strieq(fonts[i].faceName.c_str(), face))
            return i;
    return -1;
}

int sansFontIndex() { return sans; }
int serifFontIndex() { return serif; }
int fixedFontIndex() { return fixed; }

// The regular style can serve any request, but not the reverse: a family with only bold serves
// bold and bold italic, not italic or regular.
bool hasUsableStyle(const AvailableFont& f, bool bold, bool italic) {
    return (italic && f.italic) || (italic && bold && f.boldItalic) || (bold && f.bold) || f.regular;
}

}  // namespace qel
