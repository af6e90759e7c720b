/*
 * Checks a ColorTable's entries, how an index becomes red, green and blue, and how changes reach
 * the display drivers. Entries are linked on a pending, an installed or a released list. A change
 * puts entries on the pending list, and an update shows them to the drivers and moves them to the
 * installed one. Some calls send that update themselves, while atPropertyChangeToColorMono leaves
 * it to the caller. A recording driver keeps the lists as they stood at each update, and
 * expectAllInstalled checks that nothing is left over afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/testsupport/raised.h"
#include "toolkit/colortable.h"
#include "toolkit/tests/tablewatcher.h"

namespace qel {
namespace {

// 100 standard colours, 47 visible properties, 39 hidden ones and 5 shadow pairs: 100 + 47 + 39 +
// 10 = 196. It is also the index that the first added entry takes.
constexpr int defaultColors = 196;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

class ColorTableTest : public ::testing::Test {
protected:
    void SetUp() override { table = makeTable(256); }
    void TearDown() override {
        // Null after the test in which the last driver's removal has already freed the table.
        // Otherwise the table goes before the watcher it may still list.
        if (table) table->free();
        watcher->free();
    }
    // The caller owns the result, which has no driver attached.
    ColorTable* makeTable(int numColors) {
        auto* t = ColorTable::new_();
        t->createDefaultColors(numColors);
        return t;
    }
    // Attaches the recording driver and forgets what it saw on attaching.
    void attach() {
        watcher->colors = table;
        table->addDriver(watcher);
        watcher->colorUpdates.clear();
    }
    ColorIndex named(const char* name) const { return table->searchForColorNamed(name); }
    Rgb map(ColorIndex i, bool grayLevels = false) const {
        // Distinct start values, so that components left unwritten show up as 1, 2, 3 and do not
        // pass for black.
        std::uint8_t r = 1, g = 2, b = 3;
        EXPECT_TRUE(table->mapColorIndexToRGB(i, grayLevels, &r, &g, &b));
        return {r, g, b};
    }
    // The lists run through the entries themselves: colorList gives the first index, next the
    // following one, and a negative index ends the walk. With a single link per entry, no entry
    // can be on two lists at once.
    std::vector<int> list(int n) const {
        std::vector<int> out;
        for (int i = table->colorList(n); i >= 0; i = table->colorAt(i)->next()) out.push_back(i);
        return out;
    }
    // Every live entry is on list 2 in index order, nothing is pending or released.
    void expectAllInstalled() const {
        EXPECT_TRUE(list(ColorTable::pendingList).empty());
        EXPECT_TRUE(list(ColorTable::releasedList).empty());
        std::vector<int> live;
        // A freed slot keeps its index with type colorOther and belongs to no list, so it is left
        // out.
        for (int i = 0; i < table->size(); ++i)
            if (table->colorAt(i)->type() != colorOther) live.push_back(i);
        std::vector<int> installed = list(ColorTable::installedList);
        // The order on the list depends on what was changed before, so only membership is
        // compared. An entry that is lost or linked twice still fails the check.
        std::sort(installed.begin(), installed.end());
        EXPECT_EQ(installed, live);
    }

    ColorTable* table = nullptr;
    TableWatcher* watcher = TableWatcher::new_();
};

TEST_F(ColorTableTest, DefaultEntriesTakeTheirFixedIndices) {
    ASSERT_EQ(table->size(), defaultColors);
    struct Row {
        int index;
        const char* name;
        int type;
        Rgb rgb;  // own colour, or the base colour's for a property
    };
    // Most rows sit at the borders of the index ranges: 0 and 99 standard, 100 and 146 visible,
    // 147 and 185 hidden. An entry added or dropped in between would shift a border and fail here.
    const Row rows[] = {
        {0, "Black", colorStandard, {0, 0, 0}},
        {4, "Med Dark Gray", colorStandard, {160, 160, 164}},
        {51, "Forest Green", colorStandard, {49, 101, 1}},
        {99, "Pale Pink", colorStandard, {253, 192, 229}},
        {100, "Detail View", colorProperty, {240, 240, 240}},
        {141, "Highlighted Edit Field Text", colorProperty, {255, 255, 255}},
        {142, "Menu", colorProperty, {192, 192, 192}},
        {146, "Highlighted Menu Text", colorProperty, {255, 255, 255}},
        {147, "Error Object", colorHiddenProperty, {207, 14, 48}},
        {185, "Instrument Panel Light Blue", colorHiddenProperty, {96, 192, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(table->nameOfColor(row.index), row.name);
        EXPECT_EQ(table->colorAt(row.index)->type(), row.type);
        EXPECT_EQ(map(row.index), row.rgb);
    }
    // Tests both sides of each border of the uxOnly range, which runs from 142 to 146.
    EXPECT_FALSE(table->colorAt(141)->uxOnly());
    EXPECT_TRUE(table->colorAt(142)->uxOnly());
    EXPECT_TRUE(table->colorAt(146)->uxOnly());
    EXPECT_FALSE(table->colorAt(147)->uxOnly());
    EXPECT_EQ(table->colorAt(112)->grayScale(), 30);
    EXPECT_EQ(table->colorAt(102)->grayScale(), noGrayScale);

    // Shadow pairs, top first, of the five entries that the toolkit draws in 3-D.
    const std::pair<int, const char*> shadowed[] = {
        {186, "Object"}, {188, "Object Title"}, {190, "Dialog Box"}, {192, "Dialog Box Title Bar"}, {194, "Red"}};
    // The links go both ways: each shadow names its owner as base colour, and the owner holds the
    // indices of both shadows. The bottom shadow directly follows the top one.
    for (auto [top, base] : shadowed) {
        SCOPED_TRACE(base);
        EXPECT_EQ(table->colorAt(top)->type(), colorTopShadow);
        EXPECT_EQ(table->colorAt(top + 1)->type(), colorBottomShadow);
        EXPECT_EQ(table->colorAt(top)->baseColor(), named(base));
        EXPECT_EQ(table->colorAt(named(base))->topShadow(), top);
        EXPECT_EQ(table->colorAt(named(base))->bottomShadow(), top + 1);
        // Shadows have no name, so code reaches them through their owner and not through a search
        // by name.
        EXPECT_EQ(table->nameOfColor(top), nullptr);
    }
    expectAllInstalled();
}

TEST_F(ColorTableTest, DisplaysOfSixteenColoursTakeTheirOwnBaseColours) {
    struct Case {
        int numColors;
        const char* property;
        const char* base;
    };
    // The limit lies between 16 and 17 colours: "Detail View" is White at 16 and already Lightest
    // Gray at 17. A device of 2 colours falls on the low side too.
    const Case cases[] = {
        {16, "Detail View", "White"},          {16, "Object Title", "Dark Teal"},
        {16, "Instrument Panel Orange", "Gray"}, {16, "Line Color (string)", "Med Orange"},
        {2, "Panel View", "Gray"},             {17, "Detail View", "Lightest Gray"},
        {256, "Object Title", "Blue Gray"},    {256, "Instrument Panel Light Blue", "Light Blue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " at " + std::to_string(c.numColors));
        ColorTable* t = makeTable(c.numColors);
        const ColorIndex p = t->searchForColorNamed(c.property);
        EXPECT_EQ(t->colorAt(p)->baseColor(), t->searchForColorNamed(c.base));
        // The display's own choice is also recorded as the default, so reverting must not bring in
        // the colours of another kind of display.
        EXPECT_EQ(t->colorAt(p)->defaultColor(), t->searchForColorNamed(c.base));
        t->free();
    }
}

TEST_F(ColorTableTest, ShadowsAddAndTakeSixtyFourPerComponent) {
    // 195 + 64, 211 + 64 and 219 + 64 all pass 255 and are held there.
    EXPECT_EQ(map(186), (Rgb{255, 255, 255}));  // "Object": Light Blue Gray 195 211 219
    // 195 - 64 = 131, 211 - 64 = 147 and 219 - 64 = 155.
    EXPECT_EQ(map(187), (Rgb{131, 147, 155}));
    EXPECT_EQ(map(194), (Rgb{255, 64, 64}));  // "Red"
    // 255 - 64 = 191, while the two zero components stop at 0 and do not wrap round to 192.
    EXPECT_EQ(map(195), (Rgb{191, 0, 0}));
    // A shadow of a property follows the property's current base colour.
    table->atPropertyChangeToColorMono(named("Object"), named("Dark Red"), noGrayScale);
    // Dark Red is 128 0 0, so the top is 192 64 64 and the bottom 64 0 0. No update was sent in
    // between: shadows are worked out when they are mapped.
    EXPECT_EQ(map(186), (Rgb{192, 64, 64}));
    EXPECT_EQ(map(187), (Rgb{64, 0, 0}));
}

TEST_F(ColorTableTest, GreyLevelsDrawPropertiesInGreyOnTwoColourDevices) {
    const ColorIndex object = named("Object");
    struct Case {
        int level;
        int component;
    };
    // Read as a signed byte: 128 to 254 count as 0, 101 to 127 as 100.
    const Case cases[] = {{0, 255}, {10, 229}, {25, 191}, {50, 127}, {100, 0}, {120, 0}, {128, 255}, {150, 255}, {254, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        table->colorAt(object)->grayScale(static_cast<std::uint8_t>(c.level));
        EXPECT_EQ(map(object, true), (Rgb{c.component, c.component, c.component}));
        // The level counts only when the caller asks for grey levels. Without that, the base
        // colour's components come back unchanged.
        EXPECT_EQ(map(object, false), (Rgb{195, 211, 219}));
    }
    table->colorAt(object)->grayScale(noGrayScale);
    EXPECT_EQ(map(object, true), (Rgb{195, 211, 219}));
    EXPECT_EQ(map(named("Red"), true), (Rgb{255, 0, 0}));  // standard colours have no grey level
    table->colorAt(object)->grayScale(50);
    // Level 50 turns "Object" into 127, and the top shadow adds its 64 to that grey and not to the
    // base colour: 191.
    EXPECT_EQ(map(186, true), (Rgb{191, 191, 191}));  // the shadow of the grey
}

TEST_F(ColorTableTest, AllocationByNameKnowsNoFailure) {
    attach();
    EXPECT_EQ(table->allocColorByName("Teal"), 64);
    // Index 0 is "Black", so a caller cannot tell an unknown name from a request for black.
    EXPECT_EQ(table->allocColorByName("No Such Colour"), 0);
    EXPECT_EQ(table->allocColorByName("teal"), 0);  // names are case-sensitive

    // Neither start value is a valid index, so the checks below show that both outputs are
    // written, for an unknown name as well.
    ColorIndex ts = -1, bs = -1;
    EXPECT_EQ(table->alloc3dColorsByNameTsBs("Object", &ts, &bs), 114);
    EXPECT_EQ(ts, 186);
    EXPECT_EQ(bs, 187);
    EXPECT_EQ(table->alloc3dColorsByNameTsBs("Nowhere", &ts, &bs), 0);
    EXPECT_EQ(ts, 0);
    EXPECT_EQ(bs, 0);
    // A pair that already exists and a name that does not both leave the table as it was, with no
    // update to the drivers.
    EXPECT_EQ(table->size(), defaultColors);
    EXPECT_TRUE(watcher->colorUpdates.empty());

    // A first request makes the pair and tells the drivers once; the next reuses it.
    EXPECT_EQ(table->alloc3dColorsByNameTsBs("Teal", &ts, &bs), 64);
    EXPECT_EQ(ts, 196);
    EXPECT_EQ(bs, 197);
    // Asking by index finds the pair made by name, so the size grows by two once.
    EXPECT_EQ(table->alloc3dColorsByIndexTsBs(64, &ts, &bs), 64);
    EXPECT_EQ(ts, 196);
    EXPECT_EQ(table->size(), defaultColors + 2);
    ASSERT_EQ(watcher->colorUpdates.size(), 1u);
    EXPECT_EQ(watcher->colorUpdates[0].pending, (std::vector<int>{196, 197}));
    EXPECT_FALSE(watcher->colorUpdates[0].repaint);
    expectAllInstalled();
}

TEST_F(ColorTableTest, RgbOfAStandardColourCountsOnItAndIsNeverReleased) {
    attach();
    // The components match entry 62 exactly, so that entry is shared and its count goes up in
    // place of a new one being made.
    EXPECT_EQ(table->allocColorByRGB(0, 128, 128), named("Dark Teal"));
    EXPECT_EQ(table->colorAt(62)->refCount(), 1);
    table->freeColor(62);
    EXPECT_EQ(table->colorAt(62)->type(), colorStandard);
    // The count stays at 1 after the release: freeColor does not count down on a standard colour.
    EXPECT_EQ(table->colorAt(62)->refCount(), 1);
    EXPECT_EQ(table->size(), defaultColors);
    EXPECT_TRUE(watcher->colorUpdates.empty());
    expectAllInstalled();
}

TEST_F(ColorTableTest, ReleasedBitmapColoursLeaveSlotsThatTheNextEntryTakes) {
    attach();
    // Three triples of which the last repeats the first, so the list needs two new entries and the
    // first is counted twice.
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 1, 2, 3};
    ColorIndex got[3];
    table->allocColorListSizeIndices(rgb, 3, got);
    EXPECT_EQ(got[0], 196);
    EXPECT_EQ(got[1], 197);
    EXPECT_EQ(got[2], 196);
    EXPECT_EQ(table->colorAt(196)->type(), colorBitmap);
    EXPECT_EQ(table->colorAt(196)->refCount(), 2);
    ASSERT_EQ(watcher->colorUpdates.size(), 1u);  // one update for the whole list
    EXPECT_EQ(watcher->colorUpdates[0].pending, (std::vector<int>{196, 197}));

    table->freeColor(196);  // still counted once
    EXPECT_EQ(table->colorAt(196)->type(), colorBitmap);
    EXPECT_EQ(watcher->colorUpdates.size(), 1u);

    table->freeColor(196);  // released while 197 follows it in use: repaint
    ASSERT_EQ(watcher->colorUpdates.size(), 2u);
    EXPECT_TRUE(watcher->colorUpdates[1].repaint);
    EXPECT_EQ(watcher->colorUpdates[1].installed.back(), 197);
    // The slot stays in the table as a free one and is not cut out, so 197 keeps its index for
    // whoever holds it.
    EXPECT_EQ(table->colorAt(196)->type(), colorOther);
    std::uint8_t r, g, b;
    EXPECT_FALSE(table->mapColorIndexToRGB(196, false, &r, &g, &b));
    expectAllInstalled();

    // The free slot is taken before the table grows. With 196 filled and 197 in use, the next
    // colour has to go to 198.
    EXPECT_EQ(table->allocColorByRGB(7, 8, 9), 196);
    EXPECT_EQ(table->allocColorByRGB(10, 11, 12), 198);  // no free slot left
    table->freeColor(198);
    EXPECT_FALSE(watcher->colorUpdates.back().repaint);  // the last entry leaves no hole
    const std::size_t updates = watcher->colorUpdates.size();
    table->freeColor(198);  // a free slot is no bitmap colour: nothing happens
    EXPECT_EQ(watcher->colorUpdates.size(), updates);
    EXPECT_EQ(table->colorAt(198)->type(), colorOther);
    expectAllInstalled();
}

TEST_F(ColorTableTest, ChangedPropertiesReachTheDriversWithTheirShadows) {
    attach();
    const ColorIndex object = named("Object");
    EXPECT_TRUE(table->atPropertyChangeToColorMono(object, named("Yellow"), 40));
    // The result tells whether the base colour changed. The new level is stored all the same, as
    // the next line shows.
    EXPECT_FALSE(table->atPropertyChangeToColorMono(object, named("Yellow"), 60));
    EXPECT_EQ(table->colorAt(object)->grayScale(), 60);
    EXPECT_TRUE(table->atPropertyChangeToColorMono(named("Workspace"), named("Black"), noGrayScale));
    EXPECT_TRUE(watcher->colorUpdates.empty());  // the caller updates after its batch
    table->updateDisplayDriverTableRepaint(false);
    ASSERT_EQ(watcher->colorUpdates.size(), 1u);
    // Entries wait in the order they were changed, each property followed by its shadows.
    // "Workspace", 102, has none.
    EXPECT_EQ(watcher->colorUpdates[0].pending, (std::vector<int>{114, 186, 187, 102}));
    EXPECT_EQ(map(object), (Rgb{255, 255, 0}));
    expectAllInstalled();

    table->revertToDefaults();
    ASSERT_EQ(watcher->colorUpdates.size(), 2u);
    // Reverting sends its own update and goes through the properties by index, so 102 now comes
    // before 114.
    EXPECT_EQ(watcher->colorUpdates[1].pending, (std::vector<int>{102, 114, 186, 187}));
    EXPECT_EQ(map(object), (Rgb{195, 211, 219}));
    EXPECT_EQ(table->colorAt(object)->grayScale(), noGrayScale);
    expectAllInstalled();
}

TEST_F(ColorTableTest, OnlyVisiblePropertiesCanBeRepointed) {
    // A hidden property and a standard colour. The check comes before the write, so "Terminal"
    // still has its base colour afterwards.
    for (const char* name : {"Terminal", "Red"}) {
        SCOPED_TRACE(name);
        const Raised r = raised([&] { table->atPropertyChangeToColorMono(named(name), 3, noGrayScale); });
        EXPECT_EQ(r.code, 999);
        EXPECT_EQ(r.message, "Internal Error:  Bad offset for set property");
    }
    EXPECT_EQ(table->colorAt(named("Terminal"))->baseColor(), named("Med Light Gray"));
}

TEST_F(ColorTableTest, AnEntryChangedTwiceBeforeAnUpdateStaysOnOneList) {
    attach();
    const ColorIndex object = named("Object");
    table->atPropertyChangeToColorMono(object, named("Yellow"), noGrayScale);
    // The entry is already waiting here. Linking it a second time through its one next index would
    // cut the list or close it into a loop.
    table->atPropertyChangeToColorMono(object, named("Blue"), noGrayScale);
    table->updateDisplayDriverTableRepaint(false);
    EXPECT_EQ(watcher->colorUpdates[0].pending, (std::vector<int>{114, 186, 187}));
    expectAllInstalled();
}

// A cycle of base colours ends at the entry's own components, which a property leaves
// black; its shadows step from there.
TEST_F(ColorTableTest, APropertyInACycleMapsToItsOwnComponents) {
    const ColorIndex object = named("Object"), workspace = named("Workspace");
    struct Case {
        const char* cycle;
        ColorIndex objectBase, workspaceBase;
    };
    // In the first row "Object" is its own base, with "Workspace" kept out of it by White. In the
    // second each is the other's base, so following base colours alone would not end.
    for (const Case& c : {Case{"itself", object, named("White")}, Case{"each other", workspace, object}}) {
        SCOPED_TRACE(c.cycle);
        table->atPropertyChangeToColorMono(object, c.objectBase, noGrayScale);
        table->atPropertyChangeToColorMono(workspace, c.workspaceBase, noGrayScale);
        EXPECT_EQ(map(object), (Rgb{0, 0, 0}));
        EXPECT_EQ(map(186), (Rgb{64, 64, 64}));
        EXPECT_EQ(map(187), (Rgb{0, 0, 0}));
    }
    // The second cycle is still in place after the loop, so this enters it from its other end.
    EXPECT_EQ(map(workspace), (Rgb{0, 0, 0}));
}

// A program read before the screen opened holds indices into the table it was read with:
// the screen's table takes its colours there and its changes to properties and colours,
// while a property the program left alone keeps the screen's own choice.
TEST_F(ColorTableTest, AScreensTableTakesTheColoursReadBeforeItAtTheirIndices) {
    ColorTable* read = makeTable(256);
    readBlock(read, "Colors",
              "(Custom \"Alarm\" 200 0 0)(Property \"Dialog Box\" \"Alarm\")"
              "(Property \"Object Title\" \"Yellow\")(Custom \"Red\" 250 0 0)");
    const ColorIndex alarm = read->searchForColorNamed("Alarm");
    // The custom colour was appended after the defaults. The screen's table must put it at this
    // same index, since the program refers to it by number.
    ASSERT_EQ(alarm, read->size() - 1);
    table->free();
    // Made for 16 colours, so its default base colours differ from those of the table that was
    // read, and a default copied across by mistake would show.
    table = makeTable(16);
    const ColorIndex dialogBox = named("Dialog Box"), title = named("Object Title"), panel = named("Panel View");
    // The screen's own choice, made before the driver is attached and still pending when the
    // colours are taken.
    table->atPropertyChangeToColorMono(named("Workspace"), named("Black"), noGrayScale);
    attach();

    table->takeColorsOf(*read);
    ASSERT_EQ(table->size(), read->size());
    EXPECT_EQ(named("Alarm"), alarm);
    EXPECT_EQ(table->colorAt(alarm)->type(), colorCustom);
    EXPECT_EQ(map(dialogBox), (Rgb{200, 0, 0}));
    EXPECT_EQ(map(title), (Rgb{255, 255, 0}));
    EXPECT_EQ(table->colorAt(title)->grayScale(), noGrayScale);  // the block gave it none
    EXPECT_EQ(map(named("Red")), (Rgb{250, 0, 0}));
    EXPECT_EQ(map(named("Workspace")), (Rgb{0, 0, 0}));
    // "Panel View" stands at its default in the table that was read, so it counts as left alone,
    // though the two defaults differ.
    EXPECT_EQ(table->colorAt(panel)->baseColor(), named("Gray"));  // this screen's own default
    // One update shows the drivers the new colour and what changed, shadows included.
    ASSERT_EQ(watcher->colorUpdates.size(), 1u);
    // Only membership is asked for, since the list may hold more, such as the "Workspace" change
    // that was already waiting.
    const std::vector<int>& pending = watcher->colorUpdates[0].pending;
    for (const ColorIndex i : {alarm, dialogBox, table->colorAt(dialogBox)->topShadow(), title, named("Red")})
        EXPECT_NE(std::ranges::find(pending, i), pending.end()) << i;
    expectAllInstalled();

    // Taken twice, nothing is added or sent again.
    table->takeColorsOf(*read);
    EXPECT_EQ(table->size(), read->size());
    EXPECT_EQ(watcher->colorUpdates.size(), 1u);
    read->free();
}

TEST_F(ColorTableTest, ANewDriverIsShownTheInstalledEntriesOnly) {
    table->atPropertyChangeToColorMono(named("Workspace"), 0, noGrayScale);  // pending
    watcher->colors = table;
    table->addDriver(watcher);
    ASSERT_EQ(watcher->colorUpdates.size(), 1u);
    const TableWatcher::ColorUpdate& seen = watcher->colorUpdates[0];
    // To a new driver the installed entries are all news, so they are shown to it as pending with
    // an empty installed list: 196 - 1 = 195 of them.
    EXPECT_TRUE(seen.installed.empty());
    EXPECT_EQ(seen.pending.size(), static_cast<std::size_t>(defaultColors - 1));
    EXPECT_FALSE(seen.repaint);
    // The lists are put back afterwards: the change to 102 still waits for a real update, and the
    // other 195 entries are installed again.
    EXPECT_EQ(list(ColorTable::pendingList), (std::vector<int>{102}));
    EXPECT_EQ(list(ColorTable::installedList).size(), static_cast<std::size_t>(defaultColors - 1));
}

TEST_F(ColorTableTest, TheLastDriverToLeaveFreesTheTable) {
    TableWatcher* second = TableWatcher::new_();
    second->colors = table;
    attach();
    table->addDriver(second);
    // The table comes back while a driver remains, and null once the last one has left and the
    // table is gone.
    EXPECT_EQ(table->removeDriver(watcher), table);
    EXPECT_EQ(table->removeDriver(second), nullptr);
    // Keeps TearDown from freeing the table a second time. The drivers are not freed with the
    // table, so each is still freed by its creator.
    table = nullptr;
    second->free();
}

TEST_F(ColorTableTest, TheListingShowsInstalledEntries) {
    attach();
    table->allocColorByRGB(1, 2, 3);
    ListingSink* sink = ListingSink::new_();
    table->showColorTableOn(sink);
    const std::vector<std::string>& l = sink->lines;
    // 197 entries, with the bitmap colour just added, then an empty line and the totals: 199
    // lines.
    ASSERT_EQ(l.size(), static_cast<std::size_t>(defaultColors + 3));
    EXPECT_EQ(l[0], "[  0]: Standard [Black] --> <0,0,0>\n");
    EXPECT_EQ(l[100], "[100]: Property [Detail View] --> Index (8) [Lightest Gray]\n");
    EXPECT_EQ(l[147], "[147]: Hidden Property [Error Object] --> Index (12) [Med Red]\n");
    EXPECT_EQ(l[186], "[186]: Top Shadow --> Index (114) [Object]\n");
    EXPECT_EQ(l[196], "[196]: Bitmap --> <1,2,3> (refCnt:1)\n");
    EXPECT_EQ(l[197], "\n");
    // Independent colours are the 100 standard ones and the bitmap colour. The 96 that refer to
    // another entry are 47 visible and 39 hidden properties and 10 shadows.
    EXPECT_EQ(l[198], "Num independent colors = 101, num reference colors = 96\n");
    sink->free();
}

}  // namespace
}  // namespace qel
