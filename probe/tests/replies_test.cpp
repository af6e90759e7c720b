#include <gtest/gtest.h>

#include "probe/replies.h"

namespace qel::probe {
namespace {

TEST(ModelKey, FromIdentificationReplies) {
    const struct {
        const char* reply;
        const char* key;
    } cases[] = {
        {"ACME-TRONICS,X100,0001,1.0", "ATX100"},
        {"Simulated,dvm-1,0001,1.0", "SDVM-1"},
        {"\"Bay Works\",CT-9,3,1", "BWCT-9"},
        {"AB,M2,1", "ABM2"},            // fewer than three letters left: all of them
        {"12x,M3", "XM3"},              // digits before the first letter are left out
        {"Acme-,M4", "AM4"},            // a non-letter with no letter after it adds nothing
        {"Acme", "A"},                  // no model field
        {"", ""},
        {",M5,1", "M5"},
        {"Acme,\"Q\"uoted\",1", "AQUOTED"},
    };
    for (const auto& c : cases) EXPECT_EQ(modelKey(c.reply), c.key) << c.reply;
}

TEST(ModelKey, KeepsAtMostSeventyNineCharacters) {
    const std::string reply = "Acme," + std::string(200, 'm') + ",1";
    EXPECT_EQ(modelKey(reply), "A" + std::string(modelKeyLimit - 1, 'M'));
}

TEST(Replies, TrailingControlsAndBlanksAreRemoved) {
    EXPECT_EQ(trimReply("Acme,X,1,2 \r\n\0"), "Acme,X,1,2");
    EXPECT_EQ(trimReply(std::string_view("Acme\n\0\0", 7)), "Acme");
    EXPECT_EQ(trimReply(" \n"), "");
}

TEST(Replies, CommandModuleListsMultiplesOfEight) {
    const struct {
        const char* reply;
        std::vector<int> secondaries;
    } cases[] = {
        {"0,8,16,24,25", {1, 2, 3}},
        {"0, 8 , 248,256,0,-8", {1, 31}},
        {"8", {}},                      // the first entry is never one
        {"0,,x8,99999999999999999999,16", {2}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(commandModuleSecondaries(c.reply), c.secondaries) << c.reply;
}

}  // namespace
}  // namespace qel::probe
