/*
 * Checks how a device's register or memory places move into an editable table and back. loadFrom
 * merges the device's read and write lists of one space into rows that carry a mode; putInto
 * splits the rows into the two lists again, or only checks them when given null. The cases compare
 * rows and lists as flat text, so one mismatch shows the whole state. The last case takes the
 * tables through the device dialog, then writes the configuration and reads it back.
 */
#include "instio/vxispacetable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "instio/advancedsettings.h"
#include "instio/deviceeditor.h"
#include "instio/tests/configfixture.h"
#include "instio/vxidevice.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using Row = VxiSpaceTable::Row;
using K = VxiRegisterList::Kind;

// Rows print in table order, so an expectation checks order as well as content. Formats and modes
// print as numbers: in the texts below 50 is ENCODING_BYTE, 51 ENCODING_WORD16 and 52
// ENCODING_WORD32, while mode 0 reads, 1 writes and 6 does both.
std::string rowsText(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& r : rows)
        out += r.name + " " + std::to_string(r.offset) + " " + std::to_string(r.format) + " " + std::to_string(r.mode) + "; ";
    return out;
}

// There is no mode in this text, because a device keeps reading and writing in separate lists; a
// read-write place has to show up in both.
std::string listText(const VXIDevice& d, K kind) {
    std::string out;
    for (int i = 0; i < d.list(kind).count(); ++i) {
        const VxiRegisterEntry* e = d.list(kind).atPosition(i);
        out += std::string(e->entryName()) + " " + std::to_string(e->offset()) + " " + std::to_string(e->encoding()) + "; ";
    }
    return out;
}

class VxiSpaceTableTest : public ConfigTest {};

// Read-only places first, then write-only ones, then the names both lists hold, with the
// read place's offset and format; names pair whatever their case.
TEST_F(VxiSpaceTableTest, LoadListsReadOnlyThenWriteOnlyThenPairedRows) {
    for (const VxiSpaceTable::Space space : {VxiSpaceTable::registers, VxiSpaceTable::memory}) {
        const bool regs = space == VxiSpaceTable::registers;
        Owned<VXIDevice> device(VXIDevice::new_());
        if (regs) device->a16Access(ByteEvenOdd, true, true);
        else device->memAccess(ByteOdd, true, false);
        const K read = regs ? K::ReadRegisters : K::ReadMemory, write = regs ? K::WriteRegisters : K::WriteMemory;
        device->addEntry(read, "Status", 4, ENCODING_WORD16);
        device->addEntry(read, "id", 0, ENCODING_WORD16);
        device->addEntry(write, "CTRL", 8, ENCODING_WORD32);
        // Pairs with the read list's "Status" in spite of its case and its offset. The merged row
        // keeps the read spelling and offset 4, so the 6 given here does not appear in the table.
        device->addEntry(write, "STATUS", 6, ENCODING_WORD16);
        device->addEntry(write, "Level", 3, ENCODING_BYTE);

        VxiSpaceTable table(space);
        table.loadFrom(*device);
        // Level at 3 comes before CTRL at 8 although it was added later: rows of one mode follow
        // their offsets, not the order of adding.
        EXPECT_EQ(rowsText(table.rows), "id 0 51 0; Level 3 50 1; CTRL 8 52 1; Status 4 51 6; ") << table.title();
        EXPECT_EQ(table.byteAccess, regs ? ByteEvenOdd : ByteOdd);
        EXPECT_EQ(table.longWordAccess, regs);

        Owned<VXIDevice> empty(VXIDevice::new_());
        // The table still holds the four rows of the first device, so this load has to replace
        // them and not append.
        table.loadFrom(*empty);
        EXPECT_TRUE(table.rows.empty()) << "a device without places";
    }
}

