/*
 * The tests save a font table's properties as text and read such text back, checking the bytes,
 * the resulting entries and the updates that reach an attached driver. A property entry refers by
 * index to a base font, so reading a property line finds or adds the font it names and then points
 * the property there. The fixture gives each test a table of 33 default entries with a watcher
 * that logs every update.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/memstream.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/fonttable.h"
#include "toolkit/tests/tablewatcher.h"

namespace qel {
namespace {

// A preferences block as the table writes it: the re-pointed visible properties, the
// Japanese face name with its bytes above 127 escaped.
const std::string fontPreferences =
    "  (Property \"Menu Text\" \"Arial\" 9 bold italic)\n"
    "  (Property \"Object Text\" \"Courier New\" 12)\n"
    "  (Property \"Tool Tip Text\" \"Symbol\" 10 symbol)\n"
    "  (Property \"Graph Scale Label Text\" "
    "\"\\357\\274\\255\\357\\274\\263 \\346\\230\\216\\346\\234\\235\" 10 bold kanji)\n";

class FontBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        table->createDefaultFontsKanji(false);
        watcher->fonts = table;
        table->addDriver(watcher);
        // Attaching a driver triggers an update of its own; clearing the log lets a test count
        // only what it causes.
        watcher->fontUpdates.clear();
    }
    void TearDown() override {
        // The table goes first, while the driver registered with it still exists.
        table->free();
        watcher->free();
    }
    // With all set, every visible property is written; otherwise only those that no longer point
    // at their default font.
    std::string saved(bool all) const {
        return savedText([&](Stream* s) { table->saveToLevelAllFonts(s, 2, all); });
    }
    void read(const std::string& text) { readBlock(table, "Fonts", text); }
    FontIndex property(const char* name) const { return table->searchForFontPropertyNamed(name); }

    FontTable* table = FontTable::new_();
    TableWatcher* watcher = TableWatcher::new_();
};

TEST_F(FontBlocks, AProgramFileSavesEveryVisibleProperty) {
    const std::vector<std::string> lines = linesOf(saved(true));
    // Visible properties occupy entries 9 to 27, which makes 19 lines, and line n shows entry 9 +
    // n.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "  (Property \"Menu Text\" \"Arial\" 14)");
    EXPECT_EQ(lines[3], "  (Property \"Object Description Text\" \"Courier New\" 12)");
    EXPECT_EQ(lines[18], "  (Property \"Graph Scale Label Text\" \"Arial\" 10 bold)");
    EXPECT_EQ(saved(false), "");
}

TEST_F(FontBlocks, PreferencesReadAndSaveToTheSameBytes) {
    read(fontPreferences);
    EXPECT_EQ(saved(false), fontPreferences);
    // Three of the four faces are new, so 33 grows to 36. Courier New 12 already exists as entry 8
    // and is reused.
    EXPECT_EQ(table->size(), 36);
    // Two lookups are needed because a property holds no face of its own, only the index of the
    // font that does.
    const Fonts* menu = table->fontAt(table->fontAt(property("Menu Text"))->baseFont());
    EXPECT_TRUE(menu->bold() && menu->italic());
    EXPECT_EQ(table->fontAt(table->fontAt(property("Object Text"))->baseFont())->pointSize(), 12);
    EXPECT_EQ(table->fontAt(property("Object Text"))->baseFont(), 8);  // an existing entry
    EXPECT_EQ(table->fontAt(table->fontAt(property("Tool Tip Text"))->baseFont())->charSet(), charSetSymbol);
    const Fonts* japanese = table->fontAt(table->fontAt(property("Graph Scale Label Text"))->baseFont());
    EXPECT_EQ(japanese->charSet(), charSetKanji);
    EXPECT_STREQ(japanese->name(), "ＭＳ 明朝");
    ASSERT_EQ(watcher->fontUpdates.size(), 1u);
    // The four re-pointed properties and the three added fonts reach the driver together in one
    // update at the end of the block.
    EXPECT_EQ(watcher->fontUpdates[0].dirty, (std::vector<int>{9, 11, 26, 27, 33, 34, 35}));

    read(fontPreferences);  // nothing new
    EXPECT_EQ(table->size(), 36);
    EXPECT_EQ(watcher->fontUpdates.size(), 1u);

    FontTable* again = FontTable::new_();
    again->createDefaultFontsKanji(false);
    // A block with every visible property must also survive the trip through a table that starts
    // from the defaults.
    readBlock(again, "Fonts", saved(true));
    EXPECT_EQ(savedText([&](Stream* s) { again->saveToLevelAllFonts(s, 2, true); }), saved(true));
    again->free();
}

TEST_F(FontBlocks, HiddenPropertiesAreReadThoughNeverSaved) {
    // The unknown word after the size is ignored. The second name is no property, so its line is
    // skipped without adding Arial 30, and the table stays at 33 entries.
    read("(Property \"Status Bar Text\" \"Arial\" 14 extra)(Property \"Zoom Text\" \"Arial\" 30)");
    EXPECT_EQ(table->fontAt(property("Status Bar Text"))->baseFont(), 3);
    EXPECT_EQ(table->size(), 33);
    EXPECT_EQ(watcher->fontUpdates.size(), 1u);
    EXPECT_EQ(saved(false), "");
    EXPECT_EQ(saved(true).find("Status Bar Text"), std::string::npos);
}

TEST_F(FontBlocks, AnUnknownKeyEndsTheRead) {
    const Raised r = raised([&] { read("(Property \"Menu Text\" \"Arial\" 11)(Face \"Arial\")"); });
    EXPECT_EQ(r.code, 640);
    EXPECT_EQ(r.message, "Mismatch error:  Expected Property, got Face");
    // The first line was already carried out: Arial 11 became entry 34 in number. The error came
    // before the update that ends a successful read, so the driver heard nothing.
    EXPECT_EQ(table->size(), 34);
    EXPECT_TRUE(watcher->fontUpdates.empty());
}

TEST_F(FontBlocks, SingleReferencesAreWrittenAndRead) {
    table->allocFontByNamePointSizeBoldItalicCharSet("Symbol", 8, false, true, charSetSymbol);
    EXPECT_EQ(savedText([&](Stream* s) {
                  // saveFontTo writes only the face; the key in front of it has to be put first.
                  s->atPutName(1, "font");
                  table->saveFontTo(5, s);
                  s->atPutName(1, "font");
                  table->saveFontTo(33, s);
              }),
              " (font \"Arial\" 12)\n (font \"Symbol\" 8 italic symbol)\n");

    struct Failure {
        FontIndex font;
        const char* message;
    };
    // Damages a standard entry so that saving it reaches the char set error. The entry is now
    // dirty as well, which shows in the last check of this test.
    table->fontAt(6)->charSet(charSetUnknown);
    const Failure failures[] = {
        {9, "Internal Error:  calling save of property font illegal: Menu Text"},
        {6, "Internal Error:  Unknown font charSet"},
        {31, "Internal Error:  Unknown font charSet"},  // a hidden property has no char set
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.font);
        const Raised r = raised([&] { savedText([&](Stream* s) { table->saveFontTo(f.font, s); }); });
        EXPECT_EQ(r.code, 999);
        EXPECT_EQ(r.message, f.message);
    }

    TextReader reader("(font \"Arial\" 12)(font \"Arial\" 13 bold)");
    reader->nextKey();
    // The face matches an existing entry, so its index is returned and no driver is told.
    EXPECT_EQ(table->getFontFrom(reader.get()), 5);
    // Moves past the rest of the first reference so that nextKey finds the second one.
    reader->findClosure();
    EXPECT_TRUE(watcher->fontUpdates.empty());
    reader->nextKey();
    EXPECT_EQ(table->getFontFrom(reader.get()), 34);
    ASSERT_EQ(watcher->fontUpdates.size(), 1u);
    // Reading a new face updates the drivers at once. Besides the new entry 34, the update carries
    // what was still pending: the changed entry 6 and the font allocated at the start.
    EXPECT_EQ(watcher->fontUpdates[0].dirty, (std::vector<int>{6, 33, 34}));
}

}  // namespace
}  // namespace qel
