/*
 * Feeds colour blocks in their text form to a ColorTable and compares what it writes back, byte
 * for byte. Each test starts from the default table for 256 colours with a recording driver
 * attached, reads text through read and gets it back through saved. Beside the text, the tests
 * check the entries' base colours and grey levels, the updates sent to the driver, and the
 * cautions or errors raised by names and keys the table does not know.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/memstream.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/colortable.h"
#include "toolkit/tests/tablewatcher.h"

namespace qel {
namespace {

// A preferences block as the table writes it: custom colours first, then the
// properties that differ from their defaults, in index order.
const std::string preferences =
    "  (Custom \"Sea Green\" 46 139 87)\n"
    "  (Custom \"Deep Sea\" 0 40 80)\n"
    "  (Property \"Line Color\" \"Sea Green\")\n"
    "  (Property \"Object\" \"Yellow\" bwGrayScale 40)\n"
    "  (Property \"Trace Pen 3\" \"Green\" bwGrayScale -20)\n";

class ColorBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        table->createDefaultColors(256);
        watcher->colors = table;
        table->addDriver(watcher);
        // Adding a driver already sends it an update, so the record is emptied and index 0 is the
        // first one a test causes.
        watcher->colorUpdates.clear();
    }
    void TearDown() override {
        // The table still lists the watcher as a driver, so it is freed while the watcher is
        // alive.
        table->free();
        watcher->free();
    }
    std::string saved(bool all) const {
        // Level 2 gives the two leading blanks in the expected lines.
        return savedText([&](Stream* s) { table->saveToLevelAllColors(s, 2, all); });
    }
    void read(const std::string& text) { readBlock(table, "Colors", text); }
    ColorIndex named(const char* name) const { return table->searchForColorNamed(name); }

    ColorTable* table = ColorTable::new_();
    TableWatcher* watcher = TableWatcher::new_();
};

TEST_F(ColorBlocks, AProgramFileSavesEveryVisibleProperty) {
    const std::vector<std::string> lines = linesOf(saved(true));
    ASSERT_EQ(lines.size(), 47u);
    EXPECT_EQ(lines[0], "  (Property \"Detail View\" \"Lightest Gray\" bwGrayScale 10)");
    EXPECT_EQ(lines[2], "  (Property \"Workspace\" \"Dark Gray\")");
    EXPECT_EQ(lines[12], "  (Property \"Object Title\" \"Blue Gray\" bwGrayScale 30)");
    EXPECT_EQ(lines[46], "  (Property \"Highlighted Menu Text\" \"White\")");
    EXPECT_EQ(saved(false), "");  // preferences without changes
}

TEST_F(ColorBlocks, PreferencesReadAndSaveToTheSameBytes) {
    read(preferences);
    EXPECT_EQ(saved(false), preferences);
    // The level is kept in one byte, so -20 is held as 256 - 20 = 236 and is written back as -20.
    EXPECT_EQ(table->colorAt(named("Trace Pen 3"))->grayScale(), 236);

    ColorTable* again = ColorTable::new_();
    again->createDefaultColors(256);
    // The fresh table has no "Sea Green", so equal texts also show that the full save carries the
    // custom colours its properties refer to.
    readBlock(again, "Colors", saved(true));
    EXPECT_EQ(savedText([&](Stream* s) { again->saveToLevelAllColors(s, 2, true); }), saved(true));
    again->free();
}

TEST_F(ColorBlocks, ARepointedPropertyReachesTheDriversWithItsShadowsAtTheEnd) {
    read("(Property \"Object\" \"Yellow\" bwGrayScale 40)(Custom \"Sea Green\" 46 139 87)");
    const ColorIndex object = named("Object");
    EXPECT_EQ(table->colorAt(object)->baseColor(), named("Yellow"));
    EXPECT_EQ(table->colorAt(object)->grayScale(), 40);
    ASSERT_EQ(watcher->colorUpdates.size(), 1u);
    // The property comes first, then its two shadows, then the custom colour, which takes 196 as
    // the first index after the defaults. The whole block causes one update.
    EXPECT_EQ(watcher->colorUpdates[0].pending, (std::vector<int>{object, 186, 187, 196}));
    EXPECT_FALSE(watcher->colorUpdates[0].repaint);
}

TEST_F(ColorBlocks, UnknownNamesChangeNothing) {
    ScopedCautionRecorder recorder;
    // Set directly, so that a rejected line which still stored its 70 would show. This call queues
    // nothing for the driver.
    table->colorAt(named("Object"))->grayScale(40);
    // An unknown base colour gives a caution and leaves base and level alone, while an unknown
    // property is passed over silently. The third line is accepted, but its unknown word costs
    // "Detail View" its default level of 10.
    read("(Property \"Object\" \"Mauve\" bwGrayScale 70)\n"
         "(Property \"Snowfall\" \"Yellow\")\n"
         "(Property \"Detail View\" \"Red\" dim 5)\n");
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"Color Value 'Mauve' not found"}));
    EXPECT_EQ(table->colorAt(named("Object"))->baseColor(), named("Light Blue Gray"));
    EXPECT_EQ(table->colorAt(named("Object"))->grayScale(), 40);
    EXPECT_EQ(table->colorAt(named("Detail View"))->grayScale(), noGrayScale);  // another word: none
    ASSERT_EQ(watcher->colorUpdates.size(), 1u);
    EXPECT_EQ(watcher->colorUpdates[0].pending, (std::vector<int>{named("Detail View")}));
}

TEST_F(ColorBlocks, ACustomBlockNamingAnEntryChangesItsColourInPlace) {
    // Components are cut to a byte: 266 - 256 = 10, and -1 becomes 255.
    read("(Custom \"Red\" 250 266 -1)");
    std::uint8_t r, g, b;
    table->mapColorIndexToRGB(named("Red"), false, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({250, 10, 255}));  // low 8 bits
    EXPECT_EQ(table->colorAt(named("Red"))->type(), colorStandard);
    EXPECT_EQ(table->size(), 196);
    EXPECT_TRUE(watcher->colorUpdates.empty());
    // The entry keeps its standard type, so the changed red is not written out as a custom colour.
    EXPECT_EQ(saved(false), "");
}

TEST_F(ColorBlocks, AnUnknownKeyEndsTheRead) {
    const Raised r = raised([&] { read("(Custom \"Sea\" 1 2 3)(Colour \"Object\" \"Red\")(Custom \"Sky\" 4 5 6)"); });
    EXPECT_EQ(r.code, 640);
    EXPECT_EQ(r.message, "Mismatch error:  Expected Property, got Colour");
    // Nothing is rolled back: what came before the bad key stays in the table, and what follows it
    // is not read.
    EXPECT_GE(named("Sea"), 0);
    EXPECT_EQ(named("Sky"), -1);
}

TEST_F(ColorBlocks, SingleReferencesAreWrittenAndReadByName) {
    // A visible property is written as the name of its base colour, while standard colours and
    // hidden properties go out under their own names.
    EXPECT_EQ(savedText([&](Stream* s) {
                  s->atPutName(1, "panelBg");
                  table->saveColorTo(named("Dark Teal"), s);
                  s->atPutName(1, "objectBg");
                  table->saveColorTo(named("Object"), s);  // visible property
                  s->atPutName(1, "errorBg");
                  table->saveColorTo(named("Error Object"), s);  // hidden property
              }),
              " (panelBg \"Dark Teal\")\n (objectBg \"Light Blue Gray\")\n (errorBg \"Error Object\")\n");

    ScopedCautionRecorder recorder;
    TextReader reader("(panelBg \"Dark Teal\")(panelBg \"Mauve\")");
    reader->nextKey();
    EXPECT_EQ(table->getColorFrom(reader.get()), named("Dark Teal"));
    // Moves past the end of the first item, so that the following nextKey finds the second one.
    reader->findClosure();
    reader->nextKey();
    // An unknown name falls back to index 0, which is a real entry, so the caution is the only
    // sign of failure.
    EXPECT_EQ(table->getColorFrom(reader.get()), 0);
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"Color Mauve not found."}));
}

}  // namespace
}  // namespace qel
