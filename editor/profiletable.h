#pragma once

// The profiler window's table: one row per context with how often it ran and how long
// it took, sorted by any column (texts without regard to case), laid out as the window
// shows it and saved to a text file. Three diagnostic columns exist only at an internal
// debug level above 0.

#include <cstdint>
#include <string>
#include <vector>

#include "model/profiledata.h"

namespace qel {

class ProfileTable {
public:
    static constexpr int maxColumns = 7;
    static const char* const columnNames[maxColumns];

    // 4 columns, or 7 while the debug level is above 0.
    static int numColumnsNow();
    int numColumns() const { return columns_; }

    // New rows, sorted as chosen (by time, slowest first, until a header is clicked).
    void rows(std::vector<ProfileRow> rows);
    const std::vector<ProfileRow>& rows() const { return rows_; }
    // A header click: the same column again turns the order round, another takes its
    // own first order (names ascending, numbers descending). 999 for no such column.
    void clickOnHeader(int column);
    int sortField() const { return sortField_; }
    int sortDirection() const { return sortDirection_; }
    // The row of a context that went; answers whether it was listed.
    bool removeContext(std::int32_t id);

    std::string cell(int row, int column) const;
    // The header and each row as the window's list shows them, in columns.
    std::string headerLine() const;
    std::string line(int row) const;

    int percentDigits = 2;
    int secondsDigits = 3;
    // Writes the first four columns in the present order; raises the file's error.
    void save(const char* path, bool overwrite, bool commaDelimited) const;

private:
    void sort();

    std::vector<ProfileRow> rows_;
    int columns_ = numColumnsNow();
    int sortField_ = -1;
    int sortDirection_ = -1;
    int lastClicked_ = -1;
};

}  // namespace qel
