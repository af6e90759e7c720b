/*
 * The tests cover the font table itself: its default entries, the reuse of equal fonts, properties
 * that point at base fonts, and the updates sent to drivers. Entries are known by index, so much
 * here checks that an index keeps its meaning when fonts are added, freed or taken over from
 * another table. Changes set a dirty flag on an entry, and a driver update reports the flagged
 * entries and clears them. A watcher driver logs those updates, and tests attach it only where
 * they need it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/testsupport/raised.h"
#include "toolkit/fonttable.h"
#include "toolkit/tests/tablewatcher.h"

namespace qel {
namespace {

// Entry 0, eight base fonts at 1 to 8 and 24 properties at 9 to 32. The first font a test adds
// therefore gets index 33.
constexpr int defaultFonts = 33;

class FontTableTest : public ::testing::Test {
protected:
    void SetUp() override { table = makeTable(false); }
    void TearDown() override {
        // The pointer is null when a test has already let the table go by removing its last
        // driver.
        if (table) table->free();
        watcher->free();
    }
    // Static and independent of the fixture's own table, so a test can make a second one; the
    // caller frees it.
    static FontTable* makeTable(bool kanji) {
        auto* t = FontTable::new_();
        t->createDefaultFontsKanji(kanji);
        return t;
    }
    // Kept out of SetUp because attaching rebuilds the driver's fonts and clears the dirty flags.
    // The update this causes is dropped from the log.
    void attach() {
        watcher->fonts = table;
        table->addDriver(watcher);
        watcher->fontUpdates.clear();
    }
    FontIndex property(const char* name) const { return table->searchForFontPropertyNamed(name); }

    FontTable* table = nullptr;
    TableWatcher* watcher = TableWatcher::new_();
};

TEST_F(FontTableTest, DefaultBaseFontsDependOnTheLanguage) {
    struct Row {
        int index;
        const char* latin;
        int size;
        bool bold;
    };
    const Row rows[] = {{1, "Courier New", 15, true}, {2, "Courier New", 23, true}, {3, "Arial", 14, false},
                        {4, "Arial", 18, false},      {5, "Arial", 12, false},      {6, "Arial", 10, true},
                        {7, "Courier New", 14, false}, {8, "Courier New", 12, false}};
    FontTable* kanji = makeTable(true);
    ASSERT_EQ(table->size(), defaultFonts);
    ASSERT_EQ(kanji->size(), defaultFonts);
    // Entry 0 is the same in both languages, unlike the base fonts below.
    for (FontTable* t : {table, kanji}) {
        EXPECT_STREQ(t->nameOfFont(0), "GUNK");
        EXPECT_EQ(t->fontAt(0)->pointSize(), 4);
        EXPECT_EQ(t->fontAt(0)->charSet(), charSetAscii);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        // Size and weight do not depend on the language; only the face name and char set do.
        for (FontTable* t : {table, kanji}) {
            const Fonts* f = t->fontAt(row.index);
            EXPECT_EQ(f->fontType(), fontStandard);
            EXPECT_EQ(f->pointSize(), row.size);
            EXPECT_EQ(f->bold(), row.bold);
            EXPECT_FALSE(f->italic());
        }
        EXPECT_STREQ(table->nameOfFont(row.index), row.latin);
        EXPECT_EQ(table->fontAt(row.index)->charSet(), charSetAscii);
        EXPECT_STREQ(kanji->nameOfFont(row.index), "ＭＳ 明朝");
        EXPECT_EQ(kanji->fontAt(row.index)->charSet(), charSetKanji);
    }
    kanji->free();
}

TEST_F(FontTableTest, PropertiesReferToTheirBaseFonts) {
    struct Row {
        int index;
        const char* name;
        int base;
        int type;
    };
    const Row rows[] = {{9, "Menu Text", 3, fontProperty},
                        {11, "Object Text", 5, fontProperty},
                        {27, "Graph Scale Label Text", 6, fontProperty},
                        {28, "Instrument Driver 9x15 Text", 1, fontHiddenProperty},
                        {32, "Window Title Bar Text", 3, fontHiddenProperty}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(property(row.name), row.index);
        const Fonts* f = table->fontAt(row.index);
        EXPECT_EQ(f->fontType(), row.type);
        EXPECT_EQ(f->baseFont(), row.base);
        // The default is stored beside the current choice, which gives revertToDefaults something
        // to return to.
        EXPECT_EQ(f->defaultFont(), row.base);
        // A property has no size or char set of its own; these values mark them as unset, and the
        // real ones come from the base font.
        EXPECT_EQ(f->pointSize(), -1);
        EXPECT_EQ(f->charSet(), charSetUnknown);
    }
    // Base font 4 is there for use, yet no property points at it by default.
    for (int i = 9; i < defaultFonts; ++i) EXPECT_NE(table->fontAt(i)->baseFont(), 4);
    EXPECT_EQ(property("Arial"), -1);  // base fonts are no properties
}

TEST_F(FontTableTest, AllocationByFaceReusesEqualEntries) {
    attach();
    EXPECT_EQ(table->allocFontByNamePointSizeBoldItalic("Arial", 12, false, false), 5);
    // The char set is part of what makes two fonts equal, so the same face, size and style with
    // another char set is a new entry.
    EXPECT_EQ(table->allocFontByNamePointSizeBoldItalicCharSet("Arial", 12, false, false, charSetSymbol), 33);
    EXPECT_EQ(table->allocFontByNamePointSizeBoldItalic("Arial", 12, false, true), 34);
    // Asking again for a font added a moment ago finds it and adds nothing.
    EXPECT_EQ(table->allocFontByNamePointSizeBoldItalic("Arial", 12, false, true), 34);
    EXPECT_EQ(table->allocFontByNamePointSizeBoldItalic("arial", 12, false, false), 35);  // exact names
    EXPECT_EQ(table->size(), 36);
    EXPECT_TRUE(table->fontAt(34)->dirty());
    EXPECT_TRUE(watcher->fontUpdates.empty());  // new fonts wait for the next update

    table->freeFont(34);
    // Freeing a font leaves its slot in place, so entry 35 keeps its index and anyone still
    // holding 34 finds the same face.
    EXPECT_EQ(table->size(), 36);
    EXPECT_STREQ(table->nameOfFont(34), "Arial");
}

TEST_F(FontTableTest, PropertiesAreAllocatedByName) {
    // The answer is the property's own index, not that of its base font, so whoever holds it
    // follows later changes of the property. Hidden properties are found the same way.
    EXPECT_EQ(table->allocFontByPropertyName("Dialog Box Text"), 20);
    EXPECT_EQ(table->allocFontByPropertyName("Status Bar Text"), 31);
    const Raised r = raised([&] { table->allocFontByPropertyName("Marquee Text"); });
    EXPECT_EQ(r.code, 999);
    EXPECT_EQ(r.message, "Internal Error:  Request for nonexistent font property name: Marquee Text");
}

TEST_F(FontTableTest, RepointingMarksThePropertyDirtyUntilTheDriversRebuild) {
    attach();
    const FontIndex objectText = property("Object Text");
    EXPECT_TRUE(table->atPropertyChangeToFont(objectText, 8));
    // Pointing a property at the font it already has reports no change.
    EXPECT_FALSE(table->atPropertyChangeToFont(objectText, 8));
    EXPECT_TRUE(table->atPropertyChangeToFont(property("Status Bar Text"), 1));
    table->updateDisplayDriverTableAndRepaint();
    ASSERT_EQ(watcher->fontUpdates.size(), 1u);
    // Both changes are gathered into one update, which then clears the flags.
    EXPECT_EQ(watcher->fontUpdates[0].dirty, (std::vector<int>{11, 31}));
    EXPECT_TRUE(watcher->fontUpdates[0].repaint);
    EXPECT_FALSE(table->fontAt(objectText)->dirty());

    // Reverting sends its own update without being asked, covers just the two properties that had
    // moved, and requests no repaint.
    table->revertToDefaults();
    ASSERT_EQ(watcher->fontUpdates.size(), 2u);
    EXPECT_EQ(watcher->fontUpdates[1].dirty, (std::vector<int>{11, 31}));
    EXPECT_FALSE(watcher->fontUpdates[1].repaint);
    EXPECT_EQ(table->fontAt(objectText)->baseFont(), 5);

    // Entry 5 is a standard font, and only properties can be pointed elsewhere.
    const Raised r = raised([&] { table->atPropertyChangeToFont(5, 3); });
    EXPECT_EQ(r.code, 999);
    EXPECT_EQ(r.message, "Internal Error:  Bad offset for set property");
}

// A program read before the screen opened holds indices into the table it was read with:
// the screen's table takes its fonts there, and its properties' choices, while a property
// the program left alone keeps the screen's own choice.
TEST_F(FontTableTest, AScreensTableTakesTheFontsReadBeforeItAtTheirIndices) {
    FontTable* read = makeTable(false);
    const FontIndex big = read->allocFontByNamePointSizeBoldItalic("Helvetica", 30, true, false);
    const FontIndex symbol = read->allocFontByNamePointSizeBoldItalicCharSet("Times", 9, false, true, charSetSymbol);
    const FontIndex dialogText = read->searchForFontPropertyNamed("Dialog Box Text");
    // The program's own choice: this property must arrive pointing at the added font.
    read->atPropertyChangeToFont(dialogText, symbol);
    const FontIndex statusText = property("Status Bar Text");
    // The screen's choice, made for a property that the program's table leaves at its default.
    table->atPropertyChangeToFont(statusText, 1);
    attach();

    table->takeFontsOf(*read);
    // Equal sizes show that the two added fonts were appended and no others, which is what lets
    // them keep indices 33 and 34.
    ASSERT_EQ(table->size(), read->size());
    for (const FontIndex i : {big, symbol}) {
        SCOPED_TRACE(i);
        const Fonts* f = table->fontAt(i);
        EXPECT_STREQ(f->name(), read->fontAt(i)->name());
        EXPECT_EQ(f->pointSize(), read->fontAt(i)->pointSize());
        EXPECT_EQ(f->bold(), read->fontAt(i)->bold());
        EXPECT_EQ(f->italic(), read->fontAt(i)->italic());
        EXPECT_EQ(f->charSet(), read->fontAt(i)->charSet());
        EXPECT_EQ(f->fontType(), fontStandard);
    }
    EXPECT_EQ(table->fontAt(dialogText)->baseFont(), symbol);
    // The program's table still had the default here, so taking its fonts did not overwrite the
    // screen's choice.
    EXPECT_EQ(table->fontAt(statusText)->baseFont(), 1);
    // The repointed property is drawn anew.
    ASSERT_EQ(watcher->fontUpdates.size(), 1u);
    EXPECT_NE(std::ranges::find(watcher->fontUpdates[0].dirty, dialogText), watcher->fontUpdates[0].dirty.end());

    // Taken twice, nothing is added again.
    table->takeFontsOf(*read);
    EXPECT_EQ(table->size(), read->size());
    read->free();
}

// Most setters compare before they flag, but two do not follow that rule: setting a name flags the
// entry even when the text is equal, and setting the default font never does, since it does not
// alter what is drawn now.
TEST_F(FontTableTest, SettersMarkAnEntryDirtyOnlyWhenTheValueChanges) {
    struct Case {
        const char* what;
        std::function<void(Fonts*)> set;
        bool dirty;
    };
    const Case cases[] = {
        {"same size", [](Fonts* f) { f->pointSize(12); }, false},
        {"new size", [](Fonts* f) { f->pointSize(13); }, true},
        {"same bold", [](Fonts* f) { f->bold(false); }, false},
        {"italic", [](Fonts* f) { f->italic(true); }, true},
        {"char set", [](Fonts* f) { f->charSet(charSetSymbol); }, true},
        {"same type", [](Fonts* f) { f->fontType(fontStandard); }, false},
        {"base font", [](Fonts* f) { f->baseFont(2); }, true},
        {"same name", [](Fonts* f) { f->name("Arial"); }, true},
        {"default font", [](Fonts* f) { f->defaultFont(2); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fonts* f = table->fontAt(5);
        // Entries of a new table start out dirty, so the flag is cleared first to show the
        // setter's effect alone.
        f->dirty(false);
        c.set(f);
        EXPECT_EQ(f->dirty(), c.dirty);
        // Each case gets a new table, so a value set by one cannot turn the next one's change into
        // no change.
        table->free();
        table = makeTable(false);
    }
}

TEST_F(FontTableTest, DriversRebuildOnAttachingAndTheLastOneFreesTheTable) {
    watcher->fonts = table;
    table->addDriver(watcher);
    ASSERT_EQ(watcher->fontUpdates.size(), 1u);
    // The first driver has built nothing yet, so every entry is reported to it.
    EXPECT_EQ(watcher->fontUpdates[0].dirty.size(), static_cast<std::size_t>(defaultFonts));
    EXPECT_FALSE(table->fontAt(0)->dirty());
    // Removing the last driver frees the table and answers null, which is the value a caller
    // should keep from then on.
    EXPECT_EQ(table->removeDriver(watcher), nullptr);
    // Without this, TearDown would free the table a second time.
    table = nullptr;
}

TEST_F(FontTableTest, TheListingShowsEveryEntry) {
    // Added before the driver attaches, so its flag is cleared by that update. The font added
    // afterwards is still listed as dirty.
    table->allocFontByNamePointSizeBoldItalicCharSet("Symbol", 9, true, true, charSetSymbol);
    attach();
    table->allocFontByNamePointSizeBoldItalicCharSet("Wingdings", 9, false, false, charSetKanji);
    // A char set value outside the known ones is listed as Other, and changing it flags the entry.
    table->fontAt(7)->charSet(7);
    ListingSink* sink = ListingSink::new_();
    table->showFontTableOn(sink);
    const std::vector<std::string>& l = sink->lines;
    // The 33 defaults and the two added fonts, one line each. Line n shows entry n, and a property
    // line gives the index it points at instead of a face.
    ASSERT_EQ(l.size(), 35u);
    EXPECT_EQ(l[0], "[  0]: Standard [GUNK] [Ascii] <4 pt.>\n");
    EXPECT_EQ(l[1], "[  1]: Standard [Courier New] [Ascii] <15 pt.> Bold\n");
    EXPECT_EQ(l[7], "[  7]: Standard [Courier New] [Other] <14 pt.> Dirty\n");
    EXPECT_EQ(l[9], "[  9]: Property [Menu Text] --> Index (3)\n");
    EXPECT_EQ(l[31], "[ 31]: Hidden Property [Status Bar Text] --> Index (5)\n");
    EXPECT_EQ(l[33], "[ 33]: Standard [Symbol] [Symbol] <9 pt.> Bold Italic\n");
    EXPECT_EQ(l[34], "[ 34]: Standard [Wingdings] [Kanji] <9 pt.> Dirty\n");
    sink->free();
}

}  // namespace
}  // namespace qel