// READ/WRITE writes one read and one write place of the same name, offset and format;
// the access fields go with them, word access always D16.
TEST_F(VxiSpaceTableTest, RowsReplaceTheDevicePlaces) {
    Owned<VXIDevice> device(VXIDevice::new_());
    // Word access starts off and the table is never told to turn it on, so the true seen after
    // putInto comes from putInto itself.
    device->a16Access(NoByteAccess, false, false);
    device->addEntry(K::ReadRegisters, "old", 2, ENCODING_WORD16);
    VxiSpaceTable table(VxiSpaceTable::registers);
    table.byteAccess = ByteEvenOdd;
    table.longWordAccess = true;
    // The row named odd has mode 3, which is none of the named modes. It raises nothing and
    // reaches neither list.
    table.rows = {{"id", 0, ENCODING_WORD16, VxiSpaceTable::readMode},
                  {"ctrl", 4, ENCODING_WORD32, VxiSpaceTable::writeMode},
                  {"level", 7, ENCODING_BYTE, VxiSpaceTable::readWriteMode},
                  {"odd", 10, ENCODING_WORD16, 3}};
    table.putInto(device.get());
    EXPECT_EQ(listText(*device, K::ReadRegisters), "id 0 51; level 7 50; ");
    EXPECT_EQ(listText(*device, K::WriteRegisters), "ctrl 4 52; level 7 50; ");
    EXPECT_EQ(device->a16ByteAccess(), ByteEvenOdd);
    EXPECT_TRUE(device->a16WordAccess());
    EXPECT_TRUE(device->a16LongWordAccess());
    EXPECT_EQ(listText(*device, K::ReadMemory), "") << "the other space untouched";

    VxiSpaceTable again(VxiSpaceTable::registers);
    again.loadFrom(*device);
    EXPECT_EQ(rowsText(again.rows), "id 0 51 0; ctrl 4 52 1; level 7 50 6; ");
}

TEST_F(VxiSpaceTableTest, AddAndDeleteRows) {
    VxiSpaceTable table(VxiSpaceTable::memory);
    table.addRow();
    table.rows[0].name = "a";
    table.addRow();
    EXPECT_EQ(rowsText(table.rows), "a 0 51 0;  0 51 0; ") << "a new row: no name, 0, WORD16, READ";
    // With two rows the valid indexes are 0 and 1; the ones just outside on either side change
    // nothing and raise nothing.
    for (const int outside : {-1, 2}) table.deleteRow(outside);
    EXPECT_EQ(table.rows.size(), 2u);
    table.deleteRow(0);
    EXPECT_EQ(rowsText(table.rows), " 0 51 0; ");
}

// A check (nil) raises the device's refusal of the first bad row and touches no
// configured device; A24/A32 places have no upper offset limit.
TEST_F(VxiSpaceTableTest, ACheckRaisesTheFirstRefusalWithItsText) {
    // Each row is checked behind a fixed read-write row named first. The message has to occur
    // within the raised text, info has to equal a whole info line, and code 0 marks a row that
    // must pass. FIRST differs from first only in case and still counts as redundant.
    const struct {
        VxiSpaceTable::Space space;
        std::int32_t byteAccess;
        Row row;
        int code;
        const char* message;
        const char* info;
    } cases[] = {
        {VxiSpaceTable::registers, NoByteAccess, {"", 0, ENCODING_WORD16, 0}, 630, "Register name:  is invalid", ""},
        {VxiSpaceTable::memory, NoByteAccess, {"9x", 0, ENCODING_WORD16, 1}, 630, "Memory location name: 9x is invalid",
         ""},
        {VxiSpaceTable::registers, NoByteAccess, {"r", 64, ENCODING_WORD16, 0}, 801, "Illegal address",
         "Address 0x0040 for register, r, is outside of A16 memory"},
        {VxiSpaceTable::registers, ByteOdd, {"b", 2, ENCODING_BYTE, 1}, 801, "Illegal address", ""},
        {VxiSpaceTable::memory, NoByteAccess, {"w", 5, ENCODING_REAL32, 0}, 801, "Illegal address", ""},
        {VxiSpaceTable::registers, NoByteAccess, {"b", 3, ENCODING_BYTE, 6}, 801, "Illegal format", ""},
        {VxiSpaceTable::memory, NoByteAccess, {"FIRST", 4, ENCODING_WORD16, 6}, 801, "Redundant name", ""},
        {VxiSpaceTable::memory, NoByteAccess, {"m", 0x100000, ENCODING_WORD32, 6}, 0, "", ""},
    };
    for (const auto& c : cases) {
        VxiSpaceTable table(c.space);
        table.byteAccess = c.byteAccess;
        table.rows = {{"first", 0, ENCODING_WORD16, VxiSpaceTable::readWriteMode}, c.row};
        std::vector<std::string> info;
        const Raised r = raised([&] { table.putInto(nullptr); });
        // The info lines are taken before errClear, while the raised error still stands.
        if (r.code) info = errorInfoLines();
        errClear();
        EXPECT_EQ(r.code, c.code) << c.row.name;
        // A row that passes has no error text to compare.
        if (!c.code) continue;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        if (*c.info) {
            EXPECT_NE(std::find(info.begin(), info.end(), c.info), info.end()) << c.info;
        }
        EXPECT_EQ(table.rows.size(), 2u) << "the rows stay as typed";
    }
}

