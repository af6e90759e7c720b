/*
 * Keeps the rows of a profile in sorted order and turns them into text. New rows and header clicks
 * both end in sort, so cell, line and save simply follow the order of rows_. The column count is
 * taken at construction and when rows arrive, not at each call, so the header, the lines and the
 * clicks accepted agree even if the debug level changes in between. The window's lines are padded
 * to columnWidths; save has layouts of its own.
 */
#include "editor/profiletable.h"

#include <algorithm>
#include <cstdio>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/scfile.h"
#include "runtime/sctext.h"

namespace qel {

const char* const ProfileTable::columnNames[maxColumns] = {
    "Name", "# Executions", "% Time", "Time(sec)", "# Objects", "# Objects(all)", "crc"};

namespace {

constexpr int nameColumn = 0, timeColumn = 3;
// Characters per column of the saved table.
constexpr int columnWidths[ProfileTable::maxColumns] = {30, 14, 10, 12, 11, 15, 10};

// Direction 0 is ascending and 1 descending.
int defaultDirection(int column) { return column == nameColumn ? 0 : 1; }

double numberAt(const ProfileRow& r, int column) {
    switch (column) {
    case 1: return r.executions;
    case 2: return r.percentTime;
    case 3: return r.seconds;
    case 4: return r.objects;
    case 5: return r.allObjects;
    // Taken as unsigned to agree with the hexadecimal text of cell: a crc of -1 shows as FFFFFFFF
    // and sorts as 4294967295, above the others.
    case 6: return double(std::uint32_t(r.crc));
    default: return r.id;
    }
}

std::string general(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

}  // namespace

int ProfileTable::numColumnsNow() { return errorState.debugLevel > 0 ? maxColumns : 4; }

void ProfileTable::rows(std::vector<ProfileRow> rows) {
    rows_ = std::move(rows);
    columns_ = numColumnsNow();
    sort();
}

void ProfileTable::sort() {
    // Until a header is clicked the time column stands in, without being stored in sortField_.
    // Descending order comes from swapping the operands: for times a = 5 and b = 3, first is b, 3
    // < 5 holds, and a goes ahead. Negating the result instead would call equal rows less than
    // each other, which std::stable_sort does not allow.
    const int field = sortField_ < 0 ? timeColumn : sortField_;
    const int direction = sortField_ < 0 ? defaultDirection(timeColumn) : sortDirection_;
    std::stable_sort(rows_.begin(), rows_.end(), [&](const ProfileRow& a, const ProfileRow& b) {
        const ProfileRow& first = direction == 0 ? a : b;
        const ProfileRow& second = direction == 0 ? b : a;
        if (field == nameColumn) return sc_stricmp(first.name.c_str(), second.name.c_str()) < 0;
        return numberAt(first, field) < numberAt(second, field);
    });
}

void ProfileTable::clickOnHeader(int column) {
    if (column < 0 || column >= columns_) errNamed(NamedError::sortColumnUnknown);
    // The first click on Time(sec) gives direction 1, the order already shown; the second gives 1
    // - 1 = 0, slowest last. Clicking another column in between starts afresh.
    sortDirection_ = column == lastClicked_ ? 1 - sortDirection_ : defaultDirection(column);
    sortField_ = column;
    lastClicked_ = column;
    sort();
}

bool ProfileTable::removeContext(std::int32_t id) {
    const auto gone = std::remove_if(rows_.begin(), rows_.end(), [id](const ProfileRow& r) { return r.id == id; });
    // Has to be settled before erase, which invalidates gone. The remaining rows keep their order,
    // so no new sort is needed.
    const bool found = gone != rows_.end();
    rows_.erase(gone, rows_.end());
    return found;
}

std::string ProfileTable::cell(int row, int column) const {
    const ProfileRow& r = rows_.at(std::size_t(row));
    switch (column) {
    case 0: return r.name;
    case 1: return general(r.executions);
    case 2: return fixed(r.percentTime, percentDigits);
    case 3: return fixed(r.seconds, secondsDigits);
    case 4: return std::to_string(r.objects);
    case 5: return std::to_string(r.allObjects);
    default: {
        char text[16];
        std::snprintf(text, sizeof text, "%X", unsigned(r.crc));
        return text;
    }
    }
}

namespace {

// Names stand left in their column, numbers right.
std::string profiletablePadded(const std::string& text, int column) {
    const std::size_t width = std::size_t(columnWidths[column]);
    // A text that fills its column still gets one space, so it never runs into the next, but it
    // shifts the rest of the line: a name of 30 characters takes 31.
    if (text.size() >= width) return text + " ";
    const std::string fill(width - text.size(), ' ');
    return column == 0 ? text + fill : fill + text;
}

}  // namespace

std::string ProfileTable::headerLine() const {
    std::string text;
    for (int c = 0; c < columns_; ++c) text += profiletablePadded(columnNames[c], c);
    return text;
}

std::string ProfileTable::line(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) text += profiletablePadded(cell(row, c), c);
    return text;
}

void ProfileTable::save(const char* path, bool overwrite, bool commaDelimited) const {
    std::FILE* f = sc_fopen(path, overwrite ? "w" : "a");
    if (commaDelimited) {
        std::fputs("\"Name\",\"# Executions\",\"% Time\",\"Time (sec)\"\n", f);
    } else {
        std::fputs("Name                       # Executions   % Time      Time (sec)\n", f);
    }
    double total = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ProfileRow& r = rows_[i];
        if (commaDelimited) {
            std::fprintf(f, "\"%s\",%g,%g,%g\n", r.name.c_str(), r.executions, r.percentTime, r.seconds);
        } else {
            const int row = int(i);
            std::fprintf(f, "%-30s\t%-5s\t%-10s\t%-10s\n", cell(row, 0).c_str(), cell(row, 1).c_str(),
                         cell(row, 2).c_str(), cell(row, 3).c_str());
            // Summed only for the plain layout, the one that ends in a total line.
            total += r.seconds;
        }
    }
    if (!commaDelimited) std::fprintf(f, "%-30s\t%-5s\t%-10s\t%-10G\n", "Total", "", "100.0", total);
    sc_fclose(f);
}

}  // namespace qel
