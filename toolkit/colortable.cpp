/*
 * Keeps colour entries at fixed indices and passes their changes to the display drivers in
 * batches. New entries and changed base colours go on the pending list, and a bitmap colour whose
 * count falls to 0 goes on the released list. updateDisplayDriverTableRepaint tells the dependents
 * while both lists are still filled, after which cleanUp makes pending entries installed and
 * released ones free slots. The lists are threaded through the entries by index, and an entry's
 * list number says which list to unlink it from. Properties and shadows hold no colour of their
 * own; mapRGB works it out from their base colours.
 */
#include "toolkit/colortable.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "toolkit/listingline.h"
#include "toolkit/stdcolors.h"

namespace qel {

// getFrom: needs its cast because the class also brings in Collection::getFrom.
QEL_DEFINE_CLASS(ColorTable, "[4i][4i]cc",
                 QEL_METHOD("createDefaultColors:", &ColorTable::createDefaultColors),
                 QEL_METHOD("addColor:", &ColorTable::addColor),
                 QEL_METHOD("addShadowColorsForIndex:ts:bs:", &ColorTable::addShadowColorsForIndexTsBs),
                 QEL_METHOD("searchForColorNamed:", &ColorTable::searchForColorNamed),
                 QEL_METHOD("searchForColorByR:G:B:", &ColorTable::searchForColorByRGB),
                 QEL_METHOD("nameOfColor:", &ColorTable::nameOfColor),
                 QEL_METHOD("colorList:", &ColorTable::colorList),
                 QEL_METHOD("repaintNeeded", &ColorTable::repaintNeeded),
                 QEL_METHOD("allocColorByName:", &ColorTable::allocColorByName),
                 QEL_METHOD("alloc3dColorsByName:ts:bs:", &ColorTable::alloc3dColorsByNameTsBs),
                 QEL_METHOD("alloc3dColorsByIndex:ts:bs:", &ColorTable::alloc3dColorsByIndexTsBs),
                 QEL_METHOD("allocColorByR:G:B:", &ColorTable::allocColorByRGB),
                 QEL_METHOD("allocColorList:size:indices:", &ColorTable::allocColorListSizeIndices),
                 QEL_METHOD("freeColor:", &ColorTable::freeColor),
                 QEL_METHOD("freeColorList:size:", &ColorTable::freeColorListSize),
                 QEL_METHOD("atProperty:changeToColor:mono:", &ColorTable::atPropertyChangeToColorMono),
                 QEL_METHOD("revertToDefaults", &ColorTable::revertToDefaults),
                 QEL_METHOD("saveTo:level:allColors:", &ColorTable::saveToLevelAllColors),
                 QEL_METHOD("getFrom:", static_cast<ColorTable* (ColorTable::*)(Stream*)>(&ColorTable::getFrom)),
                 QEL_METHOD("saveColor:to:", &ColorTable::saveColorTo),
                 QEL_METHOD("getColorFrom:", &ColorTable::getColorFrom),
                 QEL_METHOD("showColorTableOn:", &ColorTable::showColorTableOn),
                 QEL_METHOD("addDriver:", &ColorTable::addDriver),
                 QEL_METHOD("removeDriver:", &ColorTable::removeDriver),
                 QEL_METHOD("updateDisplayDriverTableRepaint:", &ColorTable::updateDisplayDriverTableRepaint),
                 QEL_METHOD("cleanUp", &ColorTable::cleanUp),
                 QEL_METHOD("appendColor:toList:", &ColorTable::appendColorToList),
                 QEL_METHOD("appendColorList:toList:", &ColorTable::appendColorListToList),
                 QEL_METHOD("removeColor:fromList:", &ColorTable::removeColorFromList),
                 QEL_METHOD("moveColor:fromList:toList:", &ColorTable::moveColorFromListToList));

namespace {

// Added to or taken from each component of the base colour by the shadow entries.
constexpr int shadowStep = 64;

// Only bitmap entries are released by count; a standard colour whose count is 0 stays.
bool isReleased(const Color* c) { return c->type() == colorBitmap && c->refCount() == 0; }

// For these types r, g and b are the colour itself. Properties and shadows take theirs from a base
// colour, so their own components must not be compared.
bool hasOwnColor(int type) { return type == colorStandard || type == colorCustom || type == colorBitmap; }

const char* typeWord(int type) {
    switch (type) {
    case colorProperty: return "Property";
    case colorHiddenProperty: return "Hidden Property";
    case colorStandard: return "Standard";
    case colorCustom: return "Custom";
    case colorTopShadow: return "Top Shadow";
    case colorBottomShadow: return "Bottom Shadow";
    case colorBitmap: return "Bitmap";
    default: return "Other";
    }
}

// Grey of a level read as a signed byte: negative counts as 0 (white), above 100 as 100.
std::uint8_t grayComponent(std::uint8_t level) {
    // The signed cast turns 128 to 255 negative, and the clamp takes those to 0. Level 25 gives 75
    // * 255 / 100 = 191, and level 100 gives 0, black.
    const int g = std::clamp<int>(static_cast<std::int8_t>(level), 0, 100);
    return static_cast<std::uint8_t>((100 - g) * 255 / 100);
}

}  // namespace

Object* ColorTable::free() {
    freeContents();
    return Collection::free();
}

ColorTable* ColorTable::createDefaultColors(int numColors) {
    // The standard colours go in first, because each property looks up its base by name at the
    // moment it is added.
    for (const StdColor& c : stdColors) addStdColorNamedRGB(c.name, c.r, c.g, c.b);
    for (const ColorProperty& p : colorProperties) {
        const char* base = numColors <= 16 && p.refersTo16 ? p.refersTo16 : p.refersTo;
        addPropertyNamedRefersToMonoHiddenUxOnly(p.name, base, p.grayScale, p.kind == PropertyKind::hidden,
                                                 p.kind == PropertyKind::menu);
    }
    // The indices are not needed here: the calls are made so that these entries have their shadows
    // from the start.
    ColorIndex ts, bs;
    for (const char* name : {"Object", "Object Title", "Dialog Box", "Dialog Box Title Bar", "Red"})
        alloc3dColorsByNameTsBs(name, &ts, &bs);
    // Does nothing if the shadow calls above have already emptied the pending list.
    updateDisplayDriverTableRepaint(false);
    return this;
}

// The entry is owned here while its name is set, then passes to addColor, which owns it from its
// first line.
ColorIndex ColorTable::addStdColorNamedRGB(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Owned<Color> c(Color::new_());
    c->name(name)->type(colorStandard)->setRGB(r, g, b);
    return addColor(c.release());
}

ColorIndex ColorTable::addCustomColorNamedRGB(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Owned<Color> c(Color::new_());
    c->name(name)->type(colorCustom)->setRGB(r, g, b);
    return addColor(c.release());
}

// The entry starts with a count of 0, so the caller must raise it before the next
// freeColorListSize, whose sweep would release it.
ColorIndex ColorTable::addBitmapColorByRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return addColor(Color::new_()->type(colorBitmap)->setRGB(r, g, b));
}

