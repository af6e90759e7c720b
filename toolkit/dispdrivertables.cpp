// DispDriver: the colour and font tables and the forwarders to them.

#include "runtime/owned.h"
#include "toolkit/colortable.h"
#include "toolkit/dispdriver.h"
#include "toolkit/fonttable.h"

namespace qel {

namespace {
// Keeps the low eight bits, so values out of range wrap and are not clamped: 256 gives 0 and -1
// gives 255.
std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
}  // namespace

// Builds both tables and installs them through the setters below. numColors_ must be set before
// the call, since the default colours are made for that count.
DispDriver* DispDriver::initializeScreenDriver() {
    Owned<ColorTable> colors(ColorTable::new_());
    colors->createDefaultColors(numColors_);
    // Owned keeps the table while it is being filled; release then gives it up to the setter,
    // which registers this driver with it.
    colorTable(colors.release());
    Owned<FontTable> fonts(FontTable::new_());
    fonts->createDefaultFontsKanji(isRunningJapaneseWindows());
    fontTable(fonts.release());
    return this;
}

// The driver signs off from the old table before it signs on to the new one. Null is accepted and
// leaves the driver without a table, but the forwarders below use the pointer untested, so a table
// must be in place before they are called.
DispDriver* DispDriver::colorTable(ColorTable* t) {
    if (colorTable_) colorTable_->removeDriver(this);
    colorTable_ = t;
    if (t) t->addDriver(this);
    return this;
}

DispDriver* DispDriver::fontTable(FontTable* t) {
    if (fontTable_) fontTable_->removeDriver(this);
    fontTable_ = t;
    if (t) t->addDriver(this);
    return this;
}

// The name can be that of a setting as well: the modal code passes "Dialog Box Inactive Title
// Bar".
ColorIndex DispDriver::allocColorByName(const char* name) { return colorTable_->allocColorByName(name); }

ColorIndex DispDriver::alloc3dColorsByIndexTsBs(ColorIndex i, ColorIndex* ts, ColorIndex* bs) {
    return colorTable_->alloc3dColorsByIndexTsBs(i, ts, bs);
}

ColorIndex DispDriver::alloc3dColorsByNameTsBs(const char* name, ColorIndex* ts, ColorIndex* bs) {
    return colorTable_->alloc3dColorsByNameTsBs(name, ts, bs);
}

ColorIndex DispDriver::allocColorByRGB(int r, int g, int b) {
    return colorTable_->allocColorByRGB(byte(r), byte(g), byte(b));
}

ColorIndex DispDriver::alloc3dColorsByRGBTsBs(int r, int g, int b, ColorIndex* ts, ColorIndex* bs) {
    return colorTable_->alloc3dColorsByRGBTsBs(byte(r), byte(g), byte(b), ts, bs);
}

const char* DispDriver::nameOfColor(ColorIndex i) const { return colorTable_->nameOfColor(i); }

void DispDriver::freeColor(ColorIndex i) { colorTable_->freeColor(i); }

void DispDriver::saveColorTo(ColorIndex i, Stream* writer) const { colorTable_->saveColorTo(i, writer); }

ColorIndex DispDriver::getColorFrom(Stream* reader) const { return colorTable_->getColorFrom(reader); }

// Grey levels apply on printers and plotters of at most two colours.
bool DispDriver::mapColorIndexToRGB(ColorIndex i, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const {
    // A two-colour printer passes true here; a two-colour screen and a 16-colour printer pass
    // false.
    return colorTable_->mapColorIndexToRGB(i, isPrinter_ && numColors_ <= 2, r, g, b);
}

FontIndex DispDriver::allocFontByPropertyName(const char* name) { return fontTable_->allocFontByPropertyName(name); }

FontIndex DispDriver::allocFontByNamePointSizeBoldItalic(const char* face, int pointSize, bool bold, bool italic) {
    // The size is narrowed to 16 bits: 12 passes unchanged, but 65548 would arrive as 12 too.
    return fontTable_->allocFontByNamePointSizeBoldItalic(face, static_cast<std::int16_t>(pointSize), bold, italic);
}

const char* DispDriver::nameOfFont(FontIndex i) const { return fontTable_->nameOfFont(i); }

void DispDriver::freeFont(FontIndex i) { fontTable_->freeFont(i); }

void DispDriver::saveFontTo(FontIndex i, Stream* writer) const { fontTable_->saveFontTo(i, writer); }

FontIndex DispDriver::getFontFrom(Stream* reader) { return fontTable_->getFontFrom(reader); }

void DispDriver::saveColorTableToLevel(Stream* writer, int level) const { colorTable_->saveToLevel(writer, level); }

void DispDriver::saveFontTableToLevel(Stream* writer, int level) const { fontTable_->saveToLevel(writer, level); }

// This and the five font queries after it are not forwarded to the font table. A driver that is
// asked for them must override them, as the base versions end in subclassResponsibility with the
// selector's name.
const char* DispDriver::fontFamilyName(FontIndex) { subclassResponsibility("fontFamilyName:"); }
bool DispDriver::fontProportional(FontIndex) { subclassResponsibility("fontProportional:"); }
const char* DispDriver::fontWeightName(FontIndex) { subclassResponsibility("fontWeightName:"); }
int DispDriver::fontWeight(FontIndex) { subclassResponsibility("fontWeight:"); }
int DispDriver::fontSlant(FontIndex) { subclassResponsibility("fontSlant:"); }
int DispDriver::fontAscent(FontIndex) { subclassResponsibility("fontAscent:"); }

}  // namespace qel
