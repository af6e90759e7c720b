/*
 * Checks an object that keeps display settings for reals, time stamps and integers, each settable
 * by numeric code or by name. settingsOf() gathers the codes into one comparable struct, saved()
 * writes a formatter as parenthesised blocks and read() parses such blocks into a new one.
 * roundTrip() joins the two, which shows what survives saving and what falls back to the initial
 * values.
 */
#include "values/formatter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/memstream.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using ::testing::HasSubstr;

// Filled by position, so the field order must match settingsOf() and the literals in the tests.
// The defaulted comparison covers all the fields.
struct Settings {
    int notation, sigDigits, radix, refExpon, layout, time, hour, date, base;
    bool operator==(const Settings&) const = default;
};

Settings settingsOf(const Formatter* f) {
    return {f->realNotation(), f->realSigDigits(), f->realRadixSpec(), f->realRefExpon(), f->tsFormat(),
            f->timeFormat(),   f->hourFormat(),    f->dateFormat(),    f->intBase()};
}

// The codes of a new formatter. The first test ties them to names: notation 4 is standard, layout
// 0 dateTime, time 13 HMS, hour 2 H24, date 1 WDMY and base 0 decimal.
const Settings initial{4, 4, 4, 0, 0, 13, 2, 1, 0};

class FormatterTest : public ::testing::Test {
protected:
    void TearDown() override {
        f->free();
        errClear();
    }
    // Saves at level 1, which shows up as the single space before each block. The text is copied
    // out before the stream is freed, and a null buffer counts as empty text.
    std::string saved() const {
        MemStream* out = MemStream::new_();
        f->saveToLevel(out, 1);
        std::string text = out->readBuffer() ? out->readBuffer() : "";
        out->free();
        return text;
    }
    // A fresh formatter read from the blocks of text.
    Formatter* read(const std::string& blocks) {
        // The blocks are wrapped in an outer "fmt" block whose key must be consumed by nextKey()
        // before getFrom() reads the inner ones. An error fails the test but still returns the
        // formatter, which the caller must free.
        Formatter* g = Formatter::new_();
        MemStream* in = MemStream::new_()->readFromMemory(sc_strdup(("(fmt " + blocks + ")").c_str()));
        EXPECT_STREQ(in->nextKey(), "fmt");
        const Raised r = raised([&] { g->getFrom(in); });
        in->free();
        EXPECT_EQ(r.code, 0) << r.message;
        return g;
    }
    Settings roundTrip() {
        Formatter* g = read(saved());
        const Settings s = settingsOf(g);
        g->free();
        return s;
    }

    // GoogleTest builds a new fixture for each test, so each starts with a formatter in its
    // initial state.
    Formatter* f = Formatter::new_();
};

TEST_F(FormatterTest, StartsWithStandardNotationAndFourDigits) {
    EXPECT_EQ(settingsOf(f), initial);
    EXPECT_STREQ(f->realNotationStr(), "standard");
    EXPECT_STREQ(f->tsFormatStr(), "dateTime");
    EXPECT_STREQ(f->timeFormatStr(), "HMS");
    EXPECT_STREQ(f->hourFormatStr(), "H24");
    EXPECT_STREQ(f->dateFormatStr(), "WDMY");
    EXPECT_STREQ(f->intBaseStr(), "decimal");
}

TEST_F(FormatterTest, SavesOnlyTheBlocksItsNotationNeeds) {
    EXPECT_EQ(saved(),
              " (realFormat standard)\n (realSigDigits 4)\n (realRadixSpec 4)\n (integerBase decimal)\n");
    // Reference notation adds the exponent block, placed between the radix and the integer base.
    f->realNotationStr("reference")->realRefExpon(-6)->intBaseStr("hexadecimal");
    EXPECT_THAT(saved(), HasSubstr("(realFormat reference)\n (realSigDigits 4)\n (realRadixSpec 4)\n (realRefExpon -6)\n "
                                   "(integerBase hexadecimal)"));
    f->realNotationStr("timeStamp")->tsFormatStr("time")->timeFormatStr("HM")->hourFormatStr("H12")->dateFormatStr(
        "MDY");
    // The time stamp blocks follow the radix directly, so the exponent -6 set earlier is no longer
    // written. The time layout and the hour clock share one block.
    EXPECT_THAT(saved(), HasSubstr("(realRadixSpec 4)\n (timeStamp time)\n (timeFormat HM H12)\n (dateFormat MDY)\n "
                                   "(integerBase hexadecimal)"));
}

TEST_F(FormatterTest, ReadsBackWhatItSaved) {
    // Each row departs from the initial values only in settings its notation saves: 5 writes the
    // exponent, 6 the time stamp settings, and 1 neither. Any other change would be lost and break
    // the comparison.
    const Settings cases[] = {
        {1, 7, 12, 0, 0, 13, 2, 1, 1},
        {5, 3, 2, -9, 0, 13, 2, 1, 2},
        {6, 4, 4, 0, 1, 14, 1, 3, 3},
        {6, 4, 4, 0, 4, 19, 2, 2, 0},
    };
    for (const Settings& c : cases) {
        f->realNotation(c.notation)->realSigDigits(c.sigDigits)->realRadixSpec(c.radix)->realRefExpon(c.refExpon);
        f->tsFormat(c.layout)->timeFormat(c.time)->hourFormat(c.hour)->dateFormat(c.date)->intBase(c.base);
        EXPECT_EQ(roundTrip(), c) << saved();
    }
}

