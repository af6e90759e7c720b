// A context output as the objects inside see it.

#include "model/outbuffer.h"

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(OutBuffer, "#@**@@@iiiiCssss@@@CCCCCCCCCCCC@C@@");

Object* OutBuffer::initialize() {
    NPortDevice::initialize();
    optMask(nodeKind);
    inputTerminal_ = addInputAt(1);
    return this;
}

OutBuffer* OutBuffer::contextOutput(OutputTerm* pin) {
    contextOutput_ = pin;
    return this;
}

bool OutBuffer::contextEntry() {
    const bool answer = NPortDevice::contextEntry();
    pinged_ = false;
    return answer;
}

}  // namespace qel