ColorIndex ColorTable::addPropertyNamedRefersToMonoHiddenUxOnly(const char* name, const char* base,
                                                                std::uint8_t grayScale, bool hidden, bool uxOnly) {
    // An unknown base name gives -1, which becomes entry 0.
    const ColorIndex baseIndex = std::max(searchForColorNamed(base), 0);
    Owned<Color> c(Color::new_());
    c->name(name)->type(hidden ? colorHiddenProperty : colorProperty);
    c->grayScale(grayScale)->defaultGrayScale(grayScale)->uxOnly(uxOnly);
    // Both start out equal; revertToDefaults and the preferences writer later compare them to tell
    // whether the property was changed.
    c->baseColor(baseIndex)->defaultColor(baseIndex);
    return addColor(c.release());
}

ColorIndex ColorTable::addColor(Color* entry) {
    Owned<Color> held(entry);  // until the table holds it
    ColorIndex slot = -1;
    // freeSlots_ is set by cleanUp and cleared when a scan finds no free slot, so a full table is
    // not searched at every addition.
    if (freeSlots_) {
        for (int i = 0; i < size() && slot < 0; ++i)
            if (colorAt(i)->type() == colorOther) slot = i;
        if (slot < 0) freeSlots_ = false;
    }
    if (slot >= 0) {
        // A released entry's object stays in its slot until it is replaced here, which keeps the
        // other indices from shifting.
        colorAt(slot)->free();
        atPut(slot, held.release());
    } else {
        // The guard lets go only after add has returned, so the entry is still freed if add raises
        // an error.
        add(entry);
        held.release();
        slot = size() - 1;
    }
    appendColorToList(slot, pendingList);
    return slot;
}

void ColorTable::addShadowColorsForIndexTsBs(ColorIndex i, ColorIndex* ts, ColorIndex* bs) {
    Color* c = colorAt(i);
    // The pair is made once and then shared: later calls for the same entry return the same two
    // indices. The shadows record only their base, so they follow it when its colour changes.
    if (!c->hasShadows()) {
        const ColorIndex top = addColor(Color::new_()->type(colorTopShadow)->baseColor(i));
        const ColorIndex bottom = addColor(Color::new_()->type(colorBottomShadow)->baseColor(i));
        c->topShadowBottomShadow(top, bottom);
        updateDisplayDriverTableRepaint(false);
    }
    *ts = c->topShadow();
    *bs = c->bottomShadow();
}

// The first match wins, and unnamed entries such as bitmap colours and shadows are passed over. A
// null name answers -1.
ColorIndex ColorTable::searchForColorNamed(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < size(); ++i) {
        const char* own = colorAt(i)->name();
        if (own && std::strcmp(own, name) == 0) return i;
    }
    return -1;
}

// Properties and shadows never match, even if they are drawn in this colour, because they could
// later change with their base.
ColorIndex ColorTable::searchForColorByRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    for (int i = 0; i < size(); ++i) {
        const Color* c = colorAt(i);
        if (hasOwnColor(c->type()) && c->r() == r && c->g() == g && c->b() == b) return i;
    }
    return -1;
}

const char* ColorTable::nameOfColor(ColorIndex i) const { return colorAt(i)->name(); }

bool ColorTable::mapColorIndexToRGB(ColorIndex i, bool grayLevels, std::uint8_t* r, std::uint8_t* g,
                                    std::uint8_t* b) const {
    return mapRGB(i, grayLevels, size(), r, g, b);
}

// depth counts down from the table size as bases are followed. With grayLevels set, a property's
// own grey level ends the chain early, so a shadow built on that property starts from the grey.
// False means the chain ended in a free slot, and then r, g and b are left unset.
bool ColorTable::mapRGB(ColorIndex i, bool grayLevels, int depth, std::uint8_t* r, std::uint8_t* g,
                        std::uint8_t* b) const {
    const Color* c = colorAt(i);
    // A chain of base colours longer than the table is a cycle that a colour block
    // can make (a property re-pointed to itself): the entry's own colour ends it.
    if (depth < 0) {
        c->getRGB(r, g, b);
        return true;
    }
    switch (c->type()) {
    case colorProperty:
    case colorHiddenProperty:
        if (grayLevels && c->grayScale() != noGrayScale) {
            *r = *g = *b = grayComponent(c->grayScale());
            return true;
        }
        return mapRGB(c->baseColor(), grayLevels, depth - 1, r, g, b);
    case colorTopShadow:
    case colorBottomShadow: {
        if (!mapRGB(c->baseColor(), grayLevels, depth - 1, r, g, b)) return false;
        // Each component is limited to 0 to 255. A base of 100, 200, 250 gives a top shadow of
        // 164, 255, 255 and a bottom shadow of 36, 136, 186.
        const int step = c->type() == colorTopShadow ? shadowStep : -shadowStep;
        for (std::uint8_t* v : {r, g, b}) *v = static_cast<std::uint8_t>(std::clamp(*v + step, 0, 255));
        return true;
    }
    case colorOther: return false;
    default: c->getRGB(r, g, b); return true;
    }
}

// Adds nothing and counts nothing: an unknown name answers entry 0, so the result is a usable
// index but no proof that the name exists.
ColorIndex ColorTable::allocColorByName(const char* name) { return std::max(searchForColorNamed(name), 0); }

