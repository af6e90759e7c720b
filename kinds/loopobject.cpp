#include "kinds/loopobject.h"

#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(LoopObject, "#@**@@@iiiiCssss@@@CCCCCCCCCCCC@C@@");

NPortDevice* LoopObject::inferTypes() {
    if (OutputTerm* out = outputAt(1))
        out->inferredType(carriesIndex() ? InferredType::newRealScalar() : InferredType::newNilNil());
    return NPortDevice::inferTypes();
}

}  // namespace qel
