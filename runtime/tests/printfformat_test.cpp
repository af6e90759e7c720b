#include "runtime/printfformat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/errortexttable.h"

namespace qel {
namespace {

struct Printed {
    const char* format;
    PrintfArg arg;
    const char* text;
};

struct Refused {
    const char* format;
    PrintfArg arg;
};

TEST(PrintfFormat, PrintsWhatPrintfWouldForOneConversion) {
    const Printed cases[] = {
        {"%.3e", 12345.678, "1.235e+04"},
        {"[%-8.2f]", 3.14159, "[3.14    ]"},
        {"%lf", 2.5, "2.500000"},
        {"%G", 1e20, "1E+20"},
        {"%+d", 5, "+5"},
        {"%05d", 42, "00042"},
        {"% i", 7, " 7"},
        {"%hd", 70000, "4464"},
        {"%hhd", 300, "44"},
        {"%ld", -5, "-5"},
        // unsigned conversions show the 32-bit pattern, long or not
        {"%lx", -1, "ffffffff"},
        {"%lu", -1, "4294967295"},
        {"%X", -1, "FFFFFFFF"},
        {"%#o", 8, "010"},
        {"%.2s", "abc", "ab"},
        {"<%5s>", "ab", "<   ab>"},
        {"%s", static_cast<const char*>(nullptr), ""},
        {"100%% of %d%%", 3, "100% of 3%"},
        {"%.d", 0, ""},
    };
    for (const Printed& c : cases) EXPECT_EQ(printfText(c.format, {c.arg}), c.text) << c.format;
}

TEST(PrintfFormat, WidthAndPrecisionUpToThreeDigits) {
    EXPECT_EQ(printfText("%999d", {1})->size(), 999u);
    EXPECT_EQ(printfText("%.999f", {1.0})->size(), 1001u);
    EXPECT_EQ(printfText("%1000d", {1}), std::nullopt);
    EXPECT_EQ(printfText("%.1000f", {1.0}), std::nullopt);
    EXPECT_EQ(printfText("%0001d", {1}), "1");  // leading zeros are flags, not width digits
}

TEST(PrintfFormat, RefusesWhatPrintfWouldMisread) {
    const Refused cases[] = {
        // another kind than the argument's
        {"%s", 1.5},
        {"%s", 7},
        {"%d", 1.5},
        {"%f", 7},
        {"%d", "text"},
        // conversions that take other arguments or write to memory
        {"%n", 7},
        {"%*d", 7},
        {"%.*f", 1.5},
        {"%1$d", 7},
        {"%c", 7},
        {"%p", "text"},
        {"%m", 7},
        // lengths that need a wider argument, or none that fits the letter
        {"%Lf", 1.5},
        {"%lld", 7},
        {"%zd", 7},
        {"%jd", 7},
        {"%ls", "text"},
        {"%hf", 1.5},
        {"%hhhd", 7},
        // flags printf does not share everywhere
        {"%'d", 7},
        {"%Id", 7},
        // unfinished conversions
        {"ends in %", 7},
        {"ends in %5", 7},
        {"%5%d", 7},
        // more conversions than arguments, or fewer
        {"%d and %d", 7},
        {"no conversion", 1.5},
    };
    for (const Refused& c : cases) EXPECT_EQ(printfText(c.format, {c.arg}), std::nullopt) << c.format;
}

TEST(PrintfFormat, ConversionsTakeTheArgumentsInOrder) {
    using K = PrintfKind;
    EXPECT_EQ(printfText("%s=%d (%.1f)", {"n", 3, 2.25}), "n=3 (2.2)");
    EXPECT_EQ(printfText("%d=%s", {"n", 3}), std::nullopt);
    EXPECT_TRUE(printfAccepts("%.50s%.50s%.50s", {K::text, K::text, K::text}));
    EXPECT_FALSE(printfAccepts("%.50s%.50s", {K::text, K::text, K::text}));
    EXPECT_TRUE(printfAccepts("%.50s%.50s", {K::text, K::text, K::text}, PrintfUse::leading));
    EXPECT_TRUE(printfAccepts("", {K::text}, PrintfUse::leading));
    EXPECT_TRUE(printfAccepts(nullptr, {}, PrintfUse::all));
    EXPECT_FALSE(printfAccepts("%s%s%s%s", {K::text, K::text, K::text}, PrintfUse::leading));
    EXPECT_FALSE(printfAccepts("%.50s%d", {K::text, K::text}, PrintfUse::leading));
}

// The built-in error texts are formatted with three texts through the same check: a row
// that it refused would show its template instead of the message.
TEST(PrintfFormat, EveryBuiltInErrorTextPasses) {
    using K = PrintfKind;
    for (const ErrorText* row = errorTextTable;; ++row) {
        EXPECT_TRUE(printfAccepts(row->text, {K::text, K::text, K::text}, PrintfUse::leading))
            << row->number << ": " << row->text;
        if (row->number == -1) break;
    }
}

}  // namespace
}  // namespace qel