ColorIndex ColorTable::alloc3dColorsByNameTsBs(const char* name, ColorIndex* ts, ColorIndex* bs) {
    const ColorIndex i = searchForColorNamed(name);
    if (i < 0) {
        *ts = *bs = 0;
        return 0;
    }
    return alloc3dColorsByIndexTsBs(i, ts, bs);
}

// The colour is counted once by allocColorByRGB, so a caller done with it owes one freeColor for
// the returned index. The shadows are not counted.
ColorIndex ColorTable::alloc3dColorsByRGBTsBs(std::uint8_t r, std::uint8_t g, std::uint8_t b, ColorIndex* ts,
                                              ColorIndex* bs) {
    return alloc3dColorsByIndexTsBs(allocColorByRGB(r, g, b), ts, bs);
}

ColorIndex ColorTable::alloc3dColorsByIndexTsBs(ColorIndex i, ColorIndex* ts, ColorIndex* bs) {
    addShadowColorsForIndexTsBs(i, ts, bs);
    return i;
}

ColorIndex ColorTable::allocColorByRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::uint8_t rgb[3] = {r, g, b};
    ColorIndex i = 0;
    allocColorListSizeIndices(rgb, 1, &i);
    return i;
}

void ColorTable::allocColorListSizeIndices(const std::uint8_t* rgb, int count, ColorIndex* indices) {
    for (int k = 0; k < count; ++k, rgb += 3) {
        // An existing standard or custom colour is used before a bitmap entry is made. Each triple
        // is looked up after the previous one was added, so a colour given twice gets one entry
        // with a count of 2.
        ColorIndex i = searchForColorByRGB(rgb[0], rgb[1], rgb[2]);
        if (i < 0) i = addBitmapColorByRGB(rgb[0], rgb[1], rgb[2]);
        Color* c = colorAt(i);
        c->refCount(c->refCount() + 1);
        indices[k] = i;
    }
    // One update after the loop lets the drivers learn the whole list in a single batch.
    updateDisplayDriverTableRepaint(false);
}

void ColorTable::freeColor(ColorIndex i) { freeColorListSize(&i, 1); }

void ColorTable::freeColorListSize(const ColorIndex* indices, int count) {
    for (int k = 0; k < count; ++k) {
        // All counts are lowered before any entry is examined, so that the test below sees the
        // final state of its neighbours. Colours of other types are not counted down and never
        // leave the table this way.
        Color* c = colorAt(indices[k]);
        if (c->type() == colorBitmap) c->refCount(c->refCount() - 1);
    }
    // Releasing an entry that is followed by one still in use leaves a hole in the
    // drivers' colours, so they repaint.
    bool repaint = false;
    // This must run before the move below, which rewrites the next links. With bitmap entries 20
    // and 21 adjacent at the end of the list, freeing 20 alone asks for a repaint; freeing both
    // does not.
    for (int k = 0; k < count && !repaint; ++k) {
        const Color* c = colorAt(indices[k]);
        repaint = isReleased(c) && c->next() != -1 && !isReleased(colorAt(c->next()));
    }
    // Going through the table instead of the given indices moves an entry once even if it was
    // listed twice.
    for (int i = 0; i < size(); ++i)
        if (isReleased(colorAt(i))) moveColorFromListToList(i, installedList, releasedList);
    updateDisplayDriverTableRepaint(repaint);
}

// Answers true if the base colour changed and the entry was queued. The drivers are not told here:
// the caller makes its changes and then calls updateDisplayDriverTableRepaint. Hidden properties
// are refused too.
bool ColorTable::atPropertyChangeToColorMono(ColorIndex property, ColorIndex color, std::uint8_t grayScale) {
    Color* c = colorAt(property);
    if (c->type() != colorProperty) raiseNamed(this, NamedError::setOfNonProperty);
    // The grey level is stored before the early return, so a change of grey alone takes effect but
    // answers false.
    c->grayScale(grayScale);
    if (color == c->baseColor()) return false;
    c->baseColor(color);
    queueWithShadows(property);
    return true;
}

