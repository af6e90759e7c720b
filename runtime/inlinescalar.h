#pragma once

// Scalars whose whole value lives in the container record (Int32, Real and the two
// complex forms): one takes another's value by a plain copy of the record's value when
// it is held alone and both share one descriptor.

#include "runtime/qdc.h"

namespace qel {

inline bool isInlineScalar(const QDC* q) {
    switch (q->vs ? q->vs->kind : 0) {
    case QEL_LONG: case QEL_DOUBLE: case QEL_COMPLEX: case QEL_PCOMPLEX: return q->data == &q->value;
    default: return false;
    }
}

inline bool isSpareScalar(const QDC* q) { return q->refCount == 1 && isInlineScalar(q); }

// Copies source's value into dest when dest is held alone and both are scalars of one
// descriptor: dest then reads as a copy of source would. False, changing nothing,
// otherwise.
inline bool assignScalarInPlace(QDC* dest, const QDC* source) {
    if (!dest || !source || dest->vs != source->vs || !isSpareScalar(dest) || !isInlineScalar(source)) return false;
    dest->value = source->value;
    return true;
}

}  // namespace qel
