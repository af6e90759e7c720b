#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testsupport/golden.h"
#include "tools/xoidc/cidtext.h"
#include "tools/xoidc/tests/compiling.h"

namespace qel {
const char* driversDir();
const char* xoidcDataDir();
}  // namespace qel

namespace qel::xoidc {
namespace {

std::string exampleSource(const std::string& name) {
    std::ifstream in(std::string(driversDir()) + "/" + name + ".id");
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kMarkersLine = "debugging markers \"**\" (not for loading)\n";

// The example drivers compile without a warning; their compiled files, read back as text,
// are the goldens a person reads.
TEST(XoidcDrivers, ExampleDriversCompileToTheirGoldens) {
    for (const char* name : {"dmm", "source", "scope"}) {
        CompileOptions options;
        options.write.listNames = true;
        const Outcome o = compileText(exampleSource(name), options);
        ASSERT_TRUE(o.ok) << name << o.err;
        EXPECT_EQ(o.err, "") << name;
        expectGolden(std::string(xoidcDataDir()) + "/" + name + ".txt", cidText(o.compiled.cid));
    }
}

// A file written with the debugging markers reads as the same records, said to be marked.
TEST(XoidcDrivers, MarkedFilesReadAsTheirPlainRecords) {
    for (const char* name : {"dmm", "source", "scope"}) {
        CompileOptions options;
        const std::string plain = cidText(compileText(exampleSource(name), options).compiled.cid);
        options.write.debugMarkers = true;
        std::string marked = cidText(compileText(exampleSource(name), options).compiled.cid);
        const std::size_t at = marked.find(kMarkersLine);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(marked.erase(at, kMarkersLine.size()), plain) << name;
    }
}

TEST(XoidcDrivers, MarkedFilesAreToldFromPlainOnesByTheirRecords) {
    // A first record of 0x2A2A bytes starts a plain size table with "**".
    const Outcome o = compileText("REVISION 2.0;\nCOMPONENT X; TYPE STRING 10736; END COMPONENT;\n");
    ASSERT_TRUE(o.ok) << o.err;
    ASSERT_EQ(u16At(o.compiled.cid, 128), 0x2A2A);
    const std::string text = cidText(o.compiled.cid);
    EXPECT_EQ(text.find(kMarkersLine), std::string::npos);
    EXPECT_NE(text.find("component 1 \"X\""), std::string::npos) << text;

    // A marked file that lost a record's marker is refused at that place.
    CompileOptions options;
    options.write.debugMarkers = true;
    std::vector<std::uint8_t> damaged = compileText("REVISION 2.0;\nACTIONS A CLEAR; END ACTIONS;", options).compiled.cid;
    damaged.at(132) = 'x';
    try {
        cidText(damaged);
        ADD_FAILURE() << "read a damaged file";
    } catch (const CidTextError& e) {
        EXPECT_STREQ(e.what(), "no \"**\" marker at 132");
    }
}

}  // namespace
}  // namespace qel::xoidc