void ColorTable::revertToDefaults() {
    for (int i = 0; i < size(); ++i) {
        Color* c = colorAt(i);
        if (!c->isProperty()) continue;
        // Only properties whose base really differs are queued, so the drivers are not told of
        // unchanged ones.
        if (c->baseColor() != c->defaultColor()) {
            c->baseColor(c->defaultColor());
            queueWithShadows(i);
        }
        c->grayScale(c->defaultGrayScale());
    }
    updateDisplayDriverTableRepaint(false);
}

void ColorTable::takeColorsOf(const ColorTable& other) {
    // Twins land at other's indices only while this table has no free slot, since addColor fills
    // those first. Their links belong to other's lists and are cleared before they are added.
    for (int i = size(); i < other.size(); ++i) {
        auto* twin = static_cast<Color*>(other.colorAt(i)->copy());
        twin->prevNext(-1, -1)->listNumber(-1);
        addColor(twin);
    }
    // Both tables are compared index by index. Entries of different types are left alone, and the
    // twins just added already agree with their originals.
    for (int i = 0; i < other.size(); ++i) {
        const Color* read = other.colorAt(i);
        Color* own = colorAt(i);
        if (read->isProperty() && own->isProperty()) {
            // A property the program left alone keeps this table's choice.
            if (read->baseColor() != read->defaultColor() && read->baseColor() != own->baseColor()) {
                own->baseColor(read->baseColor());
                queueWithShadows(i);
            }
            if (read->grayScale() != read->defaultGrayScale()) own->grayScale(read->grayScale());
        } else if (hasOwnColor(read->type()) && read->type() == own->type() &&
                   (read->r() != own->r() || read->g() != own->g() || read->b() != own->b())) {
            own->setRGB(read->r(), read->g(), read->b());
            queueWithShadows(i);
        }
    }
    updateDisplayDriverTableRepaint(false);
}

void ColorTable::saveToLevel(Stream* writer, int level) { saveToLevelAllColors(writer, level, true); }

// Custom colours come first, and are written whatever all says, because getFrom resolves a
// property's colour by name and must already know it.
void ColorTable::saveToLevelAllColors(Stream* writer, int level, bool all) const {
    const auto at = static_cast<std::int16_t>(level);
    for (int i = 0; i < size(); ++i) {
        const Color* c = colorAt(i);
        if (c->type() != colorCustom) continue;
        writer->atPutName(at, "Custom")->putStr(c->name());
        writer->putShort(c->r())->putShort(c->g())->putShort(c->b())->closeBlock();
    }
    for (int i = 0; i < size(); ++i) {
        const Color* c = colorAt(i);
        if (c->type() != colorProperty) continue;
        if (!all && c->baseColor() == c->defaultColor() && c->grayScale() == c->defaultGrayScale()) continue;
        writer->atPutName(at, "Property")->putStr(c->name())->putStr(nameOfColor(c->baseColor()));
        // The block is optional: without it readProperty restores noGrayScale. The level is
        // written as a signed number, which the cast to a byte on reading turns back into the same
        // value.
        if (c->grayScale() != noGrayScale)
            writer->putValue("bwGrayScale")->putShort(static_cast<std::int8_t>(c->grayScale()));
        writer->closeBlock();
    }
}

// findClosure ends each block whatever was read of it, so an unknown key, or a property that gave
// up halfway, does not disturb the next block. The drivers are told once, at the end.
ColorTable* ColorTable::getFrom(Stream* reader) {
    while (const char* key = reader->nextKey()) {
        if (std::strcmp(key, "Property") == 0)
            readProperty(reader);
        else if (std::strcmp(key, "Custom") == 0)
            readCustom(reader);
        else
            errorNumberWithStrWithStr(640, "Property", key);
        reader->findClosure();
    }
    updateDisplayDriverTableRepaint(false);
    return this;
}

