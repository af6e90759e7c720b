#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/preferences.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

class PreferencesTest : public ::testing::Test {
protected:
    std::string path() const { return folder_.path() + "/qel.rc"; }
    void writeText(const std::string& text) const { std::ofstream(path()) << text; }
    std::string readText() const {
        std::ostringstream s;
        s << std::ifstream(path()).rdbuf();
        return s.str();
    }
    TempFolder folder_;
};

TEST_F(PreferencesTest, MissingFileGivesTheDefaults) {
    const Preferences p = readPreferences(path());
    EXPECT_TRUE(p.statusBarVisible);
    EXPECT_EQ(p.execMode, COMPAT_50);
    EXPECT_EQ(p.alignmentSpacing, 20);
    EXPECT_FALSE(p.trigMode);
}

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
    EXPECT_EQ(p.trigMode, 2);
    EXPECT_EQ(p.execMode, COMPAT_4X);
    EXPECT_EQ(p.alignmentSpacing, 8);
}

TEST_F(PreferencesTest, AnyOtherEngineWordIsCompat) {
    writeText("(preferences (execMode standard))");
    EXPECT_EQ(readPreferences(path()).execMode, COMPAT_3X);
}

// A value that cannot be read skips its key only, with a caution naming the file.
TEST_F(PreferencesTest, BadValueSkipsThatKeyOnly) {
    writeText("(preferences\n    (alignmentSpacing)\n    (statusBarVisible no)\n    (showDataFlow 3))\n");
    testing::internal::CaptureStderr();
    const Preferences p = readPreferences(path());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.alignmentSpacing, 20);
    EXPECT_FALSE(p.statusBarVisible);
    EXPECT_EQ(p.showDataFlow, 3);
    EXPECT_NE(err.find("Error reading " + path() + " preferences file"), std::string::npos) << err;
}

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
    const std::string start = "(preferences\r\n\t(standardToolBarVisible no)\r\n\t(statusBarVisible yes)";
    EXPECT_EQ(readText().substr(0, start.size()), start);
}

}  // namespace
}  // namespace qel
