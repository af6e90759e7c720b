/*
 * Clears the error outline by walking down from the program: each object first, then, if it is a
 * context, the devices inside it to any depth.
 */
#include "model/errorhighlights.h"

#include "model/context.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"

namespace qel {

namespace {

void clearWithin(NPortDevice* device) {
    device->setErrorHighlight(false);
    auto* context = dynamic_cast<Context*>(device);
    if (!context) return;
    for (int i = 0; i < context->numDevices(); ++i) clearWithin(context->deviceAt(i));
}

}  // namespace

void clearErrorHighlights(NPortDevice* program) {
    if (!program) return;
    clearWithin(program);
    const auto* root = dynamic_cast<RootContext*>(program);
    // Local functions are not reached through the devices, so they need a walk of their own.
    if (const LocUFLib* functions = root ? root->localFunctions() : nullptr)
        for (int i = 0; i < functions->size(); ++i) clearWithin(functions->at(i));
}

}  // namespace qel