void ColorTable::readProperty(Stream* reader) {
    // A property this table does not have is skipped without a message, whereas an unknown colour
    // value is reported and the property keeps its old base.
    const ColorIndex property = searchForColorNamed(reader->nextArg());
    if (property < 0) return;
    const char* name = reader->nextArg();
    const ColorIndex base = searchForColorNamed(name);
    if (base < 0) {
        cautionWithStr("Color Value '%s' not found", name);
        return;
    }
    Color* c = colorAt(property);
    if (base != c->baseColor()) {
        c->baseColor(base);
        queueWithShadows(property);
    }
    // The optional word has to be read even when the base is unchanged, since the grey level may
    // differ on its own.
    const char* word = reader->optionalArg();
    const bool gray = word && std::strcmp(word, "bwGrayScale") == 0;
    c->grayScale(gray ? static_cast<std::uint8_t>(reader->nextInt16()) : noGrayScale);
}

void ColorTable::readCustom(Stream* reader) {
    // The name is copied so that it outlasts the three reads that follow.
    const std::string name = reader->nextArg();
    const auto r = static_cast<std::uint8_t>(reader->nextInt16());
    const auto g = static_cast<std::uint8_t>(reader->nextInt16());
    const auto b = static_cast<std::uint8_t>(reader->nextInt16());
    // A known name is recoloured in place, so the indices that views hold for it stay valid.
    const ColorIndex i = searchForColorNamed(name.c_str());
    if (i >= 0)
        colorAt(i)->setRGB(r, g, b);
    else
        addCustomColorNamedRGB(name.c_str(), r, g, b);
}

void ColorTable::saveColorTo(ColorIndex i, Stream* writer) const {
    // A visible property is never written by its name.
    const Color* c = colorAt(i);
    writer->putStr(c->type() == colorProperty ? "Light Blue Gray" : c->name())->closeBlock();
}

// An unknown name is reported and answers entry 0, so that reading can go on.
ColorIndex ColorTable::getColorFrom(Stream* reader) const {
    const char* name = reader->nextArg();
    const ColorIndex i = searchForColorNamed(name);
    if (i >= 0) return i;
    cautionWithStrWithStr("Color %s%s", name, " not found.");
    return 0;
}

// A shadow's colour is computed from its base, so the drivers must map it again along with the
// entry. Index 0 means there is no shadow.
void ColorTable::queueWithShadows(ColorIndex i) {
    const Color* c = colorAt(i);
    moveColorFromListToList(i, installedList, pendingList);
    if (c->topShadow() != 0) moveColorFromListToList(c->topShadow(), installedList, pendingList);
    if (c->bottomShadow() != 0) moveColorFromListToList(c->bottomShadow(), installedList, pendingList);
}

void ColorTable::showColorTableOn(Object* sink) const {
    ListingLine line;
    long independent = 0, reference = 0;
    // Follows the installed list, so the lines come in list order, not index order, and entries
    // still pending are not shown.
    for (ColorIndex i = heads_[installedList]; i >= 0; i = colorAt(i)->next()) {
        const Color* c = colorAt(i);
        line.append("[%3d]: %s", i, typeWord(c->type()));
        if (c->name()) line.append(" [%s]", c->name());
        if (hasOwnColor(c->type())) {
            line.append(" --> <%d,%d,%d>", c->r(), c->g(), c->b());
            ++independent;
        } else {
            line.append(" --> Index (%d)", c->baseColor());
            if (const char* base = c->baseColor() >= 0 ? nameOfColor(c->baseColor()) : nullptr)
                line.append(" [%s]", base);
            ++reference;
        }
        if (c->type() == colorBitmap) line.append(" (refCnt:%d)", c->refCount());
        line.printOn(sink);
    }
    line.printOn(sink);
    line.append("Num independent colors = %ld, num reference colors = %ld", independent, reference).printOn(sink);
}

ColorTable* ColorTable::addDriver(Object* driver) {
    static const SelectorId update = msgInternSelector("updateHwColorTable")->id;
    addDependent(driver);
    // The new driver alone is shown the installed entries as if they were pending.
    const ColorIndex head = heads_[pendingList], tail = tails_[pendingList];
    // The entries' list numbers are not changed by this swap, so the driver may read the lists
    // during the call but must not move entries between them.
    heads_[pendingList] = heads_[installedList];
    tails_[pendingList] = tails_[installedList];
    heads_[installedList] = tails_[installedList] = -1;
    repaintNeeded_ = false;
    msgSend(driver, update);
    // The saved pending entries return to their list; the new driver hears of them with the others
    // at the next update.
    heads_[installedList] = heads_[pendingList];
    tails_[installedList] = tails_[pendingList];
    heads_[pendingList] = head;
    tails_[pendingList] = tail;
    return this;
}

