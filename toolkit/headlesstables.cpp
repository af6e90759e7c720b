/*
 * Keeps one colour table and one font table for a run without a screen driver, built from fixed
 * defaults on first use. Reading and writing a program goes through the Appearance calls, which
 * forward straight to the two tables, and whole blocks go through readBlock. A screen opened later
 * takes over the contents, which has to happen before the tables are freed.
 */
#include "toolkit/headlesstables.h"

#include <cstdint>

#include "runtime/appearance.h"
#include "runtime/owned.h"
#include "toolkit/colortable.h"
#include "toolkit/fonttable.h"

namespace qel {

namespace {

// The tables a screen driver starts with, on a display of 256 colours, without a driver
// to tell of their changes.
class HeadlessTables final : public Appearance {
public:
    // The font table that takes these fonts over must start from the same defaults, or the indices
    // kept by objects would name other entries.
    HeadlessTables() {
        colors_->createDefaultColors(256);
        fonts_->createDefaultFontsKanji(false);
    }
    HeadlessTables(const HeadlessTables&) = delete;
    HeadlessTables& operator=(const HeadlessTables&) = delete;
    ~HeadlessTables() = default;

    std::int32_t allocColorByName(const char* name) override { return colors_->allocColorByName(name); }
    std::int32_t allocFontByPropertyName(const char* name) override { return fonts_->allocFontByPropertyName(name); }
    const char* nameOfColor(std::int32_t i) const override { return colors_->nameOfColor(i); }
    const char* nameOfFont(std::int32_t i) const override { return fonts_->nameOfFont(i); }
    void saveColorTo(std::int32_t i, Stream* writer) const override { colors_->saveColorTo(i, writer); }
    std::int32_t getColorFrom(Stream* reader) const override { return colors_->getColorFrom(reader); }
    void saveFontTo(std::int32_t i, Stream* writer) const override { fonts_->saveFontTo(i, writer); }
    std::int32_t getFontFrom(Stream* reader) override { return fonts_->getFontFrom(reader); }
    void saveColorTableToLevel(Stream* writer, int level) const override { colors_->saveToLevel(writer, level); }
    void saveFontTableToLevel(Stream* writer, int level) const override { fonts_->saveToLevel(writer, level); }
    const ColorTable& colors() const { return *colors_; }
    const FontTable& fonts() const { return *fonts_; }
    void readBlock(Stream* reader, bool fonts) {
        if (fonts) fonts_->getFrom(reader);
        else colors_->getFrom(reader);
    }

private:
    Owned<ColorTable> colors_{ColorTable::new_()};
    Owned<FontTable> fonts_{FontTable::new_()};
};

HeadlessTables* tables = nullptr;

HeadlessTables* made() {
    if (!tables) tables = new HeadlessTables();
    return tables;
}

}  // namespace

Appearance* headlessTables() { return made(); }

void readHeadlessTableBlock(Stream* reader, bool fonts) { made()->readBlock(reader, fonts); }

// Does nothing while no tables exist, so opening a screen doesn't build defaults just to copy
// them.
void headlessTablesInto(ColorTable* colors, FontTable* fonts) {
    if (!tables) return;
    colors->takeColorsOf(tables->colors());
    fonts->takeFontsOf(tables->fonts());
}

// Clearing the pointer lets a later request build fresh tables; an Appearance pointer handed out
// earlier is no longer valid.
void freeHeadlessTables() {
    delete tables;
    tables = nullptr;
}

}  // namespace qel
