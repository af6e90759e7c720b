#pragma once

// Colours and fonts as the drawing side keeps them in its tables. The layers below the
// editor hold plain indices (a property's value, a context's title colours) and reach
// the tables only through this interface: the drawing driver implements it, and the
// toolkit's start-up says where the driver drawing now is. So the model and the engines
// neither include nor link the toolkit.

#include <cstdint>

namespace qel {

class Stream;

class Appearance {
public:
    virtual std::int32_t allocColorByName(const char* name) = 0;
    virtual std::int32_t allocFontByPropertyName(const char* name) = 0;
    virtual const char* nameOfColor(std::int32_t i) const = 0;
    virtual const char* nameOfFont(std::int32_t i) const = 0;
    // One colour or font reference, ending a block that the caller opened with its key.
    virtual void saveColorTo(std::int32_t i, Stream* writer) const = 0;
    virtual std::int32_t getColorFrom(Stream* reader) const = 0;
    virtual void saveFontTo(std::int32_t i, Stream* writer) const = 0;
    virtual std::int32_t getFontFrom(Stream* reader) = 0;
    // The whole tables, as a program saved with its colours and fonts carries them.
    virtual void saveColorTableToLevel(Stream* writer, int level) const = 0;
    virtual void saveFontTableToLevel(Stream* writer, int level) const = 0;

protected:
    ~Appearance() = default;
};

// The tables of the driver drawing now: nil until the toolkit is installed, and while
// no driver is there.
Appearance* currentAppearance();
using AppearanceSource = Appearance* (*)();
void appearanceSource(AppearanceSource source);
AppearanceSource appearanceSource();

}  // namespace qel