// The table frees itself with its last dependent, so the caller must go on with the returned
// pointer and not with the old one.
ColorTable* ColorTable::removeDriver(Object* driver) {
    removeDependent(driver);
    if (dependents() && dependents()->size() > 0) return this;
    free();
    return nullptr;
}

void ColorTable::updateDisplayDriverTableRepaint(bool repaint) {
    static const SelectorId update = msgInternSelector("updateHwColorTable")->id;
    // With nothing pending or released the drivers are not called, and a requested repaint is
    // dropped as well.
    if (heads_[pendingList] < 0 && heads_[releasedList] < 0) return;
    // Set before the dependents are called, so that they can ask repaintNeeded while they update.
    repaintNeeded_ = repaint;
    eachDependentPerform(update);
    cleanUp();
}

// Must come after the drivers have read the lists, because it empties both the pending and the
// released one.
void ColorTable::cleanUp() {
    appendColorListToList(pendingList, installedList);
    for (ColorIndex i = heads_[releasedList]; i >= 0;) {
        Color* c = colorAt(i);
        // The next index is taken before the links are cleared, or the walk would stop at the
        // first entry.
        i = c->next();
        // The free type marks the slot for addColor, and mapRGB then answers false for it.
        c->type(colorOther)->prevNext(-1, -1)->listNumber(-1);
        freeSlots_ = true;
    }
    heads_[releasedList] = tails_[releasedList] = -1;
}

void ColorTable::appendColorToList(ColorIndex i, int list) {
    Color* c = colorAt(i);
    removeColorFromList(i, list);
    // Read after the removal, which may itself have changed the tail. On a list of 4, 7, appending
    // 4 again gives 7, 4.
    const ColorIndex tail = tails_[list];
    c->prevNext(tail, -1)->listNumber(list);
    if (tail < 0)
        heads_[list] = i;
    else
        colorAt(tail)->prevNext(colorAt(tail)->prev(), i);
    tails_[list] = i;
}

void ColorTable::appendColorListToList(int from, int to) {
    const ColorIndex head = heads_[from];
    if (head < 0) return;
    // Each entry's list number has to follow the move, because removal relies on it to find the
    // right head and tail. The two lists must be different.
    for (ColorIndex i = head; i >= 0; i = colorAt(i)->next()) colorAt(i)->listNumber(to);
    const ColorIndex tail = tails_[to];
    if (tail < 0)
        heads_[to] = head;
    else
        colorAt(tail)->prevNext(colorAt(tail)->prev(), head);
    // Joins the chains from the other side. Appending 8, 9 to 2, 5 links 5 to 8 and 8 back to 5,
    // giving 2, 5, 8, 9.
    colorAt(head)->prevNext(tail, colorAt(head)->next());
    tails_[to] = tails_[from];
    heads_[from] = tails_[from] = -1;
}

// The entry is unlinked from the list that holds it, whatever list is named: a
// property changed twice between driver updates is already pending, not installed.
void ColorTable::removeColorFromList(ColorIndex i, int) {
    Color* c = colorAt(i);
    if (const int list = c->listNumber(); list >= 0) {
        // An entry without a neighbour on one side is the head or tail there, so the list's own
        // end is moved instead of a link. Removing a sole entry sets both ends to -1.
        const ColorIndex prev = c->prev(), next = c->next();
        if (prev < 0)
            heads_[list] = next;
        else
            colorAt(prev)->prevNext(colorAt(prev)->prev(), next);
        if (next < 0)
            tails_[list] = prev;
        else
            colorAt(next)->prevNext(prev, colorAt(next)->next());
    }
    c->prevNext(-1, -1)->listNumber(-1);
}

// The source list is not needed, since appending first unlinks the entry from wherever it is. An
// entry on no list is simply appended.
void ColorTable::moveColorFromListToList(ColorIndex i, int, int to) { appendColorToList(i, to); }

}  // namespace qel
