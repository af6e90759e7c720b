#pragma once

// Scalars whose whole value lives in the container record (Int32, Real and the two
// complex forms). Held by a register alone, one is kept across activations for reuse;
// and one takes another's value by a plain copy of the record's value, where sharing
// it would leave the next writer a copy to make.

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

inline bool isInlineScalar(const QDC* q) {
    switch (q->vs ? q->vs->kind : 0) {
    case QEL_LONG: case QEL_DOUBLE: case QEL_COMPLEX: case QEL_PCOMPLEX: return q->data == &q->value;
    default: return false;
    }
}

inline bool isSpareScalar(const QDC* q) { return q->refCount == 1 && isInlineScalar(q); }

// Copies source's value into dest when dest is held by its register alone and both are
// scalars of one descriptor: the register reads as it would sharing source. False,
// changing nothing, otherwise.
inline bool assignScalarInPlace(QDC* dest, const QDC* source) {
    if (!dest || !source || dest->vs != source->vs || !isSpareScalar(dest) || !isInlineScalar(source)) return false;
    dest->value = source->value;
    return true;
}

}  // namespace qel
