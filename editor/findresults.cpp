/*
 * Collects search hits as rows of four texts and keeps the running counts that the title texts are
 * built from. Hits enter through record, which counts an object when it differs from the object of
 * the hit before, so hits of one object have to arrive one after another. Sorting and removal
 * rearrange the same row list, so a row number held outside means something else after either.
 */
#include "editor/findresults.h"

#include <algorithm>
#include <cstdlib>

#include "model/nportdev.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/sctext.h"

namespace qel {

const char* const FindResults::columnNames[numColumns] = {"Object Location", "Object Title", "Object Type",
                                                          "Text Found"};

void FindResults::clear() {
    rows_.clear();
    last_ = nullptr;
    objects_ = 0;
}

void FindResults::record(NPortDevice* object, const char* foundText) {
    if (object != last_) {
        last_ = object;
        ++objects_;
    }
    // The path comes back as a malloc'd string owned by the caller. It is copied into the row
    // first and then freed; a null path, name or text is stored as an empty cell, so sortOn can
    // compare the cells without null checks.
    char* path = object->contextPath();
    Row row{{path ? path : "", object->name() ? object->name() : "", object->defaultName() ? object->defaultName() : "",
             foundText ? foundText : ""},
            object};
    std::free(path);
    rows_.push_back(std::move(row));
}

std::vector<NPortDevice*> FindResults::objects() const {
    std::vector<NPortDevice*> out;
    for (const Row& r : rows_) out.push_back(r.object);
    return out;
}

std::string FindResults::progressText() const {
    return "Searching . . . " + std::to_string(hitCount()) + " Match" + (hitCount() == 1 ? "" : "es") + " Found.";
}

std::string FindResults::statusText(bool stopped) const {
    const std::string prefix = stopped ? "Search Stopped, " : "";
    if (hitCount() == 0) return prefix + "No Matches Found.";
    if (hitCount() == 1) return prefix + "1 Match Found.";
    return prefix + std::to_string(hitCount()) + " Matches (" + std::to_string(objects_) + " Object" +
           (objects_ == 1 ? "" : "s") + ") Found.";
}

void FindResults::sortOn(int column) {
    if (column < 0 || column >= numColumns) errNamed(NamedError::sortColumnUnknown);
    const bool down = descending_[std::size_t(column)];
    // The sort is stable: sorting on title and then on type leaves rows of one type in title
    // order. Descending tests order > 0 instead of negating the ascending test, because equal
    // texts must compare as false both ways.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        const int order = sc_stricmp(a.cells[std::size_t(column)].c_str(), b.cells[std::size_t(column)].c_str());
        return down ? order > 0 : order < 0;
    });
    descending_[std::size_t(column)] = !down;
}

int FindResults::removeObject(const NPortDevice* object, int currentRow) {
    const int count = hitCount();
    for (int i = 0; i < count; ++i) {
        if (rows_[std::size_t(i)].object != object) continue;
        if (i < currentRow || currentRow == count - 1) --currentRow;
    }
    std::erase_if(rows_, [&](const Row& r) { return r.object == object; });
    // Without this, a later object allocated at the same address would pass for the last one hit
    // and not be counted.
    if (last_ == object) last_ = nullptr;
    return currentRow;
}

}  // namespace qel
