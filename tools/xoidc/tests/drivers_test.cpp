#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/testsupport/golden.h"
#include "tools/xoidc/cidtext.h"
#include "tools/xoidc/tests/compiling.h"

namespace qel {
const char* driversDir();
const char* xoidcDataDir();
}  // namespace qel

namespace qel::xoidc {
namespace {

// The example drivers compile without a warning; their compiled files, read back as text,
// are the goldens a person reads.
TEST(XoidcDrivers, ExampleDriversCompileToTheirGoldens) {
    for (const char* name : {"dmm", "source", "scope"}) {
        std::ifstream in(std::string(driversDir()) + "/" + name + ".id");
        ASSERT_TRUE(in) << name;
        std::ostringstream text;
        text << in.rdbuf();
        CompileOptions options;
        options.write.listNames = true;
        const Outcome o = compileText(text.str(), options);
        ASSERT_TRUE(o.ok) << name << o.err;
        EXPECT_EQ(o.err, "") << name;
        expectGolden(std::string(xoidcDataDir()) + "/" + name + ".txt", cidText(o.compiled.cid));
    }
}

}  // namespace
}  // namespace qel::xoidc
