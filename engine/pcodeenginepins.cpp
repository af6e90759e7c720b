/*
 * Moves values between the engine's registers and the pins of objects, either by sharing a QDC
 * through its reference count or by copying it. Values read from a pin, and those lent to an input
 * pin for a call, are shared; a value written to an output pin is copied. setupInputContainer and
 * cleanupOutputContainer find their pin in the code's reference table, while the other pin
 * transfers take it by number from the instruction's device. Null registers and pins without a
 * value are passed on as null.
 */
#include "engine/pcodeenginepins.h"

#include <cstring>
#include <string>

#include "engine/coderefs.h"
#include "engine/opcodetable.h"
#include "engine/runcode.h"
#include "engine/valueinstrsupport.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "values/container.h"

namespace qel {

namespace {

using valueinstr::put;

// The caller receives a counted reference that it must hand on or release; null stays null.
QDC* pcodeenginepinsShared(const QDC* q) {
    auto* held = const_cast<QDC*>(q);
    if (held) ++held->refCount;
    return held;
}

template <class Pin, PCodeOp op>
Pin* pinOperand(const RunInstr* in, const CodeRefs& refs) {
    // The cast gives null both for a missing object and for one of another class, so both end in
    // the same error.
    auto* pin = dynamic_cast<Pin*>(refs.object(operand<op, 0>(in->ip)));
    if (!pin) errNamed(NamedError::instructionPinMissing);
    return pin;
}

// The bytes of a scalar the pin's container can take in place: Real, Int32, Complex
// and PComplex of the same kind; 0 for anything else.
std::size_t inPlaceSize(const QDC* pin, const QDC* reg) {
    if (!pin || !reg || !pin->vs || !reg->vs || pin->vs->kind != reg->vs->kind) return 0;
    // Arrays must be kept out even when the kinds match, since the size returned covers a single
    // element.
    if (pin->vs->numDims != 0 || reg->vs->numDims != 0 || !pin->data || !reg->data) return 0;
    switch (reg->vs->kind) {
    case QEL_DOUBLE: return sizeof(double);
    case QEL_LONG: return sizeof(std::int32_t);
    case QEL_COMPLEX:
    case QEL_PCOMPLEX: return 2 * sizeof(double);
    default: return 0;
    }
}

}  // namespace

void xferPinToQdc(const RunInstr* in, QDC** qdcs) {
    InputTerm* pin = in->device->inputAt(static_cast<std::int16_t>(operand<PCodeOp::xfer_pin_to_qdc, 2>(in->ip)));
    const Container* value = pin ? pin->inSignalIfValid() : nullptr;
    put(qdcs[operand<PCodeOp::xfer_pin_to_qdc, 1>(in->ip)], pcodeenginepinsShared(value ? value->qdp() : nullptr));
}

void xferQdcToPin(const RunInstr* in, QDC** qdcs) {
    const PCodeWord number = operand<PCodeOp::xfer_qdc_to_pin, 2>(in->ip);
    OutputTerm* pin = in->device->outputAt(static_cast<std::int16_t>(number));
    if (!pin) in->device->errorNumberWithStr(310, std::to_string(number).c_str());
    const QDC* reg = qdcs[operand<PCodeOp::xfer_qdc_to_pin, 1>(in->ip)];
    Container* held = pin->signal();
    // A Real over a Real copies 8 bytes into the existing container; a Real over an Int32 gives
    // size 0 and takes the other branch, as does a null register.
    if (const std::size_t size = held ? inPlaceSize(held->qdp(), reg) : 0) {
        std::memcpy(held->writableBits(), reg->data, size);
    } else {
        // Copied so that later changes to the register do not reach the pin.
        Owned<Container> value(reg ? Container::makeContainerWrapperFor(qdcCopy(reg)) : nullptr);
        pin->replaceSignal(value.release());
    }
    pin->propagateIfDataPin();
}

void setupInputContainer(const RunInstr* in, const CodeRefs& refs, QDC** qdcs) {
    InputTerm* pin = pinOperand<InputTerm, PCodeOp::setup_input_container>(in, refs);
    QDC* reg = qdcs[operand<PCodeOp::setup_input_container, 1>(in->ip)];
    pin->newOwnedSignal(reg ? Container::makeContainerWrapperFor(pcodeenginepinsShared(reg)) : nullptr);
}

void cleanupOutputContainer(const RunInstr* in, const CodeRefs& refs, QDC** qdcs) {
    OutputTerm* pin = pinOperand<OutputTerm, PCodeOp::cleanup_output_container>(in, refs);
    const Container* value = pin->signal();
    const QDC* held = value ? value->qdp() : nullptr;
    QDC*& reg = qdcs[operand<PCodeOp::cleanup_output_container, 1>(in->ip)];
    if (held != reg) put(reg, pcodeenginepinsShared(held));
    pin->freeFreeList();
}

void constrainQdc(const RunInstr* in, QDC** qdcs) {
    NPortDevice* device = in->device;
    constexpr PCodeOp op = PCodeOp::constrain_qdc;
    const PCodeWord type = operand<op, 3>(in->ip), shape = operand<op, 4>(in->ip);
    QDC*& dest = qdcs[operand<op, 1>(in->ip)];
    // Cleared before the source is read, so the two operands must name different registers. If a
    // check below raises, the destination stays null.
    put(dest, nullptr);
    QDC* source = qdcs[operand<op, 2>(in->ip)];
    if (!source) return;
    const int dims = qdcGetNumDims(source);
    // Shape 0 asks for a scalar, 1 to 3 for exactly that many dimensions and 4 for an array of
    // whatever dimensions: shape 2 with a one-dimensional source raises 413.
    if (shape == 0 && dims != 0) device->errorNumberWithStr(410, "");
    if (shape >= 1 && shape <= 3 && dims != shape)
        device->errorNumberWithStrWithStr(413, std::to_string(shape).c_str(), "");
    if (shape == 4 && dims == 0) device->errorNumberWithStr(411, "");
    Owned<Container> wrapped(Container::makeContainerWrapperFor(pcodeenginepinsShared(source)));
    Container* converted = type != 0 ? wrapped->asType(static_cast<std::int16_t>(type)) : wrapped.get();
    if (!converted)
        device->errorNumberWithStrWithStr(464, wrapped->typeStr(), Container::strForType(static_cast<std::int16_t>(type)));
    // Plain assignment loses nothing here, as the register was cleared above. An unconverted value
    // is shared, a converted one copied.
    dest = converted == wrapped.get() ? pcodeenginepinsShared(source) : qdcCopy(converted->qdp());
}

}  // namespace qel
