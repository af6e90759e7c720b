// Values in registers: making a register's container private, literals, conversions.

#include <string>
#include <utility>

#include "engine/valueinstr.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "values/container.h"
#include "values/cpxtext.h"
#include "values/real.h"

namespace qel {

using namespace valueinstr;

namespace {

// The caller must have ruled out an empty register. The element description is tested for null
// before its kind is read.
bool isArrayOf(const QDC* qdc, std::int32_t elementKind) {
    return qdc->vs->kind == QEL_ARRAY && qdc->vs->element && qdc->vs->element->kind == elementKind;
}

// A private container of the kind stays; a shared one is released, and so is one of
// another kind, which the instructions that follow could not read.
void makePrivate(QDC*& slot, bool (*fits)(const QDC*), QDC* (*make)()) {
    // The order matters: fits reads the container and must not see an empty slot. A container that
    // stays keeps its length and elements; what is promised is the kind and a single holder, not
    // an empty start.
    if (slot && slot->refCount == 1 && fits(slot)) return;
    // The slot is empty while the new container is being made, so a failure there leaves no
    // pointer to a container already given up.
    release(slot);
    slot = make();
}

// The instructions that come through here all name their register in the first word after the
// opcode.
void makePrivate(const PCodeWord* ip, RegisterFiles& regs, bool (*fits)(const QDC*), QDC* (*make)()) {
    makePrivate(slot(regs, ip[1]), fits, make);
}

// A scalar part of a complex number: a Real as it is, other scalars converted.
double partValue(QDC* qdc) {
    // A Real is read directly, which spares the value object that the conversion below needs.
    if (qdc && qdc->vs->kind == QEL_DOUBLE) return *static_cast<double*>(qdc->data);
    // Arrays are refused with 410 before the conversion is tried, so they never reach the 464
    // errors below.
    if (qdc && qdcIsArrayDesc(qdc->vs)) source()->errorNumber(410);
    // An empty register yields no value object and is reported as nil; a value that cannot be
    // taken as a Real is reported by its own type.
    Owned<Container> value = borrow(qdc);
    if (!value) source()->errorNumberWithStrWithStr(464, "nil", "real");
    Container* real = value->as(Real::classRecord());
    if (!real) source()->errorNumberWithStrWithStr(464, value->typeStr(), "real");
    return real->realValue();
}

// A pair already private is returned with its old numbers in it, so the caller must write both
// halves.
double* privatePair(QDC*& slot, std::int32_t kind) {
    createScalarSlow(slot, kind);
    return static_cast<double*>(slot->data);
}

// A number as a pair: no imaginary part, or phase 0.
void valueinstrregsPutNumber(double* pair, double x) {
    // Both kinds of complex number are two doubles, so one helper serves them: 5 becomes 5 + 0i or
    // magnitude 5 at phase 0.
    pair[0] = x;
    pair[1] = 0;
}

}  // namespace

namespace valueinstr {

// Tries three sources in turn: the container already in the slot if it is private and of the kind,
// then the spare, then a new one. The first keeps its old value, so an instruction that relies on
// a cleared destination must write it itself.
void createScalarSlow(QDC*& slot, std::int32_t kind, QDC** spare) {
    if (slot && slot->refCount == 1 && slot->vs->kind == kind) return;
    release(slot);
    if (spare && *spare && (*spare)->vs->kind == kind) {
        // The spare is emptied as it moves into the slot, so one container never sits in both
        // places under a single reference. Its value member is reset because it may hold an
        // earlier result.
        slot = std::exchange(*spare, nullptr);
        slot->value = {};
        return;
    }
    switch (kind) {
    case QEL_DOUBLE: slot = qdcCreateDoubleScalar(0); break;
    case QEL_LONG: slot = qdcCreateLongScalar(0); break;
    case QEL_COMPLEX: slot = qdcCreateComplexScalar(0, 0); break;
    case QEL_PCOMPLEX: slot = qdcCreatePComplexScalar(0, 0); break;
    case QEL_STRING: slot = qdcCreateStringScalar(""); break;
    // Every kind without a case gets a library container, so a new scalar kind needs its own case
    // above.
    default: slot = qdcCreateLibraryScalar(); break;
    }
}

void raiseIntRange() { source()->errorNumberWithStr(403, "Int32"); }

}  // namespace valueinstr

void createComplexScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const PCodeWord reg = operand<PCodeOp::create_complex_scalar, 0>(ip);
    // The register's own spare is offered, so a loop that keeps emptying this register can reuse a
    // container instead of allocating one each time.
    createScalarSlow(slot(regs, reg), QEL_COMPLEX, spareOf(regs, reg));
}

void createPComplexScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const PCodeWord reg = operand<PCodeOp::create_pcomplex_scalar, 0>(ip);
    createScalarSlow(slot(regs, reg), QEL_PCOMPLEX, spareOf(regs, reg));
}

void createCStringScalar(const PCodeWord* ip, RegisterFiles& regs) {
    // No spare is offered for Text, so a shared or unfit container is replaced by a newly created
    // empty string.
    createScalarSlow(slot(regs, operand<PCodeOp::create_cstring_scalar, 0>(ip)), QEL_STRING);
}

