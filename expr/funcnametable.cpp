/*
 * Finds a built-in function by name, and reads, checks and words the argument counts it accepts.
 * The first lookup builds a chained hash table from funcTable, parsing each row's count text on
 * the way, so later lookups hand out ready specs. The table then stays unchanged for the rest of
 * the process, and callers get pointers into it.
 */
#include "expr/funcnametable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "expr/keywordtable.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

class FuncNameTable {
public:
    FuncNameTable() {
        std::size_t n = 0;
        while (funcTable[n].lookupName) ++n;
        // Allocated once at its full size, so the addresses kept in the buckets and next links
        // stay good.
        entries_ = std::make_unique<FuncNameEntry[]>(n);
        for (std::size_t i = 0; i < n; ++i) {
            const FuncTableRow& row = funcTable[i];
            FuncNameEntry*& head = buckets_[keywordBucket(row.lookupName)];
            // The old head becomes next before the head moves, so of two rows with one name the
            // later row is found.
            entries_[i] = {row.lookupName, row.funcCode, row.displayName, argCountSpecFor(row.argCount), head};
            head = &entries_[i];
        }
    }
    const FuncNameEntry* find(const char* upper) const {
        for (const FuncNameEntry* e = buckets_[keywordBucket(upper)]; e; e = e->next)
            if (std::strcmp(e->name, upper) == 0) return e;
        return nullptr;
    }

private:
    FuncNameEntry* buckets_[keywordBuckets] = {};
    std::unique_ptr<FuncNameEntry[]> entries_;
};

}  // namespace

const FuncNameEntry* funcTableLookup(const char* name) {
    static const FuncNameTable table;
    std::string upper = name ? name : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return table.find(upper.c_str());
}

ArgCountSpec argCountSpecFor(const char* text) {
    ArgCountSpec spec;
    const char* colon = std::strchr(text, ':');
    if (colon && std::strchr(text, ',')) errNamed(NamedError::rangeAndListInParams);
    if (colon) {
        spec.kind = ArgCountSpec::Range;
        spec.values = {static_cast<std::int32_t>(std::strtol(text, nullptr, 10)),
                       static_cast<std::int32_t>(std::strtol(colon + 1, nullptr, 10))};
        return spec;
    }
    // For "0,2" strtol stops at the comma, 0 is stored and p steps past the comma to read 2; at
    // the terminator p stays put and the loop ends.
    for (const char* p = text; *p;) {
        char* end = nullptr;
        spec.values.push_back(static_cast<std::int32_t>(std::strtol(p, &end, 10)));
        p = *end ? end + 1 : end;
    }
    return spec;
}

// Both ends of a range count: 2:4 accepts 2 and 4. A list without values accepts no count.
bool argCountAllowed(const ArgCountSpec& spec, int n) {
    if (spec.kind == ArgCountSpec::Range) return spec.values.size() == 2 && spec.values[0] <= n && n <= spec.values[1];
    for (std::int32_t v : spec.values)
        if (v == n) return true;
    return false;
}

const char* argCountText(const ArgCountSpec& spec) {
    static std::string text;
    char piece[48];
    text.clear();
    if (spec.kind == ArgCountSpec::Range && spec.values.size() == 2) {
        const long low = spec.values[0], high = spec.values[1];
        // The span decides the wording: 2:4 gives "2 to 4", while 2:999 spans 997 and gives "2 or
        // more".
        if (high - low <= 10) std::snprintf(piece, sizeof piece, "%ld to %ld", low, high);
        else std::snprintf(piece, sizeof piece, "%ld or more", low);
        text = piece;
        return text.c_str();
    }
    const std::size_t n = spec.values.size();
    for (std::size_t i = 0; i < n; ++i) {
        const long v = spec.values[i];
        if (i == 0) std::snprintf(piece, sizeof piece, "%ld", v);
        else if (i + 1 == n) std::snprintf(piece, sizeof piece, " or %ld", v);
        else std::snprintf(piece, sizeof piece, ", %ld", v);
        text += piece;
    }
    return text.c_str();
}

}  // namespace qel
