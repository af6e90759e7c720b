/*
 * Stands in for the drawing tables with two short fixed lists, in which a colour or font number is
 * the position of its name. Saving writes the name and reading looks it up again, so streams hold
 * names instead of numbers.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/appearance.h"
#include "runtime/stream.h"

namespace qel {

// Colour and font tables of a few names each, standing in for the drawing driver's.
class NamedTables : public Appearance {
public:
    std::int32_t allocColorByName(const char* name) override { return indexOf(colors, name); }
    std::int32_t allocFontByPropertyName(const char* name) override { return indexOf(fonts, name); }
    // The index is not checked: it must come from one of the look-ups here, so 0 to 2 for colours.
    const char* nameOfColor(std::int32_t i) const override { return colors[static_cast<std::size_t>(i)]; }
    const char* nameOfFont(std::int32_t i) const override { return fonts[static_cast<std::size_t>(i)]; }
    void saveColorTo(std::int32_t i, Stream* writer) const override { writer->putStr(nameOfColor(i))->closeBlock(); }
    std::int32_t getColorFrom(Stream* reader) const override { return indexOf(colors, reader->nextArg()); }
    void saveFontTo(std::int32_t i, Stream* writer) const override { writer->putStr(nameOfFont(i))->closeBlock(); }
    std::int32_t getFontFrom(Stream* reader) override { return indexOf(fonts, reader->nextArg()); }
    void saveColorTableToLevel(Stream* writer, int level) const override { saveNames(colors, writer, level); }
    void saveFontTableToLevel(Stream* writer, int level) const override { saveNames(fonts, writer, level); }

private:
    // Writes one entry per name in list order, all at the given level.
    static void saveNames(const std::vector<const char*>& names, Stream* writer, int level) {
        for (const char* name : names) writer->atPutNameStr(static_cast<std::int16_t>(level), "name", name);
    }
    // Matches exact case; an unknown name falls back to 0, the first entry. "Red" gives 1, while
    // "red" gives 0 and so reads as Black.
    static std::int32_t indexOf(const std::vector<const char*>& names, const char* name) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (std::string(names[i]) == name) return static_cast<std::int32_t>(i);
        return 0;
    }
    std::vector<const char*> colors = {"Black", "Red", "Light Blue Gray"};
    std::vector<const char*> fonts = {"Default Font", "Object Title Text"};
};

}  // namespace qel