void createLibContScalar(const PCodeWord* ip, RegisterFiles& regs) {
    createScalarSlow(slot(regs, operand<PCodeOp::create_libCont_scalar, 0>(ip)), QEL_LIBRARY);
}

void createReal1DArray(const PCodeWord* ip, RegisterFiles& regs) {
    // A replacement starts with 0 elements and no data; the instructions that follow must give it
    // its length.
    makePrivate(
        ip, regs, [](const QDC* q) { return isArrayOf(q, QEL_DOUBLE); },
        [] { return qdcCreateDouble1DArray(0, nullptr); });
}

void createInt1DArray(const PCodeWord* ip, RegisterFiles& regs) {
    makePrivate(
        ip, regs, [](const QDC* q) { return isArrayOf(q, QEL_LONG); }, [] { return qdcCreateLong1DArray(0, nullptr); });
}

void createWaveform(const PCodeWord* ip, RegisterFiles& regs) {
    // A waveform is recognised by its own kind alone; the kind of its elements is not looked at.
    makePrivate(
        ip, regs, [](const QDC* q) { return q->vs->kind == QEL_WAVEFORM; },
        [] { return qdcCreateWaveform(0, 0, 1, QDC_LINEAR, nullptr); });
}

void createSpectrum(const PCodeWord* ip, RegisterFiles& regs) {
    makePrivate(
        ip, regs, [](const QDC* q) { return q->vs->kind == QEL_SPECTRUM; },
        [] { return qdcCreateSpectrum(0, 0, 1, QDC_LINEAR, nullptr); });
}

void xferStringLitToQdc(const PCodeWord* ip, RegisterFiles& regs) {
    QDC*& reg = slot(regs, operand<PCodeOp::xfer_string_lit_to_qdc, 0>(ip));
    // The register must already hold Text, as createCStringScalar leaves it; this instruction
    // changes the string but never creates the container.
    if (!reg || reg->vs->kind != QEL_STRING) raiseWrongKind(reg, "Text");
    const std::string text = wordText(ip + 2);
    // A shared string is copied into the register before it is overwritten, so its other holders
    // keep the old text.
    qdcSetStringScalar(reg->refCount == 1 ? reg : unshare(reg), text.c_str());
}

void intToComplex(const PCodeWord* ip, RegisterFiles& regs) {
    // Every Int32 fits a double exactly, so this conversion loses nothing.
    const double x = intOf(regs.qdcs[operand<PCodeOp::int_to_complex, 1>(ip)]);
    valueinstrregsPutNumber(complexDest(regs.qdcs[operand<PCodeOp::int_to_complex, 0>(ip)]), x);
}

void realToComplex(const PCodeWord* ip, RegisterFiles& regs) {
    const double x = realOf(regs.qdcs[operand<PCodeOp::real_to_complex, 1>(ip)]);
    valueinstrregsPutNumber(complexDest(regs.qdcs[operand<PCodeOp::real_to_complex, 0>(ip)]), x);
}

void intToPComplex(const PCodeWord* ip, RegisterFiles& regs) {
    const double x = intOf(regs.qdcs[operand<PCodeOp::int_to_pcomplex, 1>(ip)]);
    valueinstrregsPutNumber(pcomplexDest(regs.qdcs[operand<PCodeOp::int_to_pcomplex, 0>(ip)]), x);
}

void realToPComplex(const PCodeWord* ip, RegisterFiles& regs) {
    const double x = realOf(regs.qdcs[operand<PCodeOp::real_to_pcomplex, 1>(ip)]);
    valueinstrregsPutNumber(pcomplexDest(regs.qdcs[operand<PCodeOp::real_to_pcomplex, 0>(ip)]), x);
}

void xferRealsToCpx(const PCodeWord* ip, RegisterFiles& regs) {
    // Both parts are read before the destination is prepared, because it may be one of the source
    // registers: making that register Complex releases the Real it held.
    const double re = partValue(regs.qdcs[operand<PCodeOp::xfer_reals_to_Cpx, 1>(ip)]);
    const double im = partValue(regs.qdcs[operand<PCodeOp::xfer_reals_to_Cpx, 2>(ip)]);
    double* pair = privatePair(slot(regs, operand<PCodeOp::xfer_reals_to_Cpx, 0>(ip)), QEL_COMPLEX);
    pair[0] = re;
    pair[1] = im;
}

void xferRealsToPcx(const PCodeWord* ip, RegisterFiles& regs, int trigMode) {
    // The parts are evaluated in the order written, so if both are unfit the error names the
    // first.
    double value[2] = {partValue(regs.qdcs[operand<PCodeOp::xfer_reals_to_Pcx, 1>(ip)]),
                       partValue(regs.qdcs[operand<PCodeOp::xfer_reals_to_Pcx, 2>(ip)])};
    // Converts the local pair to the stored form, with the phase in radians as funcPComplexScalar
    // expects. If trigMode stands for degrees, a phase of 180 is stored as about 3.14159. The
    // destination is not yet touched, so an error here leaves it alone.
    pcxRevertFromUnits(value, trigMode, source());
    double* pair = privatePair(slot(regs, operand<PCodeOp::xfer_reals_to_Pcx, 0>(ip)), QEL_PCOMPLEX);
    pair[0] = value[0];
    pair[1] = value[1];
}

}  // namespace qel
