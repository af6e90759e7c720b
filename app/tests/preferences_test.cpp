/*
 * Exercises the preferences file in both directions: text to a Preferences value, and a value back
 * to text. The tests write a small file or fill a Preferences, pass it through readPreferences or
 * writePreferences, and compare fields, raw text or error output. The later tests carry the value
 * on into live colour tables, font tables and number formats, where applying and taking settings
 * are opposite steps. Two kinds of failure are kept apart: a bad key costs that key and a caution
 * on the error stream, while a file cut short raises an error that the test must clear.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/preferences.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/colortable.h"
#include "toolkit/fonttable.h"
#include "values/formatter.h"

namespace qel {
namespace {

// Each test gets a fresh folder, so qel.rc does not exist until the test writes it.
class PreferencesTest : public ::testing::Test {
protected:
    std::string path() const { return folder_.path() + "/qel.rc"; }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // read starts.
    void writeText(const std::string& text) const { std::ofstream(path()) << text; }
    std::string readText() const {
        std::ostringstream s;
        s << std::ifstream(path()).rdbuf();
        return s.str();
    }
    TempFolder folder_;
};

// These values are also what a key keeps when it is absent, misspelt or unreadable, so changing a
// default here affects the other tests that expect it.
TEST_F(PreferencesTest, MissingFileGivesTheDefaults) {
    const Preferences p = readPreferences(path());
    EXPECT_TRUE(p.statusBarVisible);
    EXPECT_EQ(p.execMode, COMPAT_50);
    EXPECT_EQ(p.alignmentSpacing, 20);
    EXPECT_FALSE(p.trigMode);
}

// Some keys match in any case and others only as spelt: STATUSBARVISIBLE takes effect, while
// PrintHeaderPage is not recognized and leaves its field at the default. The nested
// waveformSettings block must be passed over as a unit, or the alignmentSpacing after it would be
// lost.
TEST_F(PreferencesTest, KeysAndTheirCase) {
    writeText("(other (statusBarVisible no))\n"
              "(preferences\n"
              "    (STATUSBARVISIBLE no)\n"
              "    (PrintHeaderPage no)\n"
              "    (printOverviewPage YES)\n"
              "    (programExplorerVisible true)\n"
              "    (trigMode Degrees)\n"
              "    (execMode Fast)\n"
              "    (waveformSettings (timeSpan 1) (numPoints 5))\n"
              "    (alignmentSpacing 8 9)\n"
              ")\n");
    const Preferences p = readPreferences(path());
    EXPECT_FALSE(p.statusBarVisible);
    EXPECT_TRUE(p.printHeaderPage) << "exact keys keep their case";
    EXPECT_TRUE(p.printOverviewPage);
    EXPECT_FALSE(p.programExplorerVisible) << "only yes is yes";
    // The word form is matched without regard to case and stored as a number: Degrees becomes 2.
    EXPECT_EQ(p.trigMode, 2);
    EXPECT_EQ(p.execMode, COMPAT_4X);
    // The first value counts and the extra 9 is ignored, without making the key a bad one.
    EXPECT_EQ(p.alignmentSpacing, 8);
}

// An unknown word does not fall back to the default: a missing execMode gives COMPAT_50, but the
// word standard gives COMPAT_3X.
TEST_F(PreferencesTest, AnyOtherEngineWordIsCompat) {
    writeText("(preferences (execMode standard))");
    EXPECT_EQ(readPreferences(path()).execMode, COMPAT_3X);
}

// A value that cannot be read skips its key only, with a caution naming the file.
TEST_F(PreferencesTest, BadValueSkipsThatKeyOnly) {
    writeText("(preferences\n    (alignmentSpacing)\n    (statusBarVisible no)\n    (showDataFlow 3))\n");
    ::testing::internal::CaptureStderr();
    // The caution goes to the error stream and nothing is raised, so the stream has to be captured
    // around this call.
    const Preferences p = readPreferences(path());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.alignmentSpacing, 20);
    EXPECT_FALSE(p.statusBarVisible);
    EXPECT_EQ(p.showDataFlow, 3);
    EXPECT_NE(err.find("Error reading " + path() + " preferences file"), std::string::npos) << err;
}

// A file cut short is refused whole with the line where reading stopped: the caller
// keeps the defaults rather than half a file.
TEST_F(PreferencesTest, AFileCutShortIsRefusedWithItsLine) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"(preferences\n  (trigMode degrees)\n  (alignmentSpacing 30)\n", "line=4"},
        {"(preferences\n  (trigMode degrees)\n  (alignmentSpacing \"x\n", "line=4"},
        {"(preferences\n  (trigMode degrees\n", "line=3"},
    };
    for (const auto& c : cases) {
        writeText(c.text);
        const Raised r = raised([&] { readPreferences(path()); });
        EXPECT_NE(r.code, 0) << c.text;
        EXPECT_NE(r.message.find(c.line), std::string::npos) << c.text << r.message;
        // The error state outlives the call, so it is cleared before the next case raises its own.
        errClear();
    }
}

// The fields are set to values other than their defaults where the defaults are shown, so a key
// that was not written would show up as a difference after reading.
TEST_F(PreferencesTest, WrittenFileReadsBack) {
    Preferences p;
    p.standardToolbarVisible = false;
    p.trigMode = 3;
    p.execMode = COMPAT_3X;
    p.printerMagnification = 1.5;
    p.printHeaderPage = false;
    writePreferences(path(), p);
    const Preferences q = readPreferences(path());
    EXPECT_FALSE(q.standardToolbarVisible);
    EXPECT_EQ(q.trigMode, 3);
    EXPECT_EQ(q.execMode, COMPAT_3X);
    EXPECT_EQ(q.printerMagnification, 1.5);
    EXPECT_FALSE(q.printHeaderPage);
    // The written layout is fixed too: lines end in CR LF, keys are indented by one tab, and the
    // toolbar key is spelt with a capital B, unlike the field.
    const std::string start = "(preferences\r\n\t(standardToolBarVisible no)\r\n\t(statusBarVisible yes)";
    EXPECT_EQ(readText().substr(0, start.size()), start);
}

// The file is replaced whole: one that a link names is written through the link, and a
// folder that takes no new file keeps the old preferences and says why.
TEST_F(PreferencesTest, TheFileIsReplacedWhole) {
    const std::string real = folder_.path() + "/real.rc";
    writeText("(preferences (trigMode 2))\n");
    // The real file moves aside and qel.rc becomes a link to it, so the write below goes through
    // the link.
    std::filesystem::rename(path(), real);
    std::filesystem::create_symlink(real, path());
    Preferences p;
    p.trigMode = 3;
    writePreferences(path(), p);
    EXPECT_TRUE(std::filesystem::is_symlink(path()));
    EXPECT_EQ(readPreferences(real).trigMode, 3);
    // Two entries, the real file and the link, mean that the replacement left no temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 2);
    if (::geteuid() == 0) return;  // permissions do not hold root back
    // Without write permission on the folder no new file can be created in it, although the old
    // one can still be read.
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    p.trigMode = 1;
    const int code = raisedCode([&] { writePreferences(path(), p); });
    // Permissions come back before the checks, so the temporary folder can be cleaned up whatever
    // they find.
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all);
    errClear();
    EXPECT_EQ(code, 702);
    EXPECT_EQ(readPreferences(real).trigMode, 3);
}

// Nested blocks are kept and written back; the colour and font tables' blocks reach the
// tables, and one they cannot read is skipped as any bad key.
TEST_F(PreferencesTest, NestedBlocksReadAndWritten) {
    writeText("(preferences\n"
              "    (numberFormats (real (format fixed) (digits 4)))\n"
              "    (Colors\n"
              "     (Property \"Line Color\" \"Green\")\n"
              "    )\n"
              "    (Fonts (Property \"Object Text\" \"Courier New\" 12))\n"
              "    (HttpServer (port 8080) (root \"/srv/a b\"))\n"
              "    (delGlob no)\n"
              ")\n");
    const Preferences p = readPreferences(path());
    EXPECT_FALSE(p.delGlob);
    writePreferences(path(), p);
    const std::string written = readText();
    // Blocks are written with tabs and CR LF line ends whatever the input used, so the parts are
    // compared with the normalized layout and not with the text above.
    for (const char* part : {"\t(numberFormats\r\n\t\t(real\r\n\t\t(format fixed)\r\n\t\t(digits 4))\r\n\t)\r\n",
                             "\t(Colors\r\n\t (Property \"Line Color\" \"Green\")\r\n\t)\r\n",
                             "\t\t(port 8080)\r\n\t\t(root \"/srv/a b\")\r\n"})
        EXPECT_NE(written.find(part), std::string::npos) << part << " in\n" << written;
    // Comparing the kept blocks after a second read shows that the rewritten layout is stable:
    // saving again does not alter them.
    const Preferences q = readPreferences(path());
    EXPECT_EQ(q.numberFormats, p.numberFormats);
    EXPECT_EQ(q.httpServer, p.httpServer);

    Owned<ColorTable> colors(ColorTable::new_());
    colors->createDefaultColors(256);
    Owned<FontTable> fonts(FontTable::new_());
    fonts->createDefaultFontsKanji(false);
    const ColorIndex line = colors->searchForColorNamed("Line Color");
    // The default base colour is remembered so that the last check can tell a reset from a colour
    // left over from the block.
    const ColorIndex before = colors->colorAt(line)->baseColor();
    applyDisplayTables(q, colors.get(), fonts.get());
    // A property's base colour is the index of another entry, so Line Color must now hold the
    // index that a search for Green gives.
    EXPECT_EQ(colors->colorAt(line)->baseColor(), colors->searchForColorNamed("Green"));
    EXPECT_EQ(fonts->fontAt(fonts->searchForFontPropertyNamed("Object Text"))->baseFont(),
              fonts->searchForFontNamedPointSizeBoldItalic("Courier New", 12, false, false));
    // Applying empty preferences to tables already changed must undo the change, so applying
    // starts from the defaults and not from the current state.
    applyDisplayTables(Preferences{}, colors.get(), fonts.get());
    EXPECT_EQ(colors->colorAt(line)->baseColor(), before) << "no block: the defaults";
}

TEST_F(PreferencesTest, UnreadableTableBlockSkipsThatKeyOnly) {
    // Shade in place of Property makes the Colors block unreadable, while the Fonts block after it
    // is well formed and must survive.
    writeText("(preferences\n    (Colors (Shade \"x\"))\n    (Fonts (Property \"Object Text\" \"Arial\" 9))\n)\n");
    ::testing::internal::CaptureStderr();
    const Preferences p = readPreferences(path());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(p.colors);
    EXPECT_TRUE(p.fonts);
    EXPECT_NE(err.find("Error reading " + path() + " preferences file"), std::string::npos) << err;
}

// What the preferences dialog changed in the live tables and the global format is what a
// save writes and a later read puts back; untouched tables write no block.
TEST_F(PreferencesTest, LiveDisplaySettingsWrittenAndReadBack) {
    Owned<ColorTable> colors(ColorTable::new_());
    colors->createDefaultColors(256);
    Owned<FontTable> fonts(FontTable::new_());
    fonts->createDefaultFontsKanji(false);
    Owned<Formatter> format(Formatter::new_());
    Preferences p;
    // Nothing differs from the defaults yet, so both blocks stay empty and a save would not pin
    // the default colours and fonts into the file.
    takeDisplaySettings(p, colors.get(), fonts.get(), format.get());
    EXPECT_FALSE(p.colors) << *p.colors;
    EXPECT_FALSE(p.fonts) << *p.fonts;

    const ColorIndex detail = colors->searchForColorNamed("Detail View");
    const ColorIndex red = colors->searchForColorNamed("Red");
    // Changes both the base colour and the grey value, 40, since the two have to survive the round
    // trip separately.
    colors->atPropertyChangeToColorMono(detail, red, 40);
    format->realSigDigits(7)->intBase(3);
    takeDisplaySettings(p, colors.get(), fonts.get(), format.get());
    // ASSERT stops here, because without a colour block the checks after the read would mean
    // nothing.
    ASSERT_TRUE(p.colors);
    writePreferences(path(), p);
    const Preferences q = readPreferences(path());

    // New objects receive the settings, so red, 40, 7 digits and base 3 can have come only through
    // the file.
    Owned<ColorTable> fresh(ColorTable::new_());
    fresh->createDefaultColors(256);
    // The font table may be null, in which case the colours are still applied.
    applyDisplayTables(q, fresh.get(), nullptr);
    EXPECT_EQ(fresh->colorAt(detail)->baseColor(), red);
    EXPECT_EQ(fresh->colorAt(detail)->grayScale(), 40);
    Owned<Formatter> read(Formatter::new_());
    applyNumberFormats(q, read.get());
    EXPECT_EQ(read->realSigDigits(), 7);
    EXPECT_EQ(read->intBase(), 3);
}

}  // namespace
}  // namespace qel