// Through the device dialog: a refused table is not applied and comes back as typed;
// an accepted one reaches the instrument on OK and the configuration file.
TEST_F(VxiSpaceTableTest, TablesReachTheFileOnlyWhenEveryRowPasses) {
    auto* vxi = VXIDevice::new_();
    vxi->addEntry(K::ReadRegisters, "id", 0, ENCODING_WORD16);
    IODevCreat::manager()->addDeviceNamedAt(vxi, "card", 16);
    // Splits into select code 16 and logical address 24.
    vxi->fullAddress(16024);

    DeviceEditor editor(*vxi);
    AdvancedEditor edited = editor.advanced();
    ASSERT_TRUE(edited.hasVxiTables());
    edited.settings.a16.addRow();
    edited.settings.a16.rows.back() = {"far", 64, ENCODING_WORD16, VxiSpaceTable::readMode};
    edited.settings.memory.rows = {{"buf", 0x1000, ENCODING_WORD32, VxiSpaceTable::readWriteMode}};
    // The memory row is good on its own, but it is held back together with the refused register
    // table, as the empty ReadMemory list shows.
    EXPECT_EQ(raisedCode([&] { editor.applyAdvanced(edited); }), 801);
    errClear();
    EXPECT_FALSE(editor.advancedApplied());
    EXPECT_EQ(rowsText(edited.settings.a16.rows), "id 0 51 0; far 64 51 0; ");
    EXPECT_EQ(listText(*vxi, K::ReadRegisters), "id 0 51; ") << "the instrument keeps its lists";
    EXPECT_EQ(listText(*vxi, K::ReadMemory), "");

    // A 16-bit word at 62 fills bytes 62 and 63, so it ends just below 64, the offset that was
    // refused.
    edited.settings.a16.rows.back().offset = 62;
    editor.applyAdvanced(edited);
    EXPECT_EQ(listText(*vxi, K::ReadRegisters), "id 0 51; ") << "written on the device dialog's OK";
    editor.accept();
    SysConfig::writeSysConfig();
    // Devices and drivers are removed before reading, so what is found below comes from the
    // written configuration.
    IOPath::clearConfigList();
    IODriver::removeAll();
    SysConfig::readSysConfig();

    auto* read = dynamic_cast<VXIDevice*>(IOPath::atName("card"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(listText(*read, K::ReadRegisters), "id 0 51; far 62 51; ");
    EXPECT_EQ(listText(*read, K::ReadMemory), "buf 4096 52; ");
    EXPECT_EQ(listText(*read, K::WriteMemory), "buf 4096 52; ");
}

}  // namespace
}  // namespace qel
