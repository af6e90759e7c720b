#pragma once

// The one table of fonts. Views hold indices into it; the drawing drivers are its
// dependents and rebuild their device fonts from the entries marked dirty. Entries
// are never removed.

#include <cstdint>

#include "runtime/collection.h"
#include "toolkit/fonts.h"

namespace qel {

class Stream;

class FontTable : public Collection {
    QEL_CLASS(FontTable, Collection)
public:
    Object* free() override;

    Fonts* fontAt(FontIndex i) const { return static_cast<Fonts*>(at(i)); }

    // Building.
    FontTable* createDefaultFontsKanji(bool kanji);
    FontIndex addStdFontNamedPointSizeBoldItalicCharSet(const char* face, std::int16_t pointSize, bool bold,
                                                        bool italic, int charSet);
    FontIndex addStdFontNamedPointSizeBoldItalic(const char* face, std::int16_t pointSize, bool bold, bool italic);
    FontIndex addPropertyNamedIndex(const char* name, FontIndex base);
    FontIndex addHiddenPropertyNamedIndex(const char* name, FontIndex base);
    FontIndex addFont(Fonts* entry);

    // Look-up.
    FontIndex searchForFontPropertyNamed(const char* name) const;
    FontIndex searchForFontNamedPointSizeBoldItalicCharSet(const char* face, std::int16_t pointSize, bool bold,
                                                           bool italic, int charSet) const;
    FontIndex searchForFontNamedPointSizeBoldItalic(const char* face, std::int16_t pointSize, bool bold,
                                                    bool italic) const;
    const char* nameOfFont(FontIndex i) const;

    // Allocation. Fonts are never released.
    FontIndex allocFontByPropertyName(const char* name) const;
    FontIndex allocFontByNamePointSizeBoldItalicCharSet(const char* face, std::int16_t pointSize, bool bold,
                                                        bool italic, int charSet);
    FontIndex allocFontByNamePointSizeBoldItalic(const char* face, std::int16_t pointSize, bool bold, bool italic);
    void freeFont(FontIndex) {}
    void freeFontListSize(const FontIndex*, int) {}

    // Properties, preferences and files.
    bool atPropertyChangeToFont(FontIndex property, FontIndex font);
    void revertToDefaults();
    // A table made from the same defaults takes other's fonts at other's indices: the fonts
    // it added and its properties' choices. A program read before any screen was open
    // keeps the indices its objects hold.
    void takeFontsOf(const FontTable& other);
    // The Property blocks of a Fonts block; all = false (preferences) writes only the
    // properties that differ from their defaults.
    void saveToLevel(Stream* writer, int level) override;
    void saveToLevelAllFonts(Stream* writer, int level, bool all) const;
    using Collection::getFrom;
    FontTable* getFrom(Stream* reader);
    // One font reference, ending a block that the caller opened with its key.
    void saveFontTo(FontIndex i, Stream* writer) const;
    FontIndex getFontFrom(Stream* reader);
    void saveGutsOfFontTo(FontIndex i, Stream* writer) const;
    // sink answers print: with each line.
    void showFontTableOn(Object* sink) const;

    // Drivers.
    FontTable* addDriver(Object* driver);
    // Answers nil when the last driver left and the table freed itself.
    FontTable* removeDriver(Object* driver);
    void updateDisplayDriverTable();
    void updateDisplayDriverTableAndRepaint();
    void cleanAll();

private:
    FontIndex addProperty(const char* name, FontIndex base, int type);
    // Reads a font body and answers the equal entry, adding it when there is none.
    FontIndex readFontBody(Stream* reader);
    // Answers whether a font was added or the property re-pointed.
    bool readProperty(Stream* reader);
};

}  // namespace qel
