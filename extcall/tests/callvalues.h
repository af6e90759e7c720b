#pragma once

// Test helpers of compiled-function calls: argument values made in one expression, and
// the outputs of a function's last call as text ("Type:element,element", "|" between
// outputs, "nil" for an output the call gave none).

#include <cstdint>
#include <string>
#include <vector>

#include "extcall/dllfunc.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

inline Container* real(double x) { return Real::new_()->realValue(x); }
inline Container* integer(std::int32_t x) { return LongInt::new_()->longValue(x); }
inline Container* text(const char* s) { return CString::new_()->strValue(s); }
inline Container* reals(std::vector<double> xs) {
    auto* v = Real::new_();
    v->numDims(1);
    v->curNumElements(static_cast<std::int32_t>(xs.size()));
    for (std::size_t i = 0; i < xs.size(); ++i) v->realValueAt(xs[i], static_cast<std::int32_t>(i));
    return v;
}
inline Container* texts(std::vector<const char*> ss) {
    auto* v = CString::new_();
    v->numDims(1);
    v->curNumElements(static_cast<std::int32_t>(ss.size()));
    for (std::size_t i = 0; i < ss.size(); ++i) v->storeTextAt(ss[i], static_cast<std::int32_t>(i));
    return v;
}

// Values as text: each output of the last call, "|" between them.
inline std::string outputs(const DLLFunc* f) {
    std::string out;
    for (int i = 1; i <= f->numOutputs(); ++i) {
        Container* v = f->outputSignalAt(i);
        if (i > 1) out += "|";
        if (!v) {
            out += "nil";
            continue;
        }
        out += std::string(v->typeStr()) + ":";
        for (std::int32_t k = 0; k < v->curNumElements(); ++k) {
            if (k) out += ",";
            if (v->isCString()) out += static_cast<CString*>(v)->textAt(k);
            else if (v->isReal()) out += std::to_string(static_cast<Real*>(v)->realValueAt(k));
            else out += std::to_string(static_cast<LongInt*>(v)->longValueAt(&k));
        }
    }
    return out;
}

}  // namespace qel
