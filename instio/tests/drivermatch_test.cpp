/*
 * Checks how a driver file is picked for an instrument by its name alone. A file name is scored as
 * a pattern against the product, the maker is compared apart from that, and the folder search puts
 * both together to return one listed name. The first two tests call the scoring and the maker
 * comparison on plain strings; the third runs the whole search over a temporary folder.
 */
#include "instio/drivermatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

// In FL45_8 the 4 is literal and 5_8 is one digit from 5 to 8, so 46 fits and 49 does not. In
// FL4_68 the range 4_6 comes first and takes the 5 of 58, then 8 is literal. HP34XXA fails on
// 34401A because XX takes 4 and 0, and A then meets 1.
TEST(DriverMatch, FileNamesAreScoredAsPatternsAgainstTheProduct) {
    const struct {
        const char* file;
        const char* product;
        IdMatchKind kind;
    } cases[] = {
        {"HP34401A", "HP34401A", exactMatch},
        {"HP34401", "HP34401A", partialMatch},         // the product goes on with a letter
        {"HP3440", "HP34401A", noMatch},               // ... with a digit
        {"HP344XXA", "HP34401A", wholeWild},           // X stands for a digit
        {"HP344XX", "HP34401A", partialWild},
        {"HP34XXA", "HP34401A", noMatch},
        {"FL45_8", "FL46", exactMatch},                // one position from 5 to 8
        {"FL45_8", "FL49", noMatch},
        {"FL4_68", "FL58", exactMatch},                // the range, then 8
        {"HP34A", "HP34", partialMatch},               // a letter of the file where the product ended
        {"HPABC", "HP34", noMatch},                    // no pattern after the maker
        {"HP34", "HPABC", noMatch},
        {"SSCOPE-2", "SSCOPE-2", exactMatch},
    };
    for (const auto& c : cases) EXPECT_EQ(whatKindOfMatch(c.file, c.product), c.kind) << c.file << " " << c.product;
}

// The normalized name ends at the first dot and is in capitals. TDS210 and XX210 differ in their
// first letter, so the manufacturer decides: TEKTRONIX admits TDS, ACME does not.
TEST(DriverMatch, TheMakerIsTheFirstLetterOrAKeyOfTheManufacturer) {
    EXPECT_EQ(normalizedDriverName("hp34401a.cid.bak"), "HP34401A");
    EXPECT_TRUE(manufMatch("HP34401A", "HP34401A", ""));
    EXPECT_TRUE(manufMatch("TDS210", "XX210", "TEKTRONIX"));
    EXPECT_FALSE(manufMatch("TDS210", "XX210", "ACME"));
    EXPECT_FALSE(manufMatch("QX1", "XX1", "QUUX"));
}

TEST(DriverMatch, TheBestFileOfTheFolderIsChosen) {
    TempFolder folder;
    for (const char* name : {"hp344xxa.cid", "hp34401.id", "tds210.cid", "readme"}) folder.write(name, "");
    // This folder would be the exact match if folders counted as files.
    std::filesystem::create_directories(folder.file("hp34401a.cid"));
    const std::string id = "Hewlett-Packard,34401A,0,11-5-2";
    EXPECT_EQ(findDriverFileIn(folder.path(), "hp34401a", "", id), "hp34401.id") << "partial beats wildcard; folders skipped";
    // The name differs from the folder's by case only, so this step needs a file system that tells
    // case apart.
    folder.write("HP34401A.CID", "");
    EXPECT_EQ(findDriverFileIn(folder.path(), "HP34401A", "", id), "HP34401A.CID") << "listed name, extension kept";
    EXPECT_EQ(findDriverFileIn(folder.path(), "", "XX210", "TEKTRONIX,XX210"), "tds210.cid") << "the model name, the maker key";
    EXPECT_EQ(findDriverFileIn(folder.path(), "", "", id), "");
    EXPECT_EQ(findDriverFileIn(folder.file("missing"), "HP34401A", "", id), "");
}

}  // namespace
}  // namespace qel
