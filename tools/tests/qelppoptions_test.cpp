/*
 * Feeds argument lists to parseQelppArguments and compares the options it returns, or checks that
 * it returns none where the arguments are wrong. One table drives one parameterised test.
 */
#include "tools/qelppoptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qel {
namespace {

// usage true means that no options come back, so the fields after it are not looked at. An empty
// input or output stands for a name not given.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    bool usage;
    bool indent = true;
    std::optional<std::string> input = std::nullopt;
    std::optional<std::string> output = std::nullopt;
};

// Arguments are scanned from left to right: blanks are skipped, more may follow -p directly, and a
// name runs to the end of its argument. So "\t my file.qel -p " gives one name that keeps its last
// blank, and the -p inside it leaves indent true.
const ArgumentCase kArgumentCases[] = {
    {"NoArguments", {}, false},
    {"InputOnly", {"in.qel"}, false, true, "in.qel"},
    {"InputAndOutput", {"in.qel", "out.qel"}, false, true, "in.qel", "out.qel"},
    {"NoIndent", {"-p", "in.qel", "out.qel"}, false, false, "in.qel", "out.qel"},
    {"NoIndentAfterFiles", {"in.qel", "out.qel", "-p"}, false, false, "in.qel", "out.qel"},
    {"OptionAndNameInOneArgument", {"-p in.qel", "out.qel"}, false, false, "in.qel", "out.qel"},
    {"NameTakesRestOfArgument", {"\t my file.qel -p "}, false, true, "my file.qel -p "},
    {"TwoNamesInOneArgumentAreOne", {"in.qel out.qel"}, false, true, "in.qel out.qel"},
    {"TextAfterPIsScannedAgain", {"-pin.qel"}, false, false, "in.qel"},
    {"RepeatedOption", {"-p-p\t-p"}, false, false},
    {"EmptyArgument", {"", "in.qel"}, false, true, "in.qel"},
    {"UnknownOption", {"-x"}, true},
    {"UpperCaseOption", {"-P"}, true},
    {"LoneDash", {"in.qel", "-"}, true},
    {"DashBlankP", {"- p"}, true},
    {"UnknownAfterP", {"-p -q"}, true},
    {"ThirdName", {"a.qel", "b.qel", "c.qel"}, true},
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.name;
}

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, Scans) {
    const ArgumentCase& c = GetParam();
    const auto options = parseQelppArguments(c.args);
    ASSERT_EQ(!options, c.usage);
    if (!options)
        return;
    EXPECT_EQ(options->indent, c.indent);
    EXPECT_EQ(options->input, c.input);
    EXPECT_EQ(options->output, c.output);
}

INSTANTIATE_TEST_SUITE_P(QelppOptions, ArgumentTest, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel
