/*
 * Turns a face name and style into the file and index of an installed TrueType font. A fontconfig
 * pattern lists the asked face and then its substitute from a small fixed table, fontconfig sorts
 * the installed fonts by closeness, and the first TrueType one with a file is copied into the
 * result. An empty file tells the caller that nothing was found.
 */
#include "toolkit/truetypeface.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstring>
#include <iterator>

#include "runtime/sctext.h"

namespace qel {

namespace {

struct Substitute {
    const char* face;
    const char* family;
};

constexpr Substitute metricCompatible[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

const char* stringOf(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    // The string belongs to the pattern, so the pointer is good only until the pattern is
    // destroyed.
    return FcPatternGetString(p, object, 0, &value) == FcResultMatch ? reinterpret_cast<const char*>(value) : nullptr;
}

int intOf(FcPattern* p, const char* object, int fallback) {
    int value = fallback;
    // A failed lookup leaves value alone, so the fallback comes back.
    FcPatternGetInteger(p, object, 0, &value);
    return value;
}

bool isTrueType(FcPattern* p) {
    const char* format = stringOf(p, FC_FONTFORMAT);
    return format && std::strcmp(format, "TrueType") == 0 && stringOf(p, FC_FILE);
}

}  // namespace

const char* metricCompatibleFamily(const char* face) {
    for (const Substitute& s : metricCompatible)
        if (sc_strieq(face, s.face)) return s.family;
    return nullptr;
}

const char* const* facesWithStandIns() {
    static const auto faces = [] {
        // Value-initialised with one extra slot: three entries give four pointers and the last
        // stays null.
        std::array<const char*, std::size(metricCompatible) + 1> all{};
        for (std::size_t i = 0; i < std::size(metricCompatible); ++i) all[i] = metricCompatible[i].face;
        return all;
    }();
    return faces.data();
}

TrueTypeFace trueTypeFaceFor(const char* face, bool bold, bool italic) {
    TrueTypeFace found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcPatternCreate();
    // The named family first, its metric-compatible stand-in next.
    if (face && *face) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    if (const char* family = metricCompatibleFamily(face))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run on the pattern before it is sorted.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcPattern* candidate = sorted->fonts[i];
        if (!isTrueType(candidate)) continue;
        found.family = stringOf(candidate, FC_FAMILY) ? stringOf(candidate, FC_FAMILY) : "";
        found.file = stringOf(candidate, FC_FILE);
        found.index = intOf(candidate, FC_INDEX, 0);
        // The style is that of the face found, not the one asked for: a bold request met by a
        // regular face gives false.
        found.bold = intOf(candidate, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_BOLD;
        found.italic = intOf(candidate, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
        break;
    }
    // The strings were copied into found, so the patterns can go.
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace qel
