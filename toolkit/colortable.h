#pragma once

// The one table of named colours. Views hold indices into it; the drawing drivers are
// its dependents and learn in one batch which entries were added, changed or released.

#include <cstdint>

#include "runtime/collection.h"
#include "toolkit/color.h"

namespace qel {

class Stream;

class ColorTable : public Collection {
    QEL_CLASS(ColorTable, Collection)
public:
    // List numbers.
    static constexpr int pendingList = 0;    // added or changed since the last driver update
    static constexpr int releasedList = 1;   // bitmap colours whose count fell to 0
    static constexpr int installedList = 2;  // known to the drivers
    static constexpr int numColorLists = 4;

    Object* free() override;

    Color* colorAt(ColorIndex i) const { return static_cast<Color*>(at(i)); }

    // Building.
    ColorTable* createDefaultColors(int numColors);
    ColorIndex addStdColorNamedRGB(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    ColorIndex addCustomColorNamedRGB(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    ColorIndex addBitmapColorByRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    ColorIndex addPropertyNamedRefersToMonoHiddenUxOnly(const char* name, const char* base, std::uint8_t grayScale,
                                                        bool hidden, bool uxOnly);
    ColorIndex addColor(Color* entry);
    void addShadowColorsForIndexTsBs(ColorIndex i, ColorIndex* ts, ColorIndex* bs);

    // Look-up.
    ColorIndex searchForColorNamed(const char* name) const;
    ColorIndex searchForColorByRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
    const char* nameOfColor(ColorIndex i) const;
    ColorIndex colorList(int list) const { return heads_[list]; }
    bool repaintNeeded() const { return repaintNeeded_; }

    // The device colour of an entry. grayLevels: the device shows at most 2 colours,
    // so properties with a grey level are drawn in grey. Answers false for a free slot.
    bool mapColorIndexToRGB(ColorIndex i, bool grayLevels, std::uint8_t* r, std::uint8_t* g,
                            std::uint8_t* b) const;

    // Allocation.
    ColorIndex allocColorByName(const char* name);
    ColorIndex alloc3dColorsByNameTsBs(const char* name, ColorIndex* ts, ColorIndex* bs);
    ColorIndex alloc3dColorsByRGBTsBs(std::uint8_t r, std::uint8_t g, std::uint8_t b, ColorIndex* ts,
                                      ColorIndex* bs);
    ColorIndex alloc3dColorsByIndexTsBs(ColorIndex i, ColorIndex* ts, ColorIndex* bs);
    ColorIndex allocColorByRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    // rgb: count R G B byte triples.
    void allocColorListSizeIndices(const std::uint8_t* rgb, int count, ColorIndex* indices);
    void freeColor(ColorIndex i);
    void freeColorListSize(const ColorIndex* indices, int count);

    // Properties, preferences and files.
    bool atPropertyChangeToColorMono(ColorIndex property, ColorIndex color, std::uint8_t grayScale);
    void revertToDefaults();
    // A table made from the same defaults takes other's colours at other's indices: the
    // entries it added and its properties' and colours' changes. A program read before
    // any screen was open keeps the indices its objects hold.
    void takeColorsOf(const ColorTable& other);
    // The Custom and Property blocks of a Colors block; all = false (preferences)
    // writes only the properties that differ from their defaults.
    void saveToLevel(Stream* writer, int level) override;
    void saveToLevelAllColors(Stream* writer, int level, bool all) const;
    using Collection::getFrom;
    ColorTable* getFrom(Stream* reader);
    // One colour reference, ending a block that the caller opened with its key.
    void saveColorTo(ColorIndex i, Stream* writer) const;
    ColorIndex getColorFrom(Stream* reader) const;
    // sink answers print: with each line.
    void showColorTableOn(Object* sink) const;

    // Drivers.
    ColorTable* addDriver(Object* driver);
    // Answers nil when the last driver left and the table freed itself.
    ColorTable* removeDriver(Object* driver);
    void updateDisplayDriverTableRepaint(bool repaint);
    void cleanUp();

    // Lists. An entry is on one list at most: appending takes it off the list that
    // holds it, and removing unlinks it from that list whatever list is named.
    void appendColorToList(ColorIndex i, int list);
    void appendColorListToList(int from, int to);
    void removeColorFromList(ColorIndex i, int list);
    void moveColorFromListToList(ColorIndex i, int from, int to);

private:
    // Queues an entry and its shadows for the drivers after its base colour changed.
    void queueWithShadows(ColorIndex i);
    void readProperty(Stream* reader);
    void readCustom(Stream* reader);
    bool mapRGB(ColorIndex i, bool grayLevels, int depth, std::uint8_t* r, std::uint8_t* g,
                std::uint8_t* b) const;

    ColorIndex heads_[numColorLists] = {-1, -1, -1, -1};
    ColorIndex tails_[numColorLists] = {-1, -1, -1, -1};
    bool freeSlots_ = false;
    bool repaintNeeded_ = false;
};

}  // namespace qel
