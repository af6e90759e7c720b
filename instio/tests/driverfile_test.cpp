// Finding a configured driver, compiling its source when the compiled file is missing or
// not newer, and the compiler's failures.

#include "instio/driverfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "instio/tests/driverfiles.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

class DriverFileLoadTest : public DriverFileTest {
protected:
    // A source named as the voltmeter's, whose compiled file holds the supply's driver:
    // what loads tells whether the compiler ran.
    std::string staleSetUp(fs::file_time_type::duration cidAge) {
        // The supply is compiled under its own name and then renamed, so dmm.cid holds the supply
        // while dmm.id beside it holds the voltmeter. A load that skips the compiler gives the
        // supply, one that runs it the voltmeter.
        const std::string src = exampleSource("dmm");
        compileDriver(exampleSource("source"), folder.file("source.cid"));
        fs::rename(folder.file("source.cid"), folder.file("dmm.cid"));
        // The age counts from the source's own time stamp, not from the clock, so an age of zero
        // gives two equal times.
        fs::last_write_time(folder.file("dmm.cid"), fs::last_write_time(src) + cidAge);
        return src;
    }
    static bool isVoltmeter(const CidImage& img) { return img.findComponent("VRANGE") != 0; }
};

// An .id ending in small or capital letters becomes .cid, and a name without an ending gains it.
// .cid and .CID stay as written, but the mixed .Cid is rewritten. A dot in a folder name is no
// ending, and of several dots in the file name the last one counts.
TEST(CompiledDriverName, FromTheConfiguredName) {
    const struct {
        const char* configured;
        const char* compiled;
    } cases[] = {
        {"/d/dmm.id", "/d/dmm.cid"}, {"/d/dmm.ID", "/d/dmm.cid"}, {"/d/dmm.CID", "/d/dmm.CID"},
        {"/d/dmm.cid", "/d/dmm.cid"}, {"/d/dmm", "/d/dmm.cid"},   {"/d.x/dmm", "/d.x/dmm.cid"},
        {"dmm.v2.id", "dmm.v2.cid"},  {"dmm.Cid", "dmm.cid"},
    };
    for (const auto& c : cases) EXPECT_EQ(compiledDriverName(c.configured), c.compiled) << c.configured;
}

TEST_F(DriverFileLoadTest, CompilesOnlyWhenTheCompiledFileIsNotNewer) {
    const struct {
        const char* what;
        fs::file_time_type::duration cidAge;
        bool compiles;
    } cases[] = {
        {"newer", std::chrono::seconds(5), false},
        {"same time", std::chrono::seconds(0), true},
        {"older", -std::chrono::seconds(5), true},
    };
    for (const auto& c : cases) {
        // Every round writes dmm.id anew and renames a fresh supply file over the dmm.cid of the
        // round before, so an earlier compilation cannot show through.
        const std::string src = staleSetUp(c.cidAge);
        const Raised r = raised([&] { EXPECT_EQ(isVoltmeter(loadDriverFile(src, "dvm")), c.compiles) << c.what; });
        // When the load raises, the expectation inside the lambda is never reached, so the code
        // has to be checked as well.
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.message;
    }
}

TEST_F(DriverFileLoadTest, MissingCompiledFileIsCompiledBesideTheSource) {
    const std::string src = exampleSource("dmm");
    const Raised r = raised([&] { EXPECT_TRUE(isVoltmeter(loadDriverFile(src, "dvm"))); });
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_TRUE(fs::exists(folder.file("dmm.cid")));
}

TEST_F(DriverFileLoadTest, CompiledNameIsReadAsItIs) {
    // The compiled file is older than dmm.id and gets a name with no source beside it. Still
    // finding the supply in it shows that a compiled name is loaded without looking for something
    // to compile.
    staleSetUp(-std::chrono::seconds(5));
    fs::rename(folder.file("dmm.cid"), folder.file("supply.CID"));
    const Raised r = raised([&] { EXPECT_FALSE(isVoltmeter(loadDriverFile(folder.file("supply.CID"), "psu"))); });
    EXPECT_EQ(r.code, 0) << r.message;
}

TEST_F(DriverFileLoadTest, FoundInTheInstalledDrivers) {
    fs::create_directory(folder.file("xoids"));
    // The source is moved, not copied, so the bare name meter.id can be met in xoids under the
    // install folder and not in the install folder itself.
    fs::rename(exampleSource("dmm"), folder.file("xoids/meter.id"));
    const Raised r = raised([&] { EXPECT_TRUE(isVoltmeter(loadDriverFile("meter.id", "dvm"))); });
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_TRUE(fs::exists(folder.file("xoids/meter.cid")));
}

TEST_F(DriverFileLoadTest, CompilerFailures) {
    source("bad", "REVISION 2.0;\nCOMPONENT X; TYPE NOTATYPE; END COMPONENT;\n");
    folder.write("bad.cid", "left over");
    // The leftover is made older than its source to force a compilation; the failed run must then
    // also remove it, as checked below.
    fs::last_write_time(folder.file("bad.cid"), fs::last_write_time(folder.file("bad.id")) - std::chrono::seconds(5));
    const Raised failed = raised([&] { (void)loadDriverFile(folder.file("bad.id"), "dvm"); });
    EXPECT_EQ(failed.code, 810);
    EXPECT_EQ(failed.message, "Instrument driver error ID Parsing Errors: ");
    errClear();
    EXPECT_FALSE(fs::exists(folder.file("bad.cid")));
    // This removes the link that SetUp made, not the compiler it points to. There is no dmm.cid
    // yet, so the load below needs the compiler.
    fs::remove(folder.file("xoidc"));
    const Raised r = raised([&] { (void)loadDriverFile(exampleSource("dmm"), "dvm"); });
    EXPECT_EQ(r.code, 810);
    EXPECT_EQ(r.message, "Instrument driver error ID Compiler 'xoidc' not found, : cannot parse ASCII ID");
}

TEST_F(DriverFileLoadTest, MissingFileSaysWhatItWasLoading) {
    const Raised r = raised([&] { (void)loadDriverFile(folder.file("none.id"), "dvm"); });
    EXPECT_NE(r.code, 0);
    const auto lines = errorInfoLines();
    // An assertion that ends the test, since front() on an empty list is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Attempting to load ID File");
}

}  // namespace
}  // namespace qel
