#pragma once

// The rows a search found, one per hit: where the object is, its name, its kind and the
// text that matched. Counts the objects hit (the hits of one object arrive together),
// words the summary the results window's title shows, sorts on a column (texts without
// regard to case, each column turning its order round at every sort) and drops the rows
// of an object that goes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class NPortDevice;

class FindResults {
public:
    static constexpr int numColumns = 4;
    static const char* const columnNames[numColumns];

    struct Row {
        std::array<std::string, numColumns> cells;
        NPortDevice* object;
    };

    void clear();
    void record(NPortDevice* object, const char* foundText);
    const std::vector<Row>& rows() const { return rows_; }
    std::vector<NPortDevice*> objects() const;
    int hitCount() const { return static_cast<int>(rows_.size()); }
    int objectCount() const { return objects_; }

    // "Searching . . . 2 Matches Found." while the search runs.
    std::string progressText() const;
    // "3 Matches (2 Objects) Found.", after "Search Stopped, " when stopped.
    std::string statusText(bool stopped) const;

    // Ascending first, then descending, for each column on its own. 999 "could not sort
    // field" for a column the rows do not have.
    void sortOn(int column);
    // Drops every row of the object; answers the current row moved up by one for each
    // dropped row above it (or for each one dropped while it was the last).
    int removeObject(const NPortDevice* object, int currentRow);

private:
    std::vector<Row> rows_;
    const NPortDevice* last_ = nullptr;
    int objects_ = 0;
    std::array<bool, numColumns> descending_{};
};

}  // namespace qel
