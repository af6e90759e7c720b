/*
 * Checks how one list of typed properties serves saving, reading, the explorer listing, the
 * documentation and the search. The two test kinds extend the base list with accessors, and their
 * plain fields let a test set a value past the setters. Text goes out through a memory stream and
 * comes back through one, positioned inside a properties block, so round trips need no file.
 * Saving and listing leave out values that equal their default, while the documentation shows
 * these too. Cautions go to a recorder for the length of a test, whereas errors are caught as
 * raised codes and messages.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/findengine.h"
#include "model/tests/everyhit.h"
#include "model/tests/modeltesting.h"
#include "model/tests/namedtables.h"
#include "runtime/appearance.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// A kind with a property of every value type that needs no drawing driver.
class PropKind : public NPortDevice {
    QEL_CLASS(PropKind, NPortDevice)
public:
    const char* defaultName() const override { return "Unknown"; }
    // Starts from the base list, so name, breakpoint and description stand before the properties
    // added here. The order of adding is the order in which they are later saved, listed and
    // documented.
    PropertyList* createPropertyList() override {
        // Each row gives the word that is saved, the text that is shown and the number. Value 2 is
        // saved as Slow but listed and documented as Slow mode. The row of nulls ends the table,
        // and static storage keeps it alive after the call.
        static const PropEnumEntry modes[] = {{"Fast", "Fast mode", 1}, {"Slow", "Slow mode", 2}, {nullptr, nullptr, 0}};
        PropertyList* list = NPortDevice::createPropertyList();
        // The third accessor supplies the default that decides whether a value is written. Span is
        // given none, so it has nothing to be compared with and is written even when untouched.
        TypedProps<PropKind>(list)
            .add<propInteger, &PropKind::getLevel, &PropKind::setLevel, &PropKind::defLevel>("level", "Level")
            .real<&PropKind::getGain, &PropKind::setGain, &PropKind::defGain>("gain", "Gain")
            .enumeration<&PropKind::getMode, &PropKind::setMode, &PropKind::defMode>("mode", "Mode", modes)
            .intPair<&PropKind::getSize, &PropKind::setSize, &PropKind::defSize>("size", "Size")
            .realPair<&PropKind::getSpan, &PropKind::setSpan>("span", "Span")
            .add<propWord, &PropKind::getUnit, &PropKind::setUnit, &PropKind::defUnit>("unit", "Unit");
        return list;
    }
    PropKind* setLevel(std::int32_t v) {
        level = v;
        return this;
    }
    std::int32_t getLevel() const { return level; }
    std::int32_t defLevel() const { return 5; }
    // Reals are passed through pointers here, in the setter as well as in the getters, unlike the
    // integers.
    PropKind* setGain(const double* v) {
        gain = *v;
        return this;
    }
    void getGain(double* v) const { *v = gain; }
    void defGain(double* v) const { *v = 1.5; }
    PropKind* setMode(std::int32_t v) {
        mode = v;
        return this;
    }
    std::int32_t getMode() const { return mode; }
    std::int32_t defMode() const { return 1; }
    // Both halves are set in one call, as the property reads and writes them as a pair.
    PropKind* setSize(std::int32_t w, std::int32_t h) {
        width = w;
        height = h;
        return this;
    }
    void getSize(std::int32_t* w, std::int32_t* h) const {
        *w = width;
        *h = height;
    }
    // The default covers the pair as a whole: 3 by 10 differs from 10 by 10, so both numbers are
    // written although the height is at its default.
    void defSize(std::int32_t* w, std::int32_t* h) const { *w = *h = 10; }
    PropKind* setSpan(const double* a, const double* b) {
        from = *a;
        to = *b;
        return this;
    }
    void getSpan(double* a, double* b) const {
        *a = from;
        *b = to;
    }
    PropKind* setUnit(const char* text) {
        // A null text is stored as an empty one, since a std::string must not be assigned from a
        // null pointer.
        unit = text ? text : "";
        return this;
    }
    const char* getUnit() const { return unit.c_str(); }
    const char* defUnit() const { return "V"; }

    // The starting values here and below repeat what the def methods answer. Change one without
    // the other and a fresh object would no longer count as being at its defaults, so it would
    // write extra lines.
    std::int32_t level = 5;
    double gain = 1.5;
    std::int32_t mode = 1;
    std::int32_t width = 10, height = 10;
    double from = 0, to = 1;
    std::string unit = "V";
};

QEL_DEFINE_CLASS(PropKind, nullptr);

// A kind with a colour and a font, which only the drawing side's tables can name.
class LookKind : public NPortDevice {
    QEL_CLASS(LookKind, NPortDevice)
public:
    const char* defaultName() const override { return "Unknown"; }
    // Both properties are plain indexes in the object. Turning an index into a name, or a name
    // into an index, takes the appearance tables, so saving and reading depend on a source being
    // installed.
    PropertyList* createPropertyList() override {
        PropertyList* list = NPortDevice::createPropertyList();
        TypedProps<LookKind>(list)
            .add<propColor, &LookKind::getColor, &LookKind::setColor, &LookKind::defColor>("color", "Color")
            .add<propFont, &LookKind::getFont, &LookKind::setFont, &LookKind::defFont>("font", "Font");
        return list;
    }
    LookKind* setColor(std::int32_t v) {
        color = v;
        return this;
    }
    std::int32_t getColor() const { return color; }
    std::int32_t defColor() const { return 0; }
    LookKind* setFont(std::int32_t v) {
        font = v;
        return this;
    }
    std::int32_t getFont() const { return font; }
    std::int32_t defFont() const { return 0; }

    // Index 0 is the default of both properties, so a test must pick another number to get them
    // written.
    std::int32_t color = 0;
    std::int32_t font = 0;
};

QEL_DEFINE_CLASS(LookKind, nullptr);

namespace {

class Properties : public KindTableTest {
protected:
    void SetUp() override {
        KindTableTest::SetUp();
        // Cautions are collected in the fixture's own recorder, which lets a test compare their
        // exact texts or require that there were none.
        errorState.errorReporter = &recorder;
    }
    void TearDown() override {
        // The reporter is global but the recorder is a member of the fixture. It must be replaced
        // before the fixture goes, or errorState would keep a pointer to a dead object.
        errorState.errorReporter = Object::classRecord();
        KindTableTest::TearDown();
    }
    static std::string saved(NPortDevice* d) {
        Owned<MemStream> out(MemStream::new_());
        d->savePropertiesToLevel(out.get(), 1);
        // When nothing was written the buffer can be null, and a std::string must not be built
        // from null, so that case becomes an empty text.
        return out->readBuffer() ? out->readBuffer() : "";
    }
    // Reads a properties block's contents.
    static void read(NPortDevice* d, const std::string& keys) {
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(("(properties\n" + keys + ")").c_str()));
        // Steps onto the properties key first, because getPropertiesFrom reads the contents of a
        // block that is already open.
        in->nextKey();
        d->getPropertiesFrom(in.get());
    }
    CautionRecorder recorder;
};

TEST_F(Properties, OnlyPropertiesThatDifferFromTheirDefaultsAreWritten) {
    auto* d = make<ConstantKind>();
    // With all values at their defaults even the block's opening and closing lines are left out.
    EXPECT_EQ(saved(d), "");
    d->name("Supply");
    auto* lines = StrArray::new_();
    lines->addStr("first line");
    lines->addStr("second \"quoted\"");
    d->description(lines);
    d->breakpoint(true);
    // Lines come in list order, not in the order the test set them. The description starts with
    // its number of lines, 2, which the reader counts by, and quotes inside a line get a
    // backslash.
    EXPECT_EQ(saved(d), " (properties\n"
                        "  (name \"Supply\")\n"
                        "  (breakpoint 1)\n"
                        "  (description2 2\n"
                        "   \"first line\"\n"
                        "   \"second \\\"quoted\\\"\"\n"
                        "  )\n"
                        " )\n");
    // What counts is the value and not whether it was ever set: giving the default name explicitly
    // makes the line disappear again.
    d->name("Constant");
    d->breakpoint(false);
    d->description(StrArray::new_());
    EXPECT_EQ(saved(d), "") << "a default name and an empty description are not written";
}

TEST_F(Properties, ABreakpointWordIsTrueOnlyInItsAcceptedForms) {
    const struct {
        const char* block;
        bool set;
    } cases[] = {{"(breakpoint)", true},    {"(breakpoint 1)", true},  {"(breakpoint 10)", true},
                 {"(breakpoint on)", true}, {"(breakpoint YES)", true}, {"(breakpoint yes)", true},
                 {"(breakpoint Yes)", false}, {"(breakpoint 0)", false}, {"(breakpoint off)", false}};
    for (const auto& c : cases) {
        auto* d = make<ConstantKind>();
        // Starts from the opposite of the expected answer, so that a reader which ignored the key
        // would fail in each row.
        d->breakpoint(!c.set);
        read(d, c.block);
        EXPECT_EQ(d->breakpoint(), c.set) << c.block;
    }
}

TEST_F(Properties, ReadingTakesCountedLinesDropsTheIndexNumberAndCautionsUnknownKeys) {
    auto* d = make<ConstantKind>();
    // Gives the object a number of its own, so the check below shows that the indexNumber key was
    // read past and did not change it.
    d->IDNumber(4);
    read(d, "(indexNumber \"M.9\")\n"
            "(description2 3 \"a\" \"b\" \"c\" \"d\")\n"
            "(nmae \"typo\")\n"
            "(name \"Kept\")");
    ASSERT_NE(d->description(), nullptr);
    // The count of 3 wins over the four strings present. The fourth is passed over, and as the
    // caution list shows, without a caution.
    EXPECT_EQ(d->description()->size(), 3);
    // Lines are indexed from 0, so index 2 is the third line.
    EXPECT_STREQ(d->description()->strAt(2), "c");
    EXPECT_STREQ(d->name(), "Kept");
    EXPECT_EQ(d->IDNumber(), 4);
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"line 4: ignoring unknown keyword 'nmae'"}));
    EXPECT_EQ(saved(d).find("indexNumber"), std::string::npos);

    // A count larger than the lines there takes the lines there.
    read(d, "(description2 99 \"only\")");
    // The new description replaces the three lines read before instead of adding to them.
    EXPECT_EQ(d->description()->size(), 1);
}

TEST_F(Properties, EveryValueTypeRoundTripsAndDefaultsStayUnwritten) {
    auto* d = make<PropKind>();
    // The single line comes from span, whose 0 and 1 are the starting values of from and to.
    EXPECT_EQ(saved(d), " (properties\n  (span 0 1)\n )\n") << "a real pair has no default";
    d->level = 7;
    d->gain = 0.1;
    d->mode = 2;
    // The height is left at 10 on purpose, to show that a pair is written whole as soon as one
    // half differs.
    d->width = 3;
    d->unit = "mA";
    const std::string text = saved(d);
    EXPECT_NE(text.find("(level 7)"), std::string::npos) << text;
    // The real is written in its short form, 0.1, and not with the full digits of its binary
    // value.
    EXPECT_NE(text.find("(gain 0.1)"), std::string::npos) << text;
    EXPECT_NE(text.find("(mode Slow)"), std::string::npos) << text;
    EXPECT_NE(text.find("(size 3 10)"), std::string::npos) << text;
    EXPECT_NE(text.find("(unit mA)"), std::string::npos) << text;

    auto* back = make<PropKind>();
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    in->nextKey();
    // Reads into a second, fresh object, so each value found there must have come out of the text.
    back->getPropertiesFrom(in.get());
    EXPECT_EQ(back->level, 7);
    EXPECT_DOUBLE_EQ(back->gain, 0.1);
    EXPECT_EQ(back->mode, 2);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 10);
    EXPECT_EQ(back->unit, "mA");
    EXPECT_TRUE(recorder.cautions.empty());
}

// A word or number missing from the table raises 999 in both directions. It is not treated like an
// unknown key, which gives a caution and lets reading go on.
TEST_F(Properties, EnumerationsWithoutAMatchingEntryAreInternalErrors) {
    auto* d = make<PropKind>();
    const Raised reading = raised([&] { read(d, "(mode Medium)"); });
    EXPECT_EQ(reading.code, 999);
    EXPECT_NE(reading.message.find("Cannot find enum str:Medium"), std::string::npos) << reading.message;
    // The failed read has not touched the mode, which is still its starting value 1.
    EXPECT_EQ(d->mode, 1);
    // Sets a number for which the table has no row, so the writer finds no word for it.
    d->mode = 9;
    const Raised writing = raised([&] { saved(d); });
    EXPECT_EQ(writing.code, 999);
    EXPECT_NE(writing.message.find("No string for enum value:9"), std::string::npos) << writing.message;
}

TEST_F(Properties, TheExplorerListsShownPropertiesWithTheirValues) {
    auto* d = make<PropKind>();
    d->name("Amp \"A\"");
    auto* lines = StrArray::new_();
    lines->addStr("one");
    lines->addStr("two");
    d->description(lines);
    d->mode = 2;
    d->breakpoint(true);
    using Item = std::pair<std::string, std::vector<std::string>>;
    // Copies text and children into pairs, which compare with == and are printed by the test
    // library on failure.
    auto items = [&](bool removeNames) {
        std::vector<Item> out;
        for (const auto& item : d->propertyItems(removeNames)) out.emplace_back(item.text, item.children);
        return out;
    };
    // Level, gain, size and unit are at their defaults and do not appear, while span has no
    // default and does. The description shows the number of lines as its text and the lines
    // themselves as children.
    const std::vector<Item> all = {
        {"Device name: \"Amp \\\"A\\\"\"", {}},
        {"Breakpoint: true", {}},
        {"Description: 2 lines.", {"one", "two"}},
        {"Mode: Slow mode", {}},
        {"Span: 0, 1", {}},
    };
    EXPECT_EQ(items(false), all);
    // Asking for names to be removed drops the first item and leaves the order of the rest alone.
    EXPECT_EQ(items(true), std::vector<Item>(all.begin() + 1, all.end()));
}


// The documentation entry: heading, kind, pins, then the documented properties in list
// order; names and breakpoints are left out, several lines are numbered.
TEST_F(Properties, TheDocumentationListsPinsAndDocumentedProperties) {
    auto* d = make<PropKind>();
    d->name("Amp");
    d->addInput()->name("A");
    d->addInput()->name("B");
    d->addOutput()->name("X");
    auto* lines = StrArray::new_();
    for (const char* line : {"first", "it's", "third"}) lines->addStr(line);
    d->description(lines);
    d->mode = 2;
    // The empty unit differs from the default, yet the entry below shows V: an empty text is
    // documented as the default.
    d->unit = "";
    Owned<MemStream> out(MemStream::new_());
    d->documentTo(out.get());
    // Values at their defaults are documented, such as Level 5 and Gain 1.5, which saving would
    // leave out. Pairs differ in form: the integers come out as (10,10), the reals as 0 1. The
    // apostrophe in a description line gets a backslash.
    EXPECT_EQ(std::string(out->readBuffer()),
              "\n"
              "-1: Main/Amp\n"
              " Device Type              : Unknown\n"
              "  Input pin  1            : A (Any, Any)\n"
              "  Input pin  2            : B (Any, Any)\n"
              "  Output pin 1            : X\n"
              " Description              :\n"
              "   1.first\n"
              "   2.it\\'s\n"
              "   3.third\n"
              " Level                    : 5\n"
              " Gain                     : 1.5\n"
              " Mode                     : Slow mode\n"
              " Size                     : (10,10)\n"
              " Span                     : 0 1\n"
              " Unit                     : V\n");
}

// Find offers every searchable property and pin name; conditions on properties decide
// first whether the object is searched at all.
TEST_F(Properties, FindPostsMatchesOfObjectsThatMeetTheConditions) {
    auto* d = make<PropKind>();
    d->name("Amp");
    d->addInput()->name("Gain In");
    d->mode = 2;
    // A condition pairs a text with the name of the property it is tested on. With mode 2 the
    // shown text is Slow mode, so slow holds and fast does not.
    const FindCondition slowMode{"slow", "mode"}, fastMode{"fast", "mode"}, absent{"x", "nosuch"};
    struct Case {
        const char* search;
        const FindCondition* condition;
        std::vector<std::string> found;
    };
    // Values are searched, not titles: GAIN finds the pin name but not the property called Gain.
    // The text 10 gives two hits because the halves of the size are offered one by one. A
    // condition on a property the object lacks counts as not met, so the last amp row finds
    // nothing.
    const Case cases[] = {
        {"GAIN", nullptr, {"Gain In"}},
        {"1.5", nullptr, {"1.5"}},
        {"slow", nullptr, {"Slow mode"}},
        {"10", nullptr, {"10", "10"}},
        {"amp", &slowMode, {"Amp"}},
        {"amp", &fastMode, {}},
        {"amp", &absent, {}},
        {"nothing", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EveryHitSearch search(c.search);
        d->findUsing(&search.finder, c.condition, nullptr, nullptr);
        std::vector<std::string> found;
        for (const auto& r : search.hits.hits) {
            // A hit on a pin name reports the object that owns the pin.
            EXPECT_EQ(r.object, d);
            found.push_back(r.text);
        }
        EXPECT_EQ(found, c.found);
        // The search must leave the engine's text as it was, even after a condition with another
        // text of its own has been tested.
        EXPECT_STREQ(search.finder.searchString(), c.search) << "the search text is put back";
    }
}

// A switch is found by "on" or "off" under every mode and as a condition, and by no
// other text: a search that neither text can meet does not read switches at all. One
// search is asked again and again with another text or mode, as the dialog asks it.
TEST_F(Properties, SwitchesAreFoundByTheirOnAndOffTextsAlone) {
    auto* d = make<PropKind>();
    d->name("Amp");
    const FindCondition isOff{"off", "breakpoint"}, isOn{"on", "breakpoint"};
    using S = FindSpec;
    struct Case {
        const char* search;
        std::int16_t caseMode, matchMode;
        bool on;
        const FindCondition* condition;
        std::vector<std::string> found;
    };
    // The texts searched are exactly on and off, in lower case. With the switch off, of is found
    // within off; with it on, n ends the text but does not begin it, and ON fails as soon as case
    // matters.
    const Case cases[] = {
        {"amp", S::ignoreCase, S::contain, false, nullptr, {"Amp"}},
        {"amp", S::ignoreCase, S::contain, false, &isOff, {"Amp"}},
        {"amp", S::ignoreCase, S::contain, false, &isOn, {}},
        {"amp", S::ignoreCase, S::contain, true, &isOn, {"Amp"}},
        {"of", S::ignoreCase, S::contain, false, nullptr, {"off"}},
        {"FF", S::ignoreCase, S::endWith, false, nullptr, {"off"}},
        {"n", S::ignoreCase, S::beginWith, true, nullptr, {}},
        {"n", S::ignoreCase, S::endWith, true, nullptr, {"on"}},
        {"ON", S::matchCase, S::exactlyMatch, true, nullptr, {}},
        {"ON", S::ignoreCase, S::exactlyMatch, true, nullptr, {"on"}},
        {"o", S::ignoreCase, S::beginWith, false, nullptr, {"off"}},
    };
    // One search object serves all rows, so anything an earlier row left behind in the engine
    // would show up as a wrong result in a later one.
    EveryHitSearch search("");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " mode " + std::to_string(c.matchMode));
        d->breakpoint(c.on);
        // Text, case mode and match mode are all set again in each row, since the request keeps
        // those of the row before.
        search.request.searchFor(c.search);
        search.request.caseMode = c.caseMode;
        search.request.matchMode = c.matchMode;
        // Hits pile up in the shared list, so they are cleared before each search; otherwise a row
        // would also count those of the rows before it.
        search.hits.hits.clear();
        d->findUsing(&search.finder, c.condition, nullptr, nullptr);
        std::vector<std::string> found;
        for (const auto& r : search.hits.hits) found.push_back(r.text);
        EXPECT_EQ(found, c.found);
    }
}

class LookProperties : public Properties {
protected:
    void SetUp() override {
        Properties::SetUp();
        // The lambda captures nothing, so it has to reach the tables through a static member.
        appearanceSource([]() -> Appearance* { return &tables; });
    }
    void TearDown() override {
        // Removes the source again. The test that expects an error when there are no drawing
        // tables depends on no earlier test leaving one installed.
        appearanceSource(nullptr);
        Properties::TearDown();
    }
    static NamedTables tables;
};

NamedTables LookProperties::tables;

TEST_F(LookProperties, ColoursAndFontsAreSavedAndReadByTheirNamesInTheTables) {
    auto* d = make<LookKind>();
    EXPECT_EQ(saved(d), "") << "both at their defaults";
    d->color = 1;
    d->font = 1;
    const std::string text = saved(d);
    // Names from the tables are written in quotes, as they may contain blanks, while the mode is
    // written as the bare word Slow.
    EXPECT_NE(text.find("(color \"Red\")"), std::string::npos) << text;
    EXPECT_NE(text.find("(font \"Object Title Text\")"), std::string::npos) << text;

    auto* back = make<LookKind>();
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    in->nextKey();
    back->getPropertiesFrom(in.get());
    // The names went through the tables both ways: index 1 became Red in the text, and Red became
    // index 1 in the second object.
    EXPECT_EQ(back->color, 1);
    EXPECT_EQ(back->font, 1);

    std::vector<std::string> items;
    for (const auto& item : back->propertyItems(true)) items.push_back(item.text);
    EXPECT_EQ(items, (std::vector<std::string>{"Color: Red", "Font: Object Title Text"}));
}

// A colour is found by the decimal text of its index, a font by its name; both are
// documented by name.
TEST_F(LookProperties, ColoursAreFoundByIndexAndFontsByName) {
    auto* d = make<LookKind>();
    d->color = 2;
    d->font = 1;
    // Uses a new engine and a new hit list for each call, so the sizes can be compared without
    // clearing anything in between.
    auto found = [&](const char* search) {
        FindEngine finder;
        FindHits hits;
        finder.findDlgBox(&hits);
        finder.allObjectsSearch(true);
        finder.searchString(search);
        d->findUsing(&finder, nullptr, nullptr, nullptr);
        return hits.hits.size();
    };
    EXPECT_EQ(found("2"), 1u);
    // Colour 2 is called Light Blue Gray, as the documentation below shows, but its name is not
    // offered to the search; the text 2 is what finds it.
    EXPECT_EQ(found("Gray"), 0u);
    EXPECT_EQ(found("Title"), 1u);
    Owned<MemStream> out(MemStream::new_());
    d->documentTo(out.get());
    const std::string text = out->readBuffer();
    EXPECT_NE(text.find(" Color                                : Light Blue Gray\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Font                                 : Object Title Text\n"), std::string::npos) << text;
}

TEST_F(Properties, AColourOrFontWithoutDrawingTablesIsAnInternalError) {
    auto* d = make<LookKind>();
    // A colour other than the default is needed, because a property at its default is not written
    // and would never need a name.
    d->color = 2;
    // All three ways to a colour's name must raise the same error. The label tells which of them
    // failed.
    for (const auto& [what, body] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"reading", [&] { read(d, "(color \"Red\")"); }},
             {"writing", [&] { saved(d); }},
             {"listing", [&] { d->propertyItems(false); }},
         }) {
        const Raised r = raised(body);
        EXPECT_EQ(r.code, 999) << what;
        EXPECT_NE(r.message.find("without a drawing driver"), std::string::npos) << what << ": " << r.message;
    }
    EXPECT_EQ(d->color, 2) << "nothing read";
}

}  // namespace
}  // namespace qel
