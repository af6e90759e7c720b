/*
 * Holds fonts and font properties in one list, where an entry's index is its identity: a property
 * names its base font by index, and so do callers. Fonts are looked up by description and appended
 * when absent, and they are saved by description too, so a saved choice does not depend on the
 * order of the table. Drivers are the table's dependents: a change marks entries dirty, an update
 * message tells the drivers, and cleanAll then clears the marks. The allocating methods and
 * atPropertyChangeToFont send no message themselves.
 */
#include "toolkit/fonttable.h"

#include <string>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "runtime/sctext.h"
#include "toolkit/listingline.h"
#include "toolkit/stdfonts.h"

namespace qel {

QEL_DEFINE_CLASS(FontTable, nullptr,
                 QEL_METHOD("createDefaultFontsKanji:", &FontTable::createDefaultFontsKanji),
                 QEL_METHOD("addPropertyNamed:index:", &FontTable::addPropertyNamedIndex),
                 QEL_METHOD("addHiddenPropertyNamed:index:", &FontTable::addHiddenPropertyNamedIndex),
                 QEL_METHOD("addFont:", &FontTable::addFont),
                 QEL_METHOD("searchForFontPropertyNamed:", &FontTable::searchForFontPropertyNamed),
                 QEL_METHOD("nameOfFont:", &FontTable::nameOfFont),
                 QEL_METHOD("allocFontByPropertyName:", &FontTable::allocFontByPropertyName),
                 QEL_METHOD("freeFont:", &FontTable::freeFont),
                 QEL_METHOD("freeFontList:size:", &FontTable::freeFontListSize),
                 QEL_METHOD("atProperty:changeToFont:", &FontTable::atPropertyChangeToFont),
                 QEL_METHOD("revertToDefaults", &FontTable::revertToDefaults),
                 QEL_METHOD("saveTo:level:allFonts:", &FontTable::saveToLevelAllFonts),
                 QEL_METHOD("getFrom:", static_cast<FontTable* (FontTable::*)(Stream*)>(&FontTable::getFrom)),
                 QEL_METHOD("saveFont:to:", &FontTable::saveFontTo),
                 QEL_METHOD("getFontFrom:", &FontTable::getFontFrom),
                 QEL_METHOD("saveGutsOfFont:to:", &FontTable::saveGutsOfFontTo),
                 QEL_METHOD("showFontTableOn:", &FontTable::showFontTableOn),
                 QEL_METHOD("addDriver:", &FontTable::addDriver),
                 QEL_METHOD("removeDriver:", &FontTable::removeDriver),
                 QEL_METHOD("updateDisplayDriverTable", &FontTable::updateDisplayDriverTable),
                 QEL_METHOD("updateDisplayDriverTableAndRepaint", &FontTable::updateDisplayDriverTableAndRepaint),
                 QEL_METHOD("cleanAll", &FontTable::cleanAll));

namespace {

const char* fonttableTypeWord(int type) {
    switch (type) {
    case fontProperty: return "Property";
    case fontStandard: return "Standard";
    case fontHiddenProperty: return "Hidden Property";
    case fontUnused: return "Unused";
    default: return "Other";
    }
}

const char* charSetWord(int set) {
    switch (set) {
    case charSetUnknown: return "Unknown";
    case charSetAscii: return "Ascii";
    case charSetKanji: return "Kanji";
    case charSetSymbol: return "Symbol";
    default: return "Other";
    }
}

}  // namespace

Object* FontTable::free() {
    // The entries are the table's own, so they go while the collection still holds them.
    freeContents();
    return Collection::free();
}

FontTable* FontTable::createDefaultFontsKanji(bool kanji) {
    const char* mono = kanji ? kanjiFace : latinMonoFace;
    const char* proportional = kanji ? kanjiFace : latinProportionalFace;
    const int charSet = kanji ? charSetKanji : charSetAscii;
    // A property row's base is used as a table index just as it stands, so the standard fonts go
    // in first, in the order of their rows, into an empty table; anything added before them would
    // shift what the properties point at.
    for (const StdFont& f : stdFonts) {
        if (f.face == DefaultFace::gunk)
            addStdFontNamedPointSizeBoldItalicCharSet(gunkFace, f.pointSize, f.bold, false, charSetAscii);
        else
            addStdFontNamedPointSizeBoldItalicCharSet(f.face == DefaultFace::mono ? mono : proportional,
                                                      f.pointSize, f.bold, false, charSet);
    }
    for (const FontPropertyRow& p : fontProperties)
        addProperty(p.name, p.base, p.hidden ? fontHiddenProperty : fontProperty);
    return this;
}

FontIndex FontTable::addStdFontNamedPointSizeBoldItalicCharSet(const char* face, std::int16_t pointSize, bool bold,
                                                               bool italic, int charSet) {
    Owned<Fonts> f(Fonts::new_());
    f->name(face)->fontType(fontStandard)->pointSize(pointSize)->bold(bold)->italic(italic)->charSet(charSet);
    return addFont(f.release());
}

FontIndex FontTable::addStdFontNamedPointSizeBoldItalic(const char* face, std::int16_t pointSize, bool bold,
                                                        bool italic) {
    return addStdFontNamedPointSizeBoldItalicCharSet(face, pointSize, bold, italic, charSetAscii);
}

FontIndex FontTable::addPropertyNamedIndex(const char* name, FontIndex base) {
    return addProperty(name, base, fontProperty);
}

FontIndex FontTable::addHiddenPropertyNamedIndex(const char* name, FontIndex base) {
    return addProperty(name, base, fontHiddenProperty);
}

FontIndex FontTable::addProperty(const char* name, FontIndex base, int type) {
    Owned<Fonts> f(Fonts::new_());
    // Base and default start equal, which is how other methods see that nothing else has been
    // chosen. Size -1 and the unknown character set keep a property from matching a search for a
    // real font.
    f->name(name)->fontType(type)->pointSize(-1)->charSet(charSetUnknown)->baseFont(base)->defaultFont(base);
    return addFont(f.release());
}

FontIndex FontTable::addFont(Fonts* entry) {
    Owned<Fonts> held(entry);  // until the table holds it
    add(entry);
    held.release();
    return size() - 1;
}

// Hidden properties are found too, entries without a name are passed over, and the first match
// wins; -1 means none.
FontIndex FontTable::searchForFontPropertyNamed(const char* name) const {
    for (int i = 0; i < size(); ++i) {
        const Fonts* f = fontAt(i);
        if (f->isProperty() && f->name() && name && sc_strcmp(f->name(), name) == 0) return i;
    }
    return -1;
}

FontIndex FontTable::searchForFontNamedPointSizeBoldItalicCharSet(const char* face, std::int16_t pointSize,
                                                                  bool bold, bool italic, int charSet) const {
    for (int i = 0; i < size(); ++i) {
        const Fonts* f = fontAt(i);
        if (sc_strcmp(f->name(), face) == 0 && f->charSet() == charSet && f->pointSize() == pointSize &&
            f->bold() == bold && f->italic() == italic)
            return i;
    }
    return -1;
}

FontIndex FontTable::searchForFontNamedPointSizeBoldItalic(const char* face, std::int16_t pointSize, bool bold,
                                                           bool italic) const {
    return searchForFontNamedPointSizeBoldItalicCharSet(face, pointSize, bold, italic, charSetAscii);
}

const char* FontTable::nameOfFont(FontIndex i) const { return fontAt(i)->name(); }

FontIndex FontTable::allocFontByPropertyName(const char* name) const {
    const FontIndex i = searchForFontPropertyNamed(name);
    if (i < 0) raiseNamed(this, NamedError::unknownFontProperty, name);
    return i;
}

// Equal descriptions share one entry. A font added here is dirty and the drivers have not been
// told; a caller finds out by comparing size() before and after, as getFontFrom does.
FontIndex FontTable::allocFontByNamePointSizeBoldItalicCharSet(const char* face, std::int16_t pointSize, bool bold,
                                                               bool italic, int charSet) {
    const FontIndex i = searchForFontNamedPointSizeBoldItalicCharSet(face, pointSize, bold, italic, charSet);
    return i >= 0 ? i : addStdFontNamedPointSizeBoldItalicCharSet(face, pointSize, bold, italic, charSet);
}

FontIndex FontTable::allocFontByNamePointSizeBoldItalic(const char* face, std::int16_t pointSize, bool bold,
                                                        bool italic) {
    return allocFontByNamePointSizeBoldItalicCharSet(face, pointSize, bold, italic, charSetAscii);
}

// Returns whether the base changed, so that a caller making several changes can send the drivers
// one update at the end.
bool FontTable::atPropertyChangeToFont(FontIndex property, FontIndex font) {
    Fonts* f = fontAt(property);
    if (!f->isProperty()) raiseNamed(this, NamedError::setOfNonProperty);
    if (font == f->baseFont()) return false;
    f->baseFont(font);
    return true;
}

void FontTable::revertToDefaults() {
    for (int i = 0; i < size(); ++i) {
        Fonts* f = fontAt(i);
        if (f->isProperty() && f->baseFont() != f->defaultFont()) f->baseFont(f->defaultFont());
    }
    updateDisplayDriverTable();
}

// Both tables must begin with the same entries. With 20 entries here and 22 there, the two extra
// ones are appended as 20 and 21, so an index chosen in other means the same font here. Properties
// still at their default in other are not reset here.
void FontTable::takeFontsOf(const FontTable& other) {
    // A driver makes an added font when it first draws in it.
    for (int i = size(); i < other.size(); ++i) {
        const Fonts* f = other.fontAt(i);
        addStdFontNamedPointSizeBoldItalicCharSet(f->name(), f->pointSize(), f->bold(), f->italic(), f->charSet());
    }
    bool changed = false;
    for (int i = 0; i < other.size(); ++i) {
        const Fonts* chosen = other.fontAt(i);
        if (chosen->isProperty() && chosen->baseFont() != chosen->defaultFont())
            changed |= atPropertyChangeToFont(i, chosen->baseFont());
    }
    if (changed) updateDisplayDriverTable();
}

void FontTable::saveToLevel(Stream* writer, int level) { saveToLevelAllFonts(writer, level, true); }

void FontTable::saveToLevelAllFonts(Stream* writer, int level, bool all) const {
    for (int i = 0; i < size(); ++i) {
        const Fonts* f = fontAt(i);
        // Hidden properties are not written; without all, neither are those still at their
        // default.
        if (f->fontType() != fontProperty || (!all && f->baseFont() == f->defaultFont())) continue;
        writer->atPutName(static_cast<std::int16_t>(level), "Property")->putStr(f->name());
        // The base font is written by face, size and style, not by index, since the table that
        // reads it may hold its fonts in another order.
        saveGutsOfFontTo(f->baseFont(), writer);
        writer->closeBlock();
    }
}

void FontTable::saveGutsOfFontTo(FontIndex i, Stream* writer) const {
    const Fonts* f = fontAt(i);
    const char* setWord = nullptr;
    // Ascii writes no word, and readFontBody assumes it when none is found. The switch runs before
    // the first put, so an unknown set raises with nothing of the font written.
    switch (f->charSet()) {
    case charSetAscii: break;
    case charSetKanji: setWord = "kanji"; break;
    case charSetSymbol: setWord = "symbol"; break;
    default: raiseNamed(this, NamedError::unknownFontCharSet);
    }
    writer->putStr(f->name())->putShort(f->pointSize());
    if (f->bold()) writer->putValue("bold");
    if (f->italic()) writer->putValue("italic");
    if (setWord) writer->putValue(setWord);
}

void FontTable::saveFontTo(FontIndex i, Stream* writer) const {
    const Fonts* f = fontAt(i);
    // A property has no face of its own to save; it only refers to another entry.
    if (f->fontType() == fontProperty)
        raiseNamed(this, NamedError::saveOfPropertyFont, f->name());
    saveGutsOfFontTo(i, writer);
    writer->closeBlock();
}

FontTable* FontTable::getFrom(Stream* reader) {
    bool changed = false;
    while (const char* key = reader->nextKey()) {
        if (sc_strcmp(key, "Property") != 0) errorNumberWithStrWithStr(640, "Property", key);
        // The |= still calls readProperty once changed is true, where || would skip the call and
        // lose the remaining properties. findClosure then passes what is left of the block, such
        // as the font of an unknown property.
        changed |= readProperty(reader);
        reader->findClosure();
    }
    if (changed) updateDisplayDriverTable();
    return this;
}

bool FontTable::readProperty(Stream* reader) {
    const FontIndex property = searchForFontPropertyNamed(reader->nextArg());
    // A property this table does not know is ignored; its font is not read, so none is added for
    // it.
    if (property < 0) return false;
    // Taken before the body is read, as reading may append a font, which the drivers must also
    // hear of.
    const int count = size();
    const FontIndex font = readFontBody(reader);
    return atPropertyChangeToFont(property, font) || size() != count;
}

FontIndex FontTable::getFontFrom(Stream* reader) {
    const int count = size();
    const FontIndex font = readFontBody(reader);
    if (size() != count) updateDisplayDriverTable();
    return font;
}

FontIndex FontTable::readFontBody(Stream* reader) {
    // Copied, so that the face does not depend on the reader's buffer while the size and the words
    // are read.
    const std::string face = reader->nextArg();
    const std::int16_t pointSize = reader->nextInt16();
    bool bold = false, italic = false;
    int charSet = charSetAscii;
    // The words may come in any order and unknown ones are passed over; of two character sets the
    // last counts. A face followed by 12, bold and kanji gives size 12, bold, not italic, kanji.
    while (const char* word = reader->optionalArg()) {
        if (sc_strcmp(word, "bold") == 0)
            bold = true;
        else if (sc_strcmp(word, "italic") == 0)
            italic = true;
        else if (sc_strcmp(word, "kanji") == 0)
            charSet = charSetKanji;
        else if (sc_strcmp(word, "symbol") == 0)
            charSet = charSetSymbol;
    }
    return allocFontByNamePointSizeBoldItalicCharSet(face.c_str(), pointSize, bold, italic, charSet);
}

void FontTable::showFontTableOn(Object* sink) const {
    ListingLine line;
    for (int i = 0; i < size(); ++i) {
        const Fonts* f = fontAt(i);
        // A property at index 3 with base 5 prints as "[  3]: Property [name] --> Index (5)"; size
        // and style are shown for standard fonts only.
        line.append("[%3d]: %s", i, fonttableTypeWord(f->fontType()));
        if (f->name()) line.append(" [%s]", f->name());
        if (f->isProperty()) line.append(" --> Index (%d)", f->baseFont());
        if (f->fontType() == fontStandard) {
            line.append(" [%s] <%d pt.>", charSetWord(f->charSet()), f->pointSize());
            if (f->bold()) line.append(" Bold");
            if (f->italic()) line.append(" Italic");
            if (f->dirty()) line.append(" Dirty");
        }
        line.printOn(sink);
    }
}

FontTable* FontTable::addDriver(Object* driver) {
    // The selector is interned on the first call and its id kept for later ones. Only the new
    // driver is sent the message here.
    static const SelectorId update = msgInternSelector("updateHwFontTable")->id;
    addDependent(driver);
    msgSend(driver, update);
    cleanAll();
    return this;
}

// The table lives as long as it has drivers: when the last one leaves, it frees itself and returns
// nullptr, and the caller must not use the old pointer again.
FontTable* FontTable::removeDriver(Object* driver) {
    removeDependent(driver);
    if (dependents() && dependents()->size() > 0) return this;
    free();
    return nullptr;
}

void FontTable::updateDisplayDriverTable() {
    static const SelectorId update = msgInternSelector("updateHwFontTable")->id;
    // The drivers rebuild the entries marked dirty, so the marks may be cleared only after the
    // message has gone out; the other order would hide the changes from them.
    eachDependentPerform(update);
    cleanAll();
}

void FontTable::updateDisplayDriverTableAndRepaint() {
    static const SelectorId update = msgInternSelector("updateHwFontTableAndRepaint")->id;
    eachDependentPerform(update);
    cleanAll();
}

void FontTable::cleanAll() {
    for (int i = 0; i < size(); ++i) fontAt(i)->dirty(false);
}

}  // namespace qel
