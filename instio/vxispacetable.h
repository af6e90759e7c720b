#pragma once

// One address space of a VXI instrument as the advanced dialog edits it: the access
// widths and a table of named places (name, offset, format, mode). Rows are plain values
// until putInto() hands them to the device, whose own checks decide what it takes; a
// read place and a write place of one name show as one READ/WRITE row.

#include <cstdint>
#include <string>
#include <vector>

#include "textio/iotranscodes.h"

namespace qel {

class VXIDevice;

class VxiSpaceTable {
public:
    // The A16 registers or the A24/A32 memory locations.
    enum Space { registers, memory };
    enum Mode { readMode = 0, writeMode = 1, readWriteMode = 6 };

    struct Row {
        std::string name;
        std::int32_t offset = 0;
        int format = ENCODING_WORD16;
        int mode = readMode;
    };

    explicit VxiSpaceTable(Space space);

    Space space() const { return space_; }
    // "A16 Space" or "A24/A32 Space", and the texts of its buttons and delete list.
    const char* title() const;
    const char* addLabel() const;
    const char* deleteLabel() const;
    const char* deleteListLabel() const;

    // "NONE" 0, "ODD ACCESS" 1, "ODD/EVEN ACCESS" 2.
    std::int32_t byteAccess = 0;
    // Always D16: every VXI instrument takes 16-bit access.
    bool wordAccess() const { return true; }
    bool longWordAccess = false;
    std::vector<Row> rows;

    // The device's places: read-only ones first, then write-only ones, then the names
    // both lists hold (with the read place's offset and format). Names pair ignoring case.
    void loadFrom(const VXIDevice& device);
    // A row with no name at offset 0, WORD16, READ.
    void addRow();
    // Row k; nothing for an index outside the table.
    void deleteRow(int k);
    // The device's access and places replaced by the table's, each place through the
    // device's checks (630 for a name, 801 for an offset, format or repeated name); the
    // first refusal stops there. Nil: the same on a scratch device, nothing else touched.
    void putInto(VXIDevice* device) const;

private:
    Space space_;
};

}  // namespace qel
