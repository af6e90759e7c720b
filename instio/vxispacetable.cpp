/*
 * Translates between a device's separate read and write lists and the single table of rows the
 * dialog edits. loadFrom() merges the two lists into rows, the rows are then changed freely, and
 * putInto() splits them again by mode. Both directions find their pair of lists through one table
 * indexed by the space, so registers and memory share the same code. Nothing is validated until
 * putInto().
 */
#include "instio/vxispacetable.h"

#include <strings.h>

#include "instio/vxidevice.h"
#include "runtime/owned.h"

namespace qel {

namespace {

struct SpaceTexts {
    const char* title;
    const char* add;
    const char* remove;
    const char* list;
    VxiRegisterList::Kind read, write;
};
// Rows follow the order of the Space enumeration, which indexes them without a check.
constexpr SpaceTexts spaceTexts[] = {
    {"A16 Space", "Add Register", "Delete Register", "Select Register To Delete", VxiRegisterList::ReadRegisters,
     VxiRegisterList::WriteRegisters},
    {"A24/A32 Space", "Add Location", "Delete Location", "Select Memory Location To Delete", VxiRegisterList::ReadMemory,
     VxiRegisterList::WriteMemory},
};

bool namedIn(const VxiRegisterList& list, const char* name) { return list.find(name) != nullptr; }

VxiSpaceTable::Row rowOf(const VxiRegisterEntry& e, int mode) {
    return {e.entryName(), static_cast<std::int32_t>(e.offset()), e.encoding(), mode};
}

}  // namespace

VxiSpaceTable::VxiSpaceTable(Space space) : space_(space) {}

const char* VxiSpaceTable::title() const { return spaceTexts[space_].title; }
const char* VxiSpaceTable::addLabel() const { return spaceTexts[space_].add; }
const char* VxiSpaceTable::deleteLabel() const { return spaceTexts[space_].remove; }
const char* VxiSpaceTable::deleteListLabel() const { return spaceTexts[space_].list; }

// Three passes give the three groups. If the read list holds A and B and the write list b and C,
// the rows are A as read, C as write and B as read/write.
void VxiSpaceTable::loadFrom(const VXIDevice& device) {
    const SpaceTexts& t = spaceTexts[space_];
    const VxiRegisterList& reads = device.list(t.read);
    const VxiRegisterList& writes = device.list(t.write);
    if (space_ == registers) {
        byteAccess = device.a16ByteAccess();
        longWordAccess = device.a16LongWordAccess();
    } else {
        byteAccess = device.memByteAccess();
        longWordAccess = device.memLongWordAccess();
    }
    rows.clear();
    for (int i = 0; i < reads.count(); ++i)
        if (!namedIn(writes, reads.atPosition(i)->entryName())) rows.push_back(rowOf(*reads.atPosition(i), readMode));
    for (int j = 0; j < writes.count(); ++j)
        if (!namedIn(reads, writes.atPosition(j)->entryName())) rows.push_back(rowOf(*writes.atPosition(j), writeMode));
    // Names are unique within a list in any case, so a read place meets at most one write place
    // and gives one row here.
    for (int i = 0; i < reads.count(); ++i)
        for (int j = 0; j < writes.count(); ++j)
            if (::strcasecmp(reads.atPosition(i)->entryName(), writes.atPosition(j)->entryName()) == 0)
                rows.push_back(rowOf(*reads.atPosition(i), readWriteMode));
}

void VxiSpaceTable::addRow() { rows.push_back(Row{}); }

// The test is needed because erasing outside the vector is undefined. Rows after k move up by one,
// so indexes held by a caller shift.
void VxiSpaceTable::deleteRow(int k) {
    if (k >= 0 && k < static_cast<int>(rows.size())) rows.erase(rows.begin() + k);
}

// The scratch device exists only when none is given, and is released on return. Since a refusal
// leaves a real device with the new access and only the rows before the refused one, a call with
// nil is the way to try the table first.
void VxiSpaceTable::putInto(VXIDevice* device) const {
    Owned<VXIDevice> scratch(device ? nullptr : VXIDevice::new_());
    VXIDevice& into = device ? *device : *scratch;
    const SpaceTexts& t = spaceTexts[space_];
    // The access goes in ahead of the places because whether a byte place is accepted depends on
    // the byte access in force.
    if (space_ == registers) into.a16Access(byteAccess, wordAccess(), longWordAccess);
    else into.memAccess(byteAccess, wordAccess(), longWordAccess);
    // Both lists are emptied before any row is added; otherwise a row that keeps its old name
    // would be refused as redundant.
    into.list(t.read).clear();
    into.list(t.write).clear();
    for (const Row& row : rows) {
        const auto offset = static_cast<std::uint32_t>(row.offset);
        // A read/write row passes both tests and is added to each list with the same offset and
        // format. The modes are plain numbers, not bit flags, so each must be compared by value.
        if (row.mode == readMode || row.mode == readWriteMode)
            into.addEntry(t.read, row.name.c_str(), offset, row.format);
        if (row.mode == writeMode || row.mode == readWriteMode)
            into.addEntry(t.write, row.name.c_str(), offset, row.format);
    }
}

}  // namespace qel
