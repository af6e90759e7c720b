/*
 * Parses one table of good and bad lines and checks what is kept of it. Good units must be found
 * by name and by number, and each bad line must cost only itself and leave one message with its
 * line number.
 */
#include "tarq/unittable.h"

#include <gtest/gtest.h>

#include "tarq/tarq.h"

namespace qel::tq {
namespace {

TEST(UnitTable, ReadsEveryKindAndSkipsBadLinesWithAMessage) {
    const UnitTable table = UnitTable::parse(
        "# unit table\n"
        "9 COM1 serial /dev/ttyS0\n"
        "20 scope tcp 127.0.0.1:5025   # a comment\n"
        "7 gpib1 vxi11 127.0.0.1:1024 gpib0\n"
        "21 dmm vxi11 localhost inst0\n"
        "14 gpib0 gpib 0\n"
        "15 gpib2 map 5=scope 7=dmm\n"
        "30 lan lan\n"
        "17 scpi0 scpi vxi0\n"
        "31 COM2 serial ttyS1\n"
        "32 net tcp 127.0.0.1\n"
        "33 x frobnicator 1\n"
        "34 COM1 serial /dev/ttyS2\n"
        "35 gpib3 map 31=scope\n"
        "36 gpib4 gpib 16\n"
        "3a y lan\n"
        "37 9lives lan\n"
        "38 z vxi11 host\n"
        "39 scpi1 scpi 127.0.0.1:4001\n",
        "tarq.units");
    // The kind does not follow from the back end: gpib1 and dmm both use vxi11, yet one is GPIB
    // and the other NET.
    const struct {
        const char* name;
        std::int32_t number, kind;
        Backend backend;
    } units[] = {
        {"COM1", 9, TQ_KIND_SERIAL, Backend::serial}, {"scope", 20, TQ_KIND_NET, Backend::tcp},
        {"gpib1", 7, TQ_KIND_GPIB, Backend::vxi11},   {"dmm", 21, TQ_KIND_NET, Backend::vxi11},
        {"gpib0", 14, TQ_KIND_GPIB, Backend::gpib},   {"gpib2", 15, TQ_KIND_GPIB, Backend::map},
        {"lan", 30, TQ_KIND_LAN, Backend::lan},       {"scpi0", 17, TQ_KIND_SCPI, Backend::scpi},
    };
    for (const auto& u : units) {
        const Unit* found = table.find(u.name);
        ASSERT_NE(found, nullptr) << u.name;
        // Compares pointers: name and number must lead to the same unit, not to equal copies.
        EXPECT_EQ(found, table.find(std::to_string(u.number)));
        EXPECT_EQ(found->kind, u.kind) << u.name;
        EXPECT_EQ(found->backend, u.backend) << u.name;
    }
    // Numbers keep the order of the table, unsorted, and end with -1.
    EXPECT_EQ(table.numbers(), (std::vector<std::int32_t>{9, 20, 7, 21, 14, 15, 30, 17, -1}));
    ASSERT_EQ(table.messages().size(), 10u);
    EXPECT_EQ(table.messages()[0], "tarq.units:10: the port must be an absolute path; line skipped");
    EXPECT_EQ(table.messages()[2], "tarq.units:12: unknown kind \"frobnicator\"; line skipped");
    EXPECT_EQ(table.messages()[3], "tarq.units:13: unit 34 or name COM1 given twice; line skipped");
    EXPECT_EQ(table.messages()[9], "tarq.units:19: expected the name of a vxi unit; line skipped");
    EXPECT_EQ(table.find("COM2"), nullptr);
}

}  // namespace
}  // namespace qel::tq
