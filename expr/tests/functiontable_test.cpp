/*
 * Checks that built-in functions can be found by name and by code, that argument count specs
 * accept the right counts, and that functions and operators are listed by category. An entry found
 * by name carries a count spec, which argCountText words for messages; argCountSpecFor builds the
 * same kind of spec from text. The expected sizes and name lists are exact, so adding or moving a
 * function or operator in a checked category means updating them here.
 */
#include <gtest/gtest.h>

#include <string>

#include "expr/funcbrowser.h"
#include "expr/funcnametable.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

TEST(FunctionTable, LookupIgnoresCase) {
    const struct {
        const char* name;
        int code;
        const char* display;
        const char* counts;
    } cases[] = {
        {"abs", 2, "abs", "1"},           {"Abs", 2, "abs", "1"},
        {"ABS", 2, "abs", "1"},           {"dmy2date", 48, "dmyToDate", "3"},
        {"whichExecMode", 146, "whichExecMode", "0"},
        {"showpanel", 156, "showPanel", "1, 3, 5 or 7"},
        {"random", 95, "random", "0 or 2"},
        {"Sort", 130, "sort", "1, 2 or 3"},
        {"linramp", 162, "ramp", "1 or 3"},
        {"todb", 16, nullptr, "3"},
    };
    for (const auto& c : cases) {
        const FuncNameEntry* e = funcTableLookup(c.name);
        // The assertion ends the test on a missing entry, before the lines below read through the
        // pointer.
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(static_cast<int>(e->funcCode), c.code) << c.name;
        // EXPECT_STREQ takes two nulls as equal, which the todb row needs; the linramp row shows
        // that the display name can differ from the name looked up.
        EXPECT_STREQ(e->displayName, c.display) << c.name;
        EXPECT_STREQ(argCountText(e->argCount), c.counts) << c.name;
    }
    EXPECT_EQ(funcTableLookup("nosuch"), nullptr);
    // Case is ignored but blanks are not: a trailing space makes the name unknown.
    EXPECT_EQ(funcTableLookup("abs "), nullptr);
    // Compares pointers, so the entry's own name must lead back to the very same entry.
    EXPECT_EQ(funcTableLookup(funcTableLookup("abs")->name), funcTableLookup("abs"));
}

TEST(FunctionTable, ArgumentCounts) {
    const struct {
        const char* text;
        const char* allowed;  // which of 0..9 are allowed
        const char* message;
    } cases[] = {
        {"1,3,5,7", "0101010100", "1, 3, 5 or 7"},
        {"0,2", "1010000000", "0 or 2"},
        {"2", "0010000000", "2"},
        {"2:4", "0011100000", "2 to 4"},
        {"2:999", "0011111111", "2 or more"},
        {"", "0000000000", ""},
    };
    for (const auto& c : cases) {
        const ArgCountSpec spec = argCountSpecFor(c.text);
        std::string allowed;
        // The character at position n tells whether n arguments are accepted, so "2:4" gives
        // 0011100000. The empty spec accepts no count here, not even zero.
        for (int n = 0; n < 10; ++n) allowed += argCountAllowed(spec, n) ? '1' : '0';
        EXPECT_EQ(allowed, c.allowed) << c.text;
        EXPECT_STREQ(argCountText(spec), c.message) << c.text;
    }
    const Raised r = raised([] { argCountSpecFor("1:3,5"); });
    EXPECT_EQ(r.message, "Internal Error:  range and list operators specified in param list");
    // Leaves no error behind for the tests that follow.
    errClear();
}

TEST(FunctionTable, NamesForCodes) {
    EXPECT_STREQ(funcNameForCode(FuncCode::FRACPART), "fracPart");
    EXPECT_EQ(funcNameForCode(FuncCode::TODB), nullptr);
    EXPECT_EQ(funcNameForCode(FuncCode::NEGATE), nullptr);
    EXPECT_STREQ(funcPrototypeForCode(FuncCode::POLY), "poly(x,[a0, a1])");
    EXPECT_STREQ(funcPrototypeForCode(FuncCode::NOW), "now()");
    EXPECT_STREQ(funcDescriptionForCode(FuncCode::STRTRIM),
                 "Removes spaces and tab characters from the front and back of the string");
    EXPECT_STREQ(funcHelpNameForCode(FuncCode::DMYTODATE), "dmyToDate");
    EXPECT_EQ(funcPrototypeForCode(FuncCode::TODB), nullptr);
    // Every listed function shows a call form that starts with its name.
    for (const FuncTableRow* row = funcTable; row->lookupName; ++row) {
        // Rows with category 0 are not listed and may have no prototype, as TODB shows.
        if (!row->category) continue;
        ASSERT_NE(row->prototype, nullptr) << row->lookupName;
        // Searching backwards from position 0 can match only at the very start, so an answer of 0
        // means the prototype begins with, for instance, "poly(".
        EXPECT_EQ(std::string(row->prototype).rfind(std::string(row->displayName) + "(", 0), 0u) << row->lookupName;
        EXPECT_NE(row->description, nullptr) << row->lookupName;
    }
}

// Puts a space after each name, the last included, so expected lists end in a space and also fix
// the order.
std::string names(const std::vector<BrowserEntry>& entries) {
    std::string out;
    for (const BrowserEntry& e : entries) out += e.name + " ";
    return out;
}

TEST(FunctionTable, BrowserLists) {
    // Category 1 holds as many functions as the table has rows with a category other than 0.
    EXPECT_EQ(funcNamesInCategory(1).size(), 165u);
    EXPECT_EQ(names(funcNamesInCategory(19)), "asInt32 asReal asPComplex asComplex asCoord asText ");
    EXPECT_EQ(names(funcNamesInCategory(4)), "re im mag phase conj j ");
    EXPECT_TRUE(funcNamesInCategory(0).empty());
    EXPECT_EQ(funcCategoriesEnum().size(), 20u);
    EXPECT_EQ(funcCategoriesEnum()[11].name, "Probability & Statistics");
    EXPECT_EQ(names(operatorCategoriesEnum()), "<All> Arithmetic Assignment Comparison Logical Miscellaneous ");
    EXPECT_EQ(names(operatorNamesInCategory(5)), "AND NOT OR XOR ");
    EXPECT_EQ(operatorNamesInCategory(1).size(), 35u);
    EXPECT_STREQ(operatorExampleForCode(3047), "object.value=a");
    EXPECT_STREQ(operatorHelpNameForCode(106), "truncated-division");
    EXPECT_EQ(operatorDescriptionForCode(9999), nullptr);
    const std::string pi = operatorDescriptionForCode(4010);
    // Either of two descriptions passes for this code, the second by a fragment of its text.
    EXPECT_TRUE(pi == "blueberry, cherry, pumpkin..." || pi.find("ratio of the curcumference") != std::string::npos);
}

}  // namespace
}  // namespace qel
