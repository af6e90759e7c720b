#pragma once

// A scalar double's value read straight from its container record, for the paths that
// read one for each value a display is given; any other kind takes the general path.

#include "runtime/qdc.h"
#include "values/container.h"

namespace qel {

// False, leaving v, unless c holds a scalar double.
inline bool scalarDoubleOf(const Container* c, double* v) {
    const QDC* q = c->qdp();
    if (!q || !q->vs || q->vs->kind != QEL_DOUBLE) return false;
    *v = *static_cast<const double*>(q->data);
    return true;
}

}  // namespace qel
