/*
 * Checks the static table that ties function names to codes, categories, argument counts and
 * display names, and the lookup from a code back to its name. The loops walk the rows until one
 * with a null lookupName, so that end row must stay last. Together the tests require well-formed
 * rows, aliases that agree with the first row of their code, and a row for each code outside a
 * short list of exceptions.
 */
#include "values/functable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace qel {
namespace {

// The argument counts a row allows, or nothing when the text is not an ascending list of
// counts ("1", "0,2") or a range ("2:999").
std::set<int> allowedCounts(std::string_view text) {
    // Gives -1 for anything but one to three digits, which also keeps the value within 999 for
    // atoi.
    auto number = [](std::string_view digits) {
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != digits.npos) return -1;
        return std::atoi(std::string(digits).c_str());
    };
    if (const auto colon = text.find(':'); colon != text.npos) {
        const int low = number(text.substr(0, colon)), high = number(text.substr(colon + 1));
        if (low < 0 || high < low) return {};
        // Only the two ends of a range are returned, {2, 999} for "2:999", since the caller only
        // asks whether the set is empty.
        return {low, high};
    }
    std::set<int> counts;
    for (;;) {
        const auto comma = text.find(',');
        const int n = number(text.substr(0, comma));
        // Counts must rise strictly: "0,2" gives {0, 2}, while "2,0" and "1,1" give nothing. A
        // trailing comma leaves an empty piece, which number() refuses.
        if (n < 0 || (!counts.empty() && n <= *counts.rbegin())) return {};
        counts.insert(n);
        if (comma == text.npos) return counts;
        text.remove_prefix(comma + 1);
    }
}

int codeOf(const FuncTableRow& row) { return static_cast<int>(row.funcCode); }

TEST(FuncTable, EveryRowIsWellFormed) {
    std::set<std::string> names;
    // Declared outside the loop so that the end row it stops on can be checked afterwards.
    const FuncTableRow* row = funcTable;
    for (; row->lookupName; ++row) {
        SCOPED_TRACE(row->lookupName);
        const std::string name = row->lookupName;
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), name.npos);
        EXPECT_TRUE(names.insert(name).second) << "named twice";
        EXPECT_GE(codeOf(*row), 2);
        EXPECT_LE(codeOf(*row), 175);
        EXPECT_TRUE(row->category == 0 || (row->category >= 2 && row->category <= 20)) << row->category;
        // A fatal check, because building a string_view from a null pointer in the next line would
        // be undefined.
        ASSERT_NE(row->argCount, nullptr);
        EXPECT_FALSE(allowedCounts(row->argCount).empty()) << row->argCount;
    }
    EXPECT_EQ(codeOf(*row), 0);
    EXPECT_EQ(row->argCount, nullptr);
    EXPECT_EQ(row->displayName, nullptr);
}

// Aliases follow the row they stand for, so the first row of a code names the function.
TEST(FuncTable, TheFirstRowOfACodeIsItsListedRow) {
    std::map<int, const FuncTableRow*> first;
    for (const FuncTableRow* row = funcTable; row->lookupName; ++row) {
        SCOPED_TRACE(row->lookupName);
        // emplace() keeps an existing entry, so the map holds the first row of each code. Later
        // rows of that code must have category 0 and repeat its argument counts and display name.
        const auto [it, isFirst] = first.emplace(codeOf(*row), row);
        if (isFirst) continue;
        const FuncTableRow* listed = it->second;
        EXPECT_EQ(row->category, 0) << "a second listed row of " << listed->lookupName;
        EXPECT_STREQ(row->argCount, listed->argCount);
        EXPECT_STREQ(row->displayName, listed->displayName);
        EXPECT_STREQ(funcNameForCode(row->funcCode), listed->displayName);
    }
    for (const auto& [code, row] : first) {
        // If the first row of a code already has category 0, no later row may share the code at
        // all.
        if (row->category != 0) continue;
        SCOPED_TRACE(row->lookupName);  // a hidden function: no listed twin may follow
        for (const FuncTableRow* other = row + 1; other->lookupName; ++other)
            EXPECT_NE(codeOf(*other), code) << other->lookupName;
    }
}

// Every code of the value classes has a row, but for the few that only they use.
TEST(FuncTable, EveryCodeHasARow) {
    // The comparison works both ways: a missing row for another code fails, and so does adding a
    // row for one of these five without removing it here.
    const std::set<int> unnamed = {128, 131, 152, 153, 155};
    std::set<int> named;
    for (const FuncTableRow* row = funcTable; row->lookupName; ++row) named.insert(codeOf(*row));
    for (int code = 2; code <= 175; ++code) {
        const bool hasRow = named.count(code) != 0;
        EXPECT_EQ(hasRow, unnamed.count(code) == 0) << code;
    }
}

TEST(FuncTable, NameOfACodeIsTheListedRowsDisplayName) {
    EXPECT_STREQ(funcNameForCode(FuncCode{9}), "fracPart");
    EXPECT_STREQ(funcNameForCode(FuncCode{22}), "log");
    EXPECT_STREQ(funcNameForCode(FuncCode::ROTATE), "rotate");
    EXPECT_STREQ(funcNameForCode(FuncCode::XLOGRAMP), "xlogRamp");
    EXPECT_STREQ(funcNameForCode(FuncCode::WHICHEXECMODE), "whichExecMode");
}

TEST(FuncTable, CodesWithoutADisplayName) {
    EXPECT_EQ(funcNameForCode(FuncCode::TODB), nullptr);
    EXPECT_EQ(funcNameForCode(FuncCode::NEGATE), nullptr);
    // Code 0 belongs to the end row, so it yields null and not a name.
    EXPECT_EQ(funcNameForCode(FuncCode{0}), nullptr);
}

}  // namespace
}  // namespace qel
