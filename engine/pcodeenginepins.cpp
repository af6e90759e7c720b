#include "engine/pcodeenginepins.h"

#include <cstring>
#include <string>

#include "engine/coderefs.h"
#include "engine/runcode.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "values/container.h"

namespace qel {

namespace {

QDC* shared(const QDC* q) {
    auto* held = const_cast<QDC*>(q);
    if (held) ++held->refCount;
    return held;
}

void put(QDC*& reg, QDC* value) {
    QDC* old = reg;
    reg = value;
    if (old) qdcFree(old);
}

template <class Pin>
Pin* pinOperand(const RunInstr* in) {
    auto* pin = dynamic_cast<Pin*>(in->code->refs().object(in->ip[1]));
    if (!pin) errInternal("the instruction names no pin of that side");
    return pin;
}

// The bytes of a scalar the pin's container can take in place: Real, Int32, Complex
// and PComplex of the same kind; 0 for anything else.
std::size_t inPlaceSize(const QDC* pin, const QDC* reg) {
    if (!pin || !reg || !pin->vs || !reg->vs || pin->vs->kind != reg->vs->kind) return 0;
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
    InputTerm* pin = in->device->inputAt(static_cast<std::int16_t>(in->ip[3]));
    const Container* value = pin ? pin->inSignalIfValid() : nullptr;
    put(qdcs[in->ip[2]], shared(value ? value->qdp() : nullptr));
}

void xferQdcToPin(const RunInstr* in, QDC** qdcs) {
    OutputTerm* pin = in->device->outputAt(static_cast<std::int16_t>(in->ip[3]));
    if (!pin) in->device->errorNumberWithStr(310, std::to_string(in->ip[3]).c_str());
    const QDC* reg = qdcs[in->ip[2]];
    Container* held = pin->signal();
    if (const std::size_t size = held ? inPlaceSize(held->qdp(), reg) : 0) {
        std::memcpy(held->writableBits(), reg->data, size);
    } else {
        Owned<Container> value(reg ? Container::makeContainerWrapperFor(qdcCopy(reg)) : nullptr);
        pin->replaceSignal(value.release());
    }
    pin->propagateIfDataPin();
}

void setupInputContainer(const RunInstr* in, QDC** qdcs) {
    InputTerm* pin = pinOperand<InputTerm>(in);
    QDC* reg = qdcs[in->ip[2]];
    pin->newOwnedSignal(reg ? Container::makeContainerWrapperFor(shared(reg)) : nullptr);
}

void cleanupOutputContainer(const RunInstr* in, QDC** qdcs) {
    OutputTerm* pin = pinOperand<OutputTerm>(in);
    const Container* value = pin->signal();
    const QDC* held = value ? value->qdp() : nullptr;
    QDC*& reg = qdcs[in->ip[2]];
    if (held != reg) put(reg, shared(held));
    pin->freeFreeList();
}

void constrainQdc(const RunInstr* in, QDC** qdcs) {
    NPortDevice* device = in->device;
    const PCodeWord type = in->ip[4], shape = in->ip[5];
    QDC*& dest = qdcs[in->ip[2]];
    put(dest, nullptr);
    QDC* source = qdcs[in->ip[3]];
    if (!source) return;
    const int dims = qdcGetNumDims(source);
    if (shape == 0 && dims != 0) device->errorNumberWithStr(410, "");
    if (shape >= 1 && shape <= 3 && dims != shape)
        device->errorNumberWithStrWithStr(413, std::to_string(shape).c_str(), "");
    if (shape == 4 && dims == 0) device->errorNumberWithStr(411, "");
    Owned<Container> wrapped(Container::makeContainerWrapperFor(shared(source)));
    Container* converted = type != 0 ? wrapped->asType(static_cast<std::int16_t>(type)) : wrapped.get();
    if (!converted)
        device->errorNumberWithStrWithStr(464, wrapped->typeStr(), Container::strForType(static_cast<std::int16_t>(type)));
    dest = converted == wrapped.get() ? shared(source) : qdcCopy(converted->qdp());
}

}  // namespace qel
