/*
 * Credits measured time to the object itself when it is a Context, else to its context; null adds
 * nothing.
 */
#include "model/profiler.h"

#include "model/context.h"

namespace qel {

void addTimeToTotal(NPortDevice* object, double microseconds) {
    auto* context = dynamic_cast<Context*>(object);
    if (!context && object) context = dynamic_cast<Context*>(object->context());
    if (context) context->addTimeToTotal(microseconds);
}

}  // namespace qel
