#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "kinds/translist.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"

namespace qel {
namespace {

class ProcedureBlock : public KindTest {};

// A "procedure" block gives transaction lines, one per line, in a program file or, on
// one line, in an object text from a menu; the ")" that closes it is the block's own,
// while one inside a text or an expression stays in the line.
TEST_F(ProcedureBlock, LinesEndAtTheirBreakOrAtTheBlocksEnd) {
    const struct {
        const char* block;
        std::vector<std::string> lines;
    } cases[] = {
        {"(procedure WRITE TEXT a EOL)", {"WRITE TEXT a EOL"}},
        {"(procedure\n    WRITE TEXT \"(x)\" EOL\n\n    WRITE TEXT sin(a) EOL\n  )",
         {"WRITE TEXT \"(x)\" EOL", "WRITE TEXT sin(a) EOL"}},
        {"(procedure WRITE TEXT \"a)\\\"b\" EOL\n  WRITE TEXT (a+1) EOL)",
         {"WRITE TEXT \"a)\\\"b\" EOL", "WRITE TEXT (a+1) EOL"}},
        {"(procedure)", {}},
    };
    for (const auto& c : cases) {
        const std::string text =
            std::string(" (deviceList\n  (device 1 TOSTDOUT (properties (name \"Out\"))\n"
                        "   (interface (input 1 (name \"a\")))\n"
                        "   (implementation (attr iopath pipe write \"stdout\" (fs \" \") (eol \"\\n\")) ") +
            c.block + "))\n  (device 2 FORMULA (properties (name \"After\") (expr 1 \"1\")))\n )\n)\n";
        Owned<RootContext> program(readDeviceList(text));
        ASSERT_NE(program, nullptr) << c.block;
        auto* out = dynamic_cast<TransList*>(deviceNamed(program.get(), "Out"));
        ASSERT_NE(out, nullptr) << c.block;
        std::vector<std::string> read;
        for (int i = 0; i < out->numTransactions(); ++i) read.push_back(out->ioText()[static_cast<std::size_t>(i)]);
        EXPECT_EQ(read, c.lines) << c.block;
        // What follows the block is read as before.
        EXPECT_NE(deviceNamed(program.get(), "After"), nullptr) << c.block;
    }
}

}  // namespace
}  // namespace qel
