#pragma once

// Inline scalars (runtime/inlinescalar.h) held by a register alone are kept across
// activations for reuse; one takes another's value by a plain copy of the record's
// value, where sharing it would leave the next writer a copy to make.

#include "runtime/inlinescalar.h"
#include "runtime/qdc.h"
#include "runtime/qdcdesc.h"

namespace qel {

// The descriptors nearly every Real and Int32 scalar shares, so that one compare of a
// container's descriptor tells its kind; a scalar with a descriptor of its own takes
// the full path. Not counted: the shared ones are never freed.
inline const VS* uncountedDesc(VS* shared) {
    qdcReleaseDesc(shared);
    return shared;
}
inline const VS* const realScalarDesc = uncountedDesc(qdcRealDesc());
inline const VS* const intScalarDesc = uncountedDesc(qdcInt32Desc());

}  // namespace qel
