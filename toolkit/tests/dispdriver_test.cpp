/*
 * Exercises the display driver's base behaviour through a recording subclass that logs what would
 * reach the device. The tests cover line types, clipping, cursors, text positions, the caret,
 * colour and font tables, the client view, damage repair and focus, and finally the hooks through
 * which lower layers reach the current driver. Much of the state is shared by the whole process,
 * namely the current driver, the cursor stack, the standard cursors and the hooks, so tests that
 * change it put it back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/appearance.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/eventservice.h"
#include "runtime/memstream.h"
#include "runtime/sctext.h"
#include "runtime/tableblocks.h"
#include "runtime/testsupport/raised.h"
#include "runtime/tonesounder.h"
#include "toolkit/colortable.h"
#include "toolkit/headlesstables.h"
#include "toolkit/region.h"
#include "toolkit/stdcursors.h"
#include "toolkit/tests/recordingdriver.h"
#include "toolkit/toolkithooks.h"

namespace qel {

// Keeps the tones it was asked to sound.
class ToneDriver : public RecordingDriver {
    QEL_CLASS(ToneDriver, RecordingDriver)
public:
    void beepFrequencyDuration(int volume, int frequency, int milliseconds) override {
        tones.push_back(std::to_string(volume) + " " + std::to_string(frequency) + " " + std::to_string(milliseconds));
    }
    // One text for each tone, as volume, frequency and milliseconds.
    std::vector<std::string> tones;
};

QEL_DEFINE_CLASS(ToneDriver, nullptr);

namespace {

using P = PackedPoint;
using Log = std::vector<std::string>;

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { driver = RecordingDriver::open({200, 100}); }
    void TearDown() override {
        // The stack belongs to the class and not to the driver, so cursors left on it would be
        // carried into the next test.
        driver->clearCursorStack();
        driver->free();
    }
    RecordingDriver* driver;
};

TEST_F(DriverTest, LineTypesZeroToNineOthersRaise630) {
    // Type 0 is accepted and draws nothing, unlike the types outside 0 to 9, which raise.
    driver->drawLineFromToColorIndexLineTypeRule({0, 0}, {5, 5}, 4, lineNone, ruleCopy);
    EXPECT_TRUE(driver->log.empty());
    for (int type = 1; type <= 9; ++type)
        driver->drawLineFromToColorIndexLineTypeRule({0, 0}, {5, 5}, 4, type, ruleCopy);
    EXPECT_EQ(driver->takeLog().size(), 9u);
    for (int type : {-1, 10, 32767}) {
        // The message must name the refused type.
        const Raised r = raised([&] { driver->drawLineFromToColorIndexLineTypeRule({0, 0}, {1, 1}, 4, type, 3); });
        EXPECT_EQ(r.code, 630);
        EXPECT_NE(r.message.find(std::to_string(type)), std::string::npos) << r.message;
    }
    EXPECT_TRUE(driver->log.empty());
}

TEST(RasterRules, SixAndTenAreExclusiveOr) {
    // The counter is an int and is cast for the call, because an 8-bit one would wrap from 255 to
    // 0 and the loop would not end.
    for (int rule = 0; rule < 256; ++rule) EXPECT_EQ(isXorRule(std::uint8_t(rule)), rule == 6 || rule == 10) << rule;
}

TEST_F(DriverTest, GenericTracesAreLinesAndFillsOpenOutlines) {
    const P points[] = {{0, 0}, {10, 0}, {10, 10}};
    driver->drawTraceCountColorIndexLineTypeRule(points, 3, 7, lineDotted, ruleXor);
    EXPECT_EQ(driver->takeLog(), (Log{"line 0,0 10,0 c7 t3 r6", "line 10,0 10,10 c7 t3 r6"}));
    driver->fillTraceCountColorIndexRule(points, 3, 2, ruleCopy);
    // Three points give two lines: nothing joins 10,10 back to 0,0. The filling form takes no line
    // type and is logged with type 1.
    EXPECT_EQ(driver->takeLog(), (Log{"line 0,0 10,0 c2 t1 r3", "line 10,0 10,10 c2 t1 r3"}));
    // A single point has no second end, so no line is drawn.
    driver->drawTraceCountColorIndexLineTypeRule(points, 1, 7, lineSolid, ruleCopy);
    EXPECT_TRUE(driver->log.empty());
    EXPECT_EQ(driver->maxNumFillTracePoints(), 32767);
}

TEST_F(DriverTest, ClipByFormsSetTheClipRegionFirst) {
    Region* clip = Region::new_();
    clip->add(0, 0, 9, 9);
    const P points[] = {{0, 0}, {3, 3}};
    driver->drawLineFromToColorIndexLineTypeRuleClipBy({1, 1}, {2, 2}, 1, lineSolid, ruleCopy, clip);
    driver->fillColorIndexAtSizeRuleClipBy(5, {1, 2}, {3, 4}, ruleCopy, clip);
    driver->textWriteLengthAtFontForegroundBackgroundRuleClipBy("abc", 2, {4, 4}, 1, 2, 3, ruleCopy, nullptr);
    driver->drawTraceCountColorIndexLineTypeRuleClipBy(points, 2, 1, lineSolid, ruleCopy, clip);
    driver->fillTraceCountColorIndexRuleClipBy(points, 2, 1, ruleCopy, clip);
    // The region is set before every call, even when it is the one already in force, and a null
    // region is passed on as "clip nil". The text stops after the 2 bytes asked for.
    EXPECT_EQ(driver->takeLog(),
              (Log{"clip [0,0+10,10]", "line 1,1 2,2 c1 t1 r3", "clip [0,0+10,10]", "fill c5 1,2+3,4 r3", "clip nil",
                   "text 'ab' 4,4 f1 c2/3 r3", "clip [0,0+10,10]", "line 0,0 3,3 c1 t1 r3", "clip [0,0+10,10]",
                   "line 0,0 3,3 c1 t1 r3"}));
    clip->free();
}

TEST_F(DriverTest, ClearFillsTheClipListWithColourZero) {
    driver->clear();
    EXPECT_EQ(driver->takeLog(), (Log{"fill c0 0,0+200,100 r3"}));
}

TEST_F(DriverTest, TheClipListIsRebuiltOnlyWhileDirty) {
    Region* clip = driver->clipList();
    EXPECT_EQ(RecordingDriver::text(clip), "[0,0+200,100]");
    // Cleared by hand, so that the next call answers the stored region. The rectangle added below
    // then survives, which shows that nothing was rebuilt.
    clipListsDirty = false;
    clip->add(300, 300, 301, 301);
    EXPECT_EQ(driver->clipList()->size(), 2);
    // Changing the size marks the clip lists dirty. The next call rebuilds the list, and the added
    // rectangle is gone.
    driver->extent({50, 60});
    EXPECT_TRUE(clipListsDirty);
    EXPECT_EQ(RecordingDriver::text(driver->clipList()), "[0,0+50,60]");
    // Rebuilding refills the same Region object, so a pointer taken earlier stays good but its
    // contents change.
    EXPECT_EQ(driver->clipList(), clip);
}

TEST_F(DriverTest, AbstractOperationsRaise991WithTheirSelector) {
    // A plain DispDriver has no device behind it. The message names both the class and the
    // selector, which tells which operation was left undefined.
    auto* bare = DispDriver::new_();
    const Raised r = raised([&] { bare->fillColorIndexAtSizeRule(0, {}, {}, ruleCopy); });
    EXPECT_EQ(r.code, 991);
    EXPECT_NE(r.message.find("DispDriver"), std::string::npos);
    EXPECT_NE(r.message.find("fillColorIndex:at:size:rule:"), std::string::npos);
    EXPECT_EQ(raisedCode([&] { bare->setClipRegion(nullptr); }), 991);
    EXPECT_EQ(raisedCode([&] { bare->beep(); }), 991);
    EXPECT_EQ(raisedCode([&] { bare->getImage(nullptr); }), 991);
    EXPECT_EQ(raisedCode([&] { bare->unClipCursor(); }), 991);
    bare->free();
}

TEST_F(DriverTest, DefaultCursorsFollowTheTable) {
    struct Row {
        // The slot indexes stdCursors and stdCursorShape alike, so a row checks the created cursor
        // and then its source bitmap.
        int slot;
        P size, hotspot;
        bool mask;
    };
    const Row rows[] = {
        {runCursor, {16, 24}, {1, 1}, true},      {placeCursor, {24, 32}, {1, 1}, true},
        {waitCursor, {16, 16}, {8, 8}, false},    {upArrowCursor, {16, 16}, {1, 1}, false},
        {downArrowCursor, {16, 16}, {15, 15}, false}, {dragCursor, {16, 16}, {8, 8}, true},
        {pinCursor, {16, 16}, {8, 8}, true},      {sizeCursor, {16, 16}, {14, 14}, true},
        {selectCursor, {16, 16}, {2, 2}, true},   {readFileCursor, {16, 16}, {8, 8}, false},
        {writeFileCursor, {16, 16}, {8, 8}, false}, {plusCursor, {16, 16}, {8, 8}, true},
        {replaceCursor, {16, 16}, {7, 7}, true},  {blankCursor, {16, 16}, {1, 1}, false},
        {helpCursor, {16, 16}, {1, 1}, false},    {markerCursor, {16, 16}, {8, 8}, false},
        {frameCursor, {16, 16}, {8, 8}, false},   {textCursor, {16, 16}, {8, 8}, true},
        {probeCursor, {16, 16}, {5, 5}, true},    {cutCursor, {16, 16}, {7, 3}, true},
        {forbiddenCursor, {24, 20}, {12, 12}, true}, {splitCursor, {24, 20}, {9, 9}, true},
        {sizeNWSECursor, {16, 16}, {7, 7}, true}, {sizeNESWCursor, {16, 16}, {7, 7}, true},
        {sizeNSCursor, {16, 24}, {4, 9}, true},   {sizeWECursor, {24, 16}, {9, 4}, true},
    };
    driver->createDefaultCursors();
    // The default slot holds the same cursor as the run slot and not a second copy.
    EXPECT_EQ(stdCursors[defaultCursor], stdCursors[runCursor]);
    const CursorShape& first = stdCursorShape(defaultCursor);
    // The run cursor is 16 pixels wide, so a row takes 2 bytes and 24 rows make the 48 bytes
    // compared.
    EXPECT_EQ(std::memcmp(first.bits, stdCursorShape(runCursor).bits, std::size_t(first.size.y()) * 2), 0);
    for (const Row& row : rows) {
        const auto* c = static_cast<const RecordingDriver::Cursor*>(stdCursors[row.slot]);
        ASSERT_NE(c, nullptr) << row.slot;
        EXPECT_EQ(c->size, row.size) << stdCursorShape(row.slot).name;
        EXPECT_EQ(c->hotspot, row.hotspot) << stdCursorShape(row.slot).name;
        EXPECT_EQ(c->hasMask, row.mask) << stdCursorShape(row.slot).name;
        // The hot spot lies on the bitmap and the mask covers every image pixel.
        const CursorShape& s = stdCursorShape(row.slot);
        // Rows are padded to whole bytes: 24 pixels give (24 + 7) / 8 = 3.
        const int rowBytes = (s.size.x() + 7) / 8;
        EXPECT_LT(s.hotspot.x(), s.size.x());
        EXPECT_LT(s.hotspot.y(), s.size.y());
        // The condition on s.mask skips cursors without a mask. A set image bit whose mask bit is
        // clear would leave a nonzero value.
        for (int i = 0; s.mask && i < rowBytes * s.size.y(); ++i) EXPECT_EQ(s.bits[i] & ~s.mask[i], 0);
    }
    // The array outlives the driver, so its entries are emptied before TearDown frees the driver
    // that made them.
    std::fill(std::begin(stdCursors), std::end(stdCursors), nullptr);
}

TEST_F(DriverTest, TheCursorStack) {
    // These serve as four distinct addresses; their values are not read.
    int c0, c1, c2, c3;
    driver->setCursor(&c0);
    driver->pushCursor(&c1);
    driver->pushCursor(&c2);
    driver->pushCursor(&c3);
    EXPECT_EQ(driver->currentCursor(), &c3);
    EXPECT_EQ(DispDriver::cursorStackDepth(), 3);
    driver->popCursor();
    EXPECT_EQ(driver->currentCursor(), &c2);
    driver->clearCursorStack();
    // Clearing drops all pushed cursors at once and goes back to the one that was set before the
    // first push.
    EXPECT_EQ(driver->currentCursor(), &c0);
    EXPECT_EQ(DispDriver::cursorStackDepth(), 0);
    // Popping an empty stack raises, while clearing an empty one below is harmless and keeps the
    // cursor.
    const Raised r = raised([&] { driver->popCursor(); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Empty Cursor Stack"), std::string::npos);
    driver->clearCursorStack();
    EXPECT_EQ(driver->currentCursor(), &c0);
}

TEST_F(DriverTest, EditCharacterUnderThePointer) {
    // 8 pixels a byte: "a" is 8 wide, the two-byte "é" 16.
    const char* text = "a\xC3\xA9z";
    // offset is a byte offset into the text. The text starts at x 10, so an x of 18 is 8 pixels
    // in.
    struct Case {
        int x;
        bool round;
        int offset;
    };
    // The characters cover pixels 0 to 7, 8 to 23 and 24 to 31. Without rounding the character
    // under the pointer counts: 17 is 7 pixels in and gives 0, 18 gives 1. With rounding a point
    // past the middle goes to the next character: 26 is 16 in, exactly the middle of the wide one,
    // and gives 1, but 27 gives 3. Offset 2 would split the two-byte character and does not occur.
    // Points left of the text give 0, points beyond it 4.
    const Case cases[] = {{5, false, 0},  {10, false, 0}, {17, false, 0}, {18, false, 1}, {15, true, 1},
                          {14, true, 0},  {33, false, 1}, {35, true, 3},  {26, true, 1},  {27, true, 3},
                          {34, false, 3}, {41, false, 3}, {42, false, 4}, {500, true, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(driver->computeEditCharMpEpCfontPos(text, c.x, 10, 0, c.round), c.offset) << c.x << " " << c.round;
    // The word packs the left and right edges of the character at byte 1, here 8 and 8 + 16 = 24.
    const P packed = P::fromWord(driver->computeCharPosCposCfont(text, 1, 0));
    EXPECT_EQ(packed, P(8, 24));
    EXPECT_EQ(driver->widthOfStringInFont(nullptr, 0), 0);
    EXPECT_EQ(driver->widthOfStringInFont("abc", 0), 24);
}

TEST_F(DriverTest, TheCaretIsAnExclusiveOrLineDrawnOnceWhileShown) {
    driver->initializeScreenDriver();
    const ColorIndex editField = driver->colorTable()->searchForColorNamed("Edit Field");
    // The second y is the caret's y plus its height, 40 + 12 = 52. Rule 6 is exclusive or, so
    // drawing the same line again erases it.
    const std::string line = "line 30,40 30,52 c" + std::to_string(editField) + " t1 r6";
    View* owner = View::new_();
    driver->caretCreateForFont(owner, 0);
    EXPECT_EQ(driver->caretHeight(), 12);
    EXPECT_EQ(driver->caretOwner(), owner);
    driver->caretPos({30, 40});
    driver->takeLog();
    driver->caretShow();
    driver->caretShow();
    driver->caretHide();
    // Shows are counted. The first draws, the second adds to the count, and the first hide takes
    // one off without erasing, so the three calls log a single line.
    EXPECT_EQ(driver->takeLog(), (Log{"clip nil", line}));
    driver->caretPos({31, 40});
    // Moving a visible caret erases it at the old place and draws it at the new one, each with its
    // own clip entry.
    EXPECT_EQ(driver->takeLog().size(), 4u);
    EXPECT_EQ(driver->caretPos(), P(31, 40));
    driver->caretPos({30, 40});
    driver->takeLog();
    driver->caretHide();
    // The second hide brings the count to zero and erases the caret.
    EXPECT_EQ(driver->takeLog(), (Log{"clip nil", line}));
    driver->caretShow();
    driver->takeLog();
    // Freeing the owner takes the caret away, erasing it.
    owner->free();
    EXPECT_EQ(driver->takeLog(), (Log{"clip nil", line}));
    EXPECT_EQ(driver->caretOwner(), nullptr);
}

TEST_F(DriverTest, ColourDistanceAndDeviceColours) {
    EXPECT_EQ(colorDistSquared(0x000000, 0xFFFFFF), 3 * 255 * 255);
    // The squares of the three channel differences are added: 1, 2 and 3 give 1 + 4 + 9.
    EXPECT_EQ(colorDistSquared(0x102030, 0x112233), 1 + 4 + 9);
    driver->initializeScreenDriver();
    ColorTable* table = driver->colorTable();
    const ColorIndex object = table->searchForColorNamed("Object");
    const ColorIndex yellow = table->searchForColorNamed("Yellow");
    // Object takes yellow on colour devices and a grey of 25 on devices with two colours.
    table->atPropertyChangeToColorMono(object, yellow, 25);
    table->updateDisplayDriverTableRepaint(false);
    std::uint8_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(driver->mapColorIndexToRGB(object, &r, &g, &b));
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 0);
    driver->device(true, 2);
    driver->mapColorIndexToRGB(object, &r, &g, &b);
    // With two colours the same index answers the grey: 255 less 25 percent is 191.25, cut off to
    // 191. Going back to 256 colours below brings the yellow back, so the choice is made on
    // reading and the table stays as it was.
    EXPECT_EQ(r, 191);
    EXPECT_EQ(b, 191);
    driver->device(true, 256);
    driver->mapColorIndexToRGB(object, &r, &g, &b);
    EXPECT_EQ(r, 255);
}

TEST_F(DriverTest, TablesAreSharedAndLeftOnFree) {
    driver->initializeScreenDriver();
    EXPECT_EQ(driver->takeLog(), (Log{"updateHwColorTable", "updateHwFontTable"}));
    RecordingDriver* other = RecordingDriver::open({10, 10});
    other->colorTable(driver->colorTable());
    // Taking over a table updates the hardware colours of the driver that takes it and leaves its
    // fonts alone.
    EXPECT_EQ(other->takeLog(), (Log{"updateHwColorTable"}));
    // A channel value above 255 still finds pure red. The index was allocated through one driver
    // and is named through the other, which shows that they share the table.
    const ColorIndex red = other->allocColorByRGB(0x1FF, 0, 0);
    EXPECT_STREQ(driver->nameOfColor(red), "Red");
    EXPECT_EQ(driver->allocColorByName("Red"), red);
    other->free();
    const FontIndex f = driver->allocFontByPropertyName("Object Text");
    EXPECT_GE(f, 0);
    EXPECT_NE(driver->nameOfFont(f), nullptr);
}

TEST_F(DriverTest, ColourAndFontReferencesReadBackThroughTheDriver) {
    driver->initializeScreenDriver();
    const ColorIndex color = driver->allocColorByName("Dark Green");
    const FontIndex font = driver->allocFontByNamePointSizeBoldItalic("Arial", 11, true, false);
    MemStream* out = MemStream::new_();
    out->atPutName(0, "color");
    driver->saveColorTo(color, out);
    out->atPutName(0, "font");
    driver->saveFontTo(font, out);
    // The second stream reads from a duplicate of what the first wrote, so the two buffers are
    // separate.
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup(out->readBuffer()));
    EXPECT_STREQ(in->nextKey(), "color");
    EXPECT_EQ(driver->getColorFrom(in), color);
    // Moves past the rest of the colour entry; the next key is expected right after it.
    in->findClosure();
    EXPECT_STREQ(in->nextKey(), "font");
    EXPECT_EQ(driver->getFontFrom(in), font);
    in->free();
    out->free();
}

// The client view follows the driver's rectangle; removing it ends the event loop.
TEST_F(DriverTest, TheClientView) {
    View* client = View::new_();
    EXPECT_FALSE(driver->running());
    // Setting the client view attaches it below the driver, and having one is what makes the
    // driver count as running.
    driver->clientView(client);
    EXPECT_EQ(client->superView(), driver);
    EXPECT_TRUE(driver->running());
    driver->origin({5, 6});
    EXPECT_EQ(client->outsideOrigin(), P(5, 6));
    driver->extent({300, 200});
    EXPECT_EQ(client->outsideExtent(), P(300, 200));
    EXPECT_EQ(client->outsideOrigin(), P(5, 6));
    client->removeFromSuperView();
    EXPECT_FALSE(driver->running());
    // Removal detached the view without freeing it, so it can be attached again. It must be back
    // in place for the replacement below to free it.
    client->attachTo(driver);
    // A new client view frees the one before.
    View* next = View::new_();
    driver->clientView(next);
    EXPECT_EQ(driver->subViews()->size(), 1);
    EXPECT_EQ(driver->clientView(), next);
    // Detached first and then freed by the test, since removal alone does not free a view.
    next->removeFromSuperView();
    next->free();
}

TEST_F(DriverTest, DamageIsRepairedOnceFromTheTree) {
    driver->recordDamagedOriginSize({10, 10}, {5, 5});
    driver->recordDamagedOriginSize({12, 12}, {5, 5});
    // The squares cover 10 to 14 and 12 to 16 and so overlap. The region keeps their union as
    // three separate rectangles, and no pixel is held twice.
    EXPECT_EQ(driver->damageRegion()->size(), 3);
    driver->repairDamagedArea();
    EXPECT_EQ(driver->damageRegion()->size(), 0);
    const Log log = driver->takeLog();
    // The repair locks the driver's whole area and not just the damaged part.
    EXPECT_EQ(log.front(), "lock 0,0+200,100");
    // With no damage recorded even the lock is left out.
    driver->repairDamagedArea();
    EXPECT_TRUE(driver->log.empty());
}

TEST_F(DriverTest, FocusHolders) {
    View* v = View::new_();
    driver->setFocus(v);
    driver->setMouseFocus(v);
    EXPECT_EQ(driver->getFocus(), v);
    EXPECT_EQ(driver->getMouseFocus(), v);
    // The driver must let go of both focus views when they are freed, or it would keep pointers to
    // a dead view.
    v->free();
    EXPECT_EQ(driver->getFocus(), nullptr);
    EXPECT_EQ(driver->getMouseFocus(), nullptr);
}

TEST_F(DriverTest, PlainServices) {
    // The answer is a new string that the caller releases with free.
    char* title = driver->getFileTitle("/home/u/programs/pump.qel");
    EXPECT_STREQ(title, "pump.qel");
    std::free(title);
    EXPECT_EQ(driver->getFileTitle(nullptr), nullptr);
    EXPECT_EQ(driver->defaultValueFor("Maximized"), nullptr);
    EXPECT_EQ(driver->displayDriver(), driver);
    EXPECT_DOUBLE_EQ(driver->magnification(), 1.0);
    EXPECT_EQ(driver->numColors(), 2);
    EXPECT_TRUE(DispDriver::toolTipsEnabled());
    ::testing::internal::CaptureStderr();
    DispDriver::messageBoxLevel("disk full", 1);
    DispDriver::messageBoxLevel("bad", 2);
    // Level 1 prints as Caution and level 2 as Error, either followed by an empty line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Caution: disk full\n\nError: bad\n\n");
}

// The model and the engines reach the tables and the event loop of whichever driver
// is current; while none is, no event loop, and tables of their own that still name
// colours and fonts.
TEST_F(DriverTest, InstalledHooksAnswerTheCurrentDriver) {
    EXPECT_EQ(currentAppearance(), nullptr) << "nothing before start-up installs them";
    toolkitInstallHooks();
    // The cast gives the address of the Appearance part of the driver, the form in which the hook
    // answers it.
    EXPECT_EQ(currentAppearance(), static_cast<Appearance*>(driver));
    EXPECT_EQ(currentEventService(), static_cast<EventService*>(driver));
    // Without a driver the appearance falls back to separate tables, while the event service has
    // no substitute and is null.
    currentDispDriver = nullptr;
    Appearance* headless = currentAppearance();
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(currentAppearance(), headless) << "one set of tables for the whole start";
    EXPECT_STREQ(headless->nameOfColor(headless->allocColorByName("Object Title Text")), "Object Title Text");
    EXPECT_STREQ(headless->nameOfFont(headless->allocFontByPropertyName("Object Title Text")), "Object Title Text");
    EXPECT_EQ(currentEventService(), nullptr);
    // The fallback tables are freed while no driver is current, after their last use through
    // headless.
    freeHeadlessTables();
    currentDispDriver = driver;
    // Takes out what toolkitInstallHooks put in. The tests that expect no hooks before
    // installation would otherwise depend on the order in which they run.
    appearanceSource(nullptr);
    eventServiceSource(nullptr);
    tableBlockReader(nullptr);
    toneSounder(nullptr);
}

// The layers below the toolkit (a Beep) sound their tones on the current driver; while
// none is, and before start-up, nothing sounds and nothing fails.
TEST(ToneSounding, ATonePlaysOnTheCurrentDriverOnly) {
    DispDriver* saved = currentDispDriver;
    auto* driver = ToneDriver::new_();
    currentDispDriver = driver;
    EXPECT_FALSE(soundTone(80, 1000, 100)) << "nothing sounds before start-up installs the sounder";
    toolkitInstallHooks();
    EXPECT_TRUE(soundTone(80, 1000, 100));
    currentDispDriver = nullptr;
    EXPECT_FALSE(soundTone(50, 400, 100));
    // The tone asked for without a driver is neither recorded nor kept for later.
    EXPECT_EQ(driver->tones, std::vector<std::string>{"80 1000 100"});
    // No longer current at this point, so the saved driver can be put back afterwards.
    driver->free();
    currentDispDriver = saved;
    appearanceSource(nullptr);
    eventServiceSource(nullptr);
    tableBlockReader(nullptr);
    toneSounder(nullptr);
}

TEST(DriverLifeCycle, FreeingTheCurrentDriverClearsTheGlobal) {
    DispDriver* saved = currentDispDriver;
    auto* d = DispDriver::new_();
    currentDispDriver = d;
    // Whoever frees the current driver does not have to reset the global, and code that runs later
    // finds null and not a dangling pointer.
    d->free();
    EXPECT_EQ(currentDispDriver, nullptr);
    currentDispDriver = saved;
}

}  // namespace
}  // namespace qel