TEST_F(FormatterTest, SettingsNotSavedStayAsInitialized) {
    // Fixed notation writes neither the exponent nor the time settings, so only the notation code
    // 1 comes back and the rest reads as initial.
    f->realNotationStr("fixed")->realRefExpon(12)->tsFormat(3)->timeFormat(14)->hourFormat(1)->dateFormat(4);
    EXPECT_EQ(roundTrip(), (Settings{1, 4, 4, 0, 0, 13, 2, 1, 0}));
}

TEST_F(FormatterTest, ReadingClampsDigitsButSettersDoNot) {
    // Reading limits significant digits to 0..18 and the radix setting to 0..310: 25 becomes 18,
    // -3 becomes 0 and 400 becomes 310, while the limits themselves pass unchanged.
    struct Case {
        const char* block;
        int sigDigits, radix;
    } cases[] = {{"(realSigDigits 25)", 18, 4},
                 {"(realSigDigits -3)", 0, 4},
                 {"(realSigDigits 18)", 18, 4},
                 {"(realRadixSpec 400)", 4, 310},
                 {"(realRadixSpec -1)", 4, 0},
                 {"(realRadixSpec 310)", 4, 310}};
    for (const Case& c : cases) {
        Formatter* g = read(c.block);
        EXPECT_EQ(g->realSigDigits(), c.sigDigits) << c.block;
        EXPECT_EQ(g->realRadixSpec(), c.radix) << c.block;
        g->free();
    }
    EXPECT_EQ(f->realSigDigits(25)->realSigDigits(), 25);
    // The reference exponent has no such limit at this size when read: -400 is kept.
    Formatter* g = read("(realRefExpon -400)");
    EXPECT_EQ(g->realRefExpon(), -400);
    g->free();
}

TEST_F(FormatterTest, TheHourClockIsReadOnlyWhenGiven) {
    // Without a clock name the block changes only the time layout, and the hour format keeps its
    // initial 2.
    Formatter* g = read("(timeFormat HM)");
    EXPECT_EQ(g->timeFormat(), 14);
    EXPECT_EQ(g->hourFormat(), 2);
    g->free();
    g = read("(timeFormat HM H12)");
    EXPECT_EQ(g->timeFormat(), 14);
    EXPECT_EQ(g->hourFormat(), 1);
    g->free();
}

TEST_F(FormatterTest, DeltaTimeSwitchesToTheTwentyFourHourClock) {
    // Choosing deltaTime by name also resets the clock to 2, whereas the numeric setter below
    // leaves the clock at 1.
    f->hourFormat(1)->tsFormatStr("deltaTime");
    EXPECT_EQ(f->hourFormat(), 2);
    f->hourFormat(1)->tsFormat(3);
    EXPECT_EQ(f->hourFormat(), 1);
    // The clock block comes first here, so H12 is already set when deltaTime is read and overrides
    // it.
    Formatter* g = read("(timeFormat HMS H12)(timeStamp deltaTime)");
    EXPECT_EQ(g->hourFormat(), 2);
    g->free();
}

TEST_F(FormatterTest, FullPrecision) {
    f->enableFullPrecision();
    EXPECT_EQ(f->realSigDigits(), 16);
    EXPECT_EQ(f->realRadixSpec(), 16);
}

TEST_F(FormatterTest, UnknownNamesAndCodesRaiseAndChangeNothing) {
    // All the name lookups share one code and message text, whichever setting was refused.
    const auto unknown = [&](auto body) {
        const Raised r = raised(body);
        EXPECT_EQ(r.code, 999);
        EXPECT_THAT(r.message, HasSubstr("Unknown notation"));
    };
    // Names must match exactly, including case: "fixed" is known but "Fixed" is not, and an empty
    // name is refused too.
    unknown([&] { f->realNotationStr("Fixed"); });
    unknown([&] { f->tsFormatStr("datetime"); });
    unknown([&] { f->timeFormatStr("HMSS"); });
    unknown([&] { f->hourFormatStr("h12"); });
    unknown([&] { f->dateFormatStr(""); });
    unknown([&] { f->intBaseStr("hex"); });
    EXPECT_EQ(settingsOf(f), initial);

    // Each chain stores a code that has no name and then asks for the name. The check covers the
    // chain as a whole, and the settings are not compared afterwards.
    unknown([&] { f->realNotation(7)->realNotationStr(); });
    unknown([&] { f->tsFormat(5)->tsFormatStr(); });
    unknown([&] { f->timeFormat(11)->timeFormatStr(); });
    unknown([&] { f->hourFormat(0)->hourFormatStr(); });
    unknown([&] { f->dateFormat(5)->dateFormatStr(); });
    unknown([&] { f->intBase(4)->intBaseStr(); });
}

TEST_F(FormatterTest, AnUnknownNameInABlockRaises) {
    // Built by hand because read() expects parsing to succeed, while here the error is the point.
    Formatter* g = Formatter::new_();
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup("(fmt (realFormat Fixed))"));
    in->nextKey();
    EXPECT_EQ(raisedCode([&] { g->getFrom(in); }), 999);
    EXPECT_EQ(settingsOf(g), initial);
    in->free();
    g->free();
}

TEST_F(FormatterTest, ACopyHasTheSettingsAndNoDependents) {
    Formatter* watcher = Formatter::new_();
    // Gives the original a dependent, so the null list on the copy shows that the link is not
    // copied along with the settings.
    f->addDependent(watcher);
    f->realNotation(2)->realSigDigits(9)->intBase(3);
    auto* twin = static_cast<Formatter*>(f->copy());
    EXPECT_EQ(settingsOf(twin), settingsOf(f));
    EXPECT_EQ(twin->dependents(), nullptr);
    twin->free();
    watcher->free();
}

}  // namespace
}  // namespace qel
