#pragma once

// The steps of an assignment path into a record (rec[2].a.b[3]: subscripts, field a,
// field b, subscripts), the field names owned here. The formula evaluator and the
// compiled assignment build one for copyIntoSubArrayRecordNumSubsFromSourceAlt.

#include <cstdint>
#include <vector>

#include "runtime/scmemory.h"
#include "values/conutils.h"

namespace qel {

class AccessPath {
public:
    AccessPath() = default;
    AccessPath(const AccessPath&) = delete;
    AccessPath& operator=(const AccessPath&) = delete;
    ~AccessPath() {
        for (AccessPathElement& e : steps_)
            if (e.kind == PATH_FIELD) sc_free(e.fieldName);
    }
    // A new step of the kind; a field step's name is set by the caller, from sc_malloc.
    AccessPathElement& add(std::int32_t kind) {
        steps_.push_back(AccessPathElement{});
        steps_.back().kind = kind;
        return steps_.back();
    }
    std::vector<AccessPathElement>& steps() { return steps_; }

private:
    std::vector<AccessPathElement> steps_;
};

}  // namespace qel
