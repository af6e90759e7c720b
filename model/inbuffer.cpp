// A context input as the objects inside see it.

#include "model/inbuffer.h"

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(InBuffer, "#@**@@@iiiiCssss@@@CCCCCCCCCCCC@@");

Object* InBuffer::initialize() {
    NPortDevice::initialize();
    optMask(nodeKind);
    addOutputAt(1);
    return this;
}

InBuffer* InBuffer::contextInput(InputTerm* pin) {
    contextInput_ = pin;
    return this;
}

}  // namespace qel
