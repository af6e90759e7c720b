/*
 * Emits one transfer instruction for a pin object, built from the buffer's offset in its owning
 * context and a register. An input pin gets a fresh register, while an output pin uses the one it
 * already carries.
 */
#include "engine/pinobjectcode.h"

#include "engine/pcode.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

// A pin whose context is not a Context has no offset to compile, so the given error is raised.
Context* owningContext(NPortDevice* pin, NamedError refusal) {
    auto* owner = dynamic_cast<Context*>(pin->context());
    if (!owner) raiseNamed(pin, refusal);
    return owner;
}

}  // namespace

bool genPinObjectInto(PCode& code, NPortDevice* device) {
    if (auto* in = dynamic_cast<InBuffer*>(device)) {
        Context* owner = owningContext(in, NamedError::contextInputOutsideCompile);
        const PCodeWord reg = code.nextQDCVar();
        // The register is also recorded on output 1, which ties that output to the value the
        // instruction loads.
        in->outputAt(1)->qdcReg(reg);
        code.emit({static_cast<PCodeWord>(PCodeOp::xfer_input_parm_to_qdc), owner->offsetOfInputBuffer(in), reg});
        return true;
    }
    if (auto* out = dynamic_cast<OutBuffer*>(device)) {
        Context* owner = owningContext(out, NamedError::contextOutputOutsideCompile);
        code.emit({static_cast<PCodeWord>(PCodeOp::xfer_qdc_to_output_parm), owner->offsetOfOutputBuffer(out),
                   out->qdcReg()});
        return true;
    }
    return false;
}

}  // namespace qel
