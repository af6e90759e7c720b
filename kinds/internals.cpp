/*
 * Three devices without input pins that act on the environment: one dumps the screen, one reports
 * heap use, one raises an error. The initialize methods fix the pin counts once the base class is
 * set up, and execute does the work. The heap device also prepares its output container in preRun,
 * so that execute can reuse it.
 */
#include "kinds/internals.h"

#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/screendumper.h"
#include "values/inferredtype.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(PrScreen, nullptr);
QEL_DEFINE_CLASS(HeapSize, nullptr);
QEL_DEFINE_CLASS(BigRedBox, nullptr);

Object* PrScreen::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    return this;
}

void PrScreen::execute() { printed_ = dumpScreen(); }

Object* HeapSize::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(1);
    return this;
}

NPortDevice* HeapSize::preRun() {
    NPortDevice::preRun();
    if (numOutputs() >= 1 && !outputAt(1)->signal()) outputAt(1)->signal(LongInt::new_());
    return this;
}

void HeapSize::execute() {
    if (numOutputs() < 1) return;
    // The mask clears the low 13 bits: 20000 becomes 16384.
    const long figure = errorState.debugLevel ? sc_heapsizeexact() : sc_heapsize() & ~0x1FFFL;
    auto* out = dynamic_cast<LongInt*>(outputAt(1)->signal());
    if (!out) {
        // An output holding another type, or nothing, gets a fresh LongInt.
        out = static_cast<LongInt*>(LongInt::new_());
        outputAt(1)->replaceSignal(out);
    }
    out->longValue(static_cast<std::int32_t>(figure));
}

NPortDevice* HeapSize::inferTypes() {
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newIntScalar());
    return NPortDevice::inferTypes();
}

Object* BigRedBox::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    return this;
}

void BigRedBox::execute() { raiseNamed(classRecord(), NamedError::bigRedBox); }

}  // namespace qel
