#pragma once

// The instructions that compute on values: each function runs one instruction whose
// words start at ip (the opcode word), on the registers of the running activation. The
// linker has checked every register and reference, so nothing here checks bounds again;
// what a register holds comes from outside callers too, so every typed instruction
// checks the kind of the container it is given and raises rather than misreads.
// Errors are raised with the runtime's numbered errors; the caller's recovery names the
// current object as their source. A function that must tell the loop something (a
// branch) answers it.
//
// Typed scalar instructions write into the destination's container in place when it
// is private (one holder) and copy a shared one first, so a warm typed loop allocates
// nothing and no other holder sees the change; the hot ones are defined inline below.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/opcodetable.h"
#include "engine/pcode.h"
#include "engine/valueinstrsupport.h"
#include "runtime/qdc.h"

namespace qel {

class CodeRefs;
struct NameCache;
class Object;

// Values in registers.
inline void createRealScalar(const PCodeWord* ip, RegisterFiles& regs);
inline void createIntScalar(const PCodeWord* ip, RegisterFiles& regs);
void createComplexScalar(const PCodeWord* ip, RegisterFiles& regs);
void createPComplexScalar(const PCodeWord* ip, RegisterFiles& regs);
void createCStringScalar(const PCodeWord* ip, RegisterFiles& regs);
void createReal1DArray(const PCodeWord* ip, RegisterFiles& regs);
void createInt1DArray(const PCodeWord* ip, RegisterFiles& regs);
void createWaveform(const PCodeWord* ip, RegisterFiles& regs);
void createSpectrum(const PCodeWord* ip, RegisterFiles& regs);
void createLibContScalar(const PCodeWord* ip, RegisterFiles& regs);
inline void xferRealLitToQdc(const PCodeWord* ip, RegisterFiles& regs);
inline void xferIntLitToQdc(const PCodeWord* ip, RegisterFiles& regs);
void xferStringLitToQdc(const PCodeWord* ip, RegisterFiles& regs);
inline void assignReal(const PCodeWord* ip, RegisterFiles& regs);
inline void assignInt(const PCodeWord* ip, RegisterFiles& regs);
inline void realToInt(const PCodeWord* ip, RegisterFiles& regs);
inline void realToIntTruncate(const PCodeWord* ip, RegisterFiles& regs);
inline void intToReal(const PCodeWord* ip, RegisterFiles& regs);
void intToComplex(const PCodeWord* ip, RegisterFiles& regs);
void realToComplex(const PCodeWord* ip, RegisterFiles& regs);
void intToPComplex(const PCodeWord* ip, RegisterFiles& regs);
void realToPComplex(const PCodeWord* ip, RegisterFiles& regs);
void xferRealsToCpx(const PCodeWord* ip, RegisterFiles& regs);
// The phase is given in the frame's trig mode (1 radians, 2 degrees, 3 gradians).
void xferRealsToPcx(const PCodeWord* ip, RegisterFiles& regs, int trigMode);

// Arithmetic and comparisons.
inline void math3RealScalar(const PCodeWord* ip, RegisterFiles& regs);
inline void math3IntScalar(const PCodeWord* ip, RegisterFiles& regs);
void math3ComplexScalar(const PCodeWord* ip, RegisterFiles& regs);
void math3PComplexScalar(const PCodeWord* ip, RegisterFiles& regs);
void math3RealArray1d(const PCodeWord* ip, RegisterFiles& regs);

// Built-in functions; the trigonometric ones work in the frame's trig mode.
void funcRealScalar(const PCodeWord* ip, RegisterFiles& regs, int trigMode);
void funcIntScalar(const PCodeWord* ip, RegisterFiles& regs);
void funcComplexScalar(const PCodeWord* ip, RegisterFiles& regs);
void funcPComplexScalar(const PCodeWord* ip, RegisterFiles& regs, int trigMode);
void funcRealArray(const PCodeWord* ip, RegisterFiles& regs, int trigMode);
void funcIntArray(const PCodeWord* ip, RegisterFiles& regs);
void funcWaveform(const PCodeWord* ip, RegisterFiles& regs);
void funcSpectrum(const PCodeWord* ip, RegisterFiles& regs);

// Array elements.
void intArrayAccess(const PCodeWord* ip, RegisterFiles& regs);
void realArrayAccess(const PCodeWord* ip, RegisterFiles& regs);
void assignRealArray(const PCodeWord* ip, RegisterFiles& regs);
void assignIntArray(const PCodeWord* ip, RegisterFiles& regs);

// Formula evaluation. current is the frame's current object: built-in calls are made
// for it (or for the object owning it when it is an expression tree), and named
// variables are found through its context.
void evalExprNode(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs, Object* current);
void evalCast(const PCodeWord* ip, RegisterFiles& regs);
void evalArraySlice(const PCodeWord* ip, RegisterFiles& regs);
void evalBuildArray(const PCodeWord* ip, RegisterFiles& regs);
void evalRecordSlice(const PCodeWord* ip, RegisterFiles& regs);
void evalAssignArraySlice(const PCodeWord* ip, RegisterFiles& regs, Object* current);
void evalAssignRecordSlice(const PCodeWord* ip, RegisterFiles& regs, Object* current);
void evalAssignFunction(const PCodeWord* ip, RegisterFiles& regs);
[[noreturn]] void evalError(const PCodeWord* ip);
[[noreturn]] void formulaYaccError(const PCodeWord* ip);
void comObjGetProp(const PCodeWord* ip, RegisterFiles& regs);

// Variables.
void getGlobalByName(const PCodeWord* ip, RegisterFiles& regs, Object* current);
void getGlobalByNameNoCopy(const PCodeWord* ip, RegisterFiles& regs, Object* current);
// With a cache, a declared variable found once is found again without its name, and a
// Real, Int32 or complex value goes into the variable's and the register's own
// containers in place.
void evalAssignGlobal(const PCodeWord* ip, RegisterFiles& regs, Object* current, NameCache* cache = nullptr);
void setEvalAssignGlobal(const PCodeWord* ip, RegisterFiles& regs, Object* current);
void evalAssignGlobalNoSetDefProp(const PCodeWord* ip, RegisterFiles& regs, Object* current,
                                  NameCache* cache = nullptr);
void xferDeclVar(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs, NameCache* cache = nullptr);
void xferQdcToDeclVar(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs, Object* current = nullptr,
                      NameCache* cache = nullptr);
void xferQdcToDeclVarNoSetDefProp(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs,
                                  Object* current = nullptr, NameCache* cache = nullptr);
void getLibraryByName(const PCodeWord* ip, RegisterFiles& regs);
// How get_Library_by_name finds a library by name (nil when there is none); without
// one every name is missing.
void setLibraryFinder(Object* (*finder)(const char* name));

// Branch decisions on a value: true when the instruction jumps.
bool branchIfContainerFalse(const PCodeWord* ip, RegisterFiles& regs);
bool evalTriadicJumps(const PCodeWord* ip, RegisterFiles& regs);

// The hot typed scalar instructions.

namespace valueinstr {
// Slow paths: the register is empty, shared or of another kind. An empty register
// takes its spare (regs.spares) when that is of the kind, zeroed as a new one would be.
void createScalarSlow(QDC*& slot, std::int32_t kind, QDC** spare = nullptr);
inline QDC** spareOf(RegisterFiles& regs, PCodeWord reg) { return regs.spares ? regs.spares + reg : nullptr; }
[[noreturn]] void raiseIntRange();
[[noreturn]] void raiseDivisionByZero();
// Codes outside the arithmetic of doubles leave the destination unchanged.
void math3RealSlow(PCodeWord op, double a, double b, QDC*& dest);
// Within a relative 1e-7.
bool almostEqual(double a, double b);
}  // namespace valueinstr

inline void createRealScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const PCodeWord reg = operand<PCodeOp::create_real_scalar, 0>(ip);
    QDC*& slot = valueinstr::slot(regs, reg);
    if (slot && slot->refCount == 1 && slot->vs->kind == QEL_DOUBLE) [[likely]]
        return;
    valueinstr::createScalarSlow(slot, QEL_DOUBLE, valueinstr::spareOf(regs, reg));
}

inline void createIntScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const PCodeWord reg = operand<PCodeOp::create_int_scalar, 0>(ip);
    QDC*& slot = valueinstr::slot(regs, reg);
    if (slot && slot->refCount == 1 && slot->vs->kind == QEL_LONG) [[likely]]
        return;
    valueinstr::createScalarSlow(slot, QEL_LONG, valueinstr::spareOf(regs, reg));
}

inline void xferRealLitToQdc(const PCodeWord* ip, RegisterFiles& regs) {
    // Low word first.
    const PCodeWord* words = ip + operandWordOf<PCodeOp::xfer_real_lit_to_qdc, 1>;
    const std::uint64_t bits =
        static_cast<std::uint32_t>(words[0]) | std::uint64_t{static_cast<std::uint32_t>(words[1])} << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    valueinstr::realDest(regs.qdcs[operand<PCodeOp::xfer_real_lit_to_qdc, 0>(ip)]) = value;
}

inline void xferIntLitToQdc(const PCodeWord* ip, RegisterFiles& regs) {
    valueinstr::intDest(regs.qdcs[operand<PCodeOp::xfer_int_lit_to_qdc, 0>(ip)]) =
        operand<PCodeOp::xfer_int_lit_to_qdc, 1>(ip);
}

inline void assignReal(const PCodeWord* ip, RegisterFiles& regs) {
    const double value = valueinstr::realOf(regs.qdcs[operand<PCodeOp::assign_real, 1>(ip)]);
    valueinstr::realDest(regs.qdcs[operand<PCodeOp::assign_real, 0>(ip)]) = value;
}

inline void assignInt(const PCodeWord* ip, RegisterFiles& regs) {
    const std::int32_t value = valueinstr::intOf(regs.qdcs[operand<PCodeOp::assign_int, 1>(ip)]);
    valueinstr::intDest(regs.qdcs[operand<PCodeOp::assign_int, 0>(ip)]) = value;
}

// Both conversions accept -2147483648.5 up to, not including, 2147483647.5; NaN fails.
inline void realToInt(const PCodeWord* ip, RegisterFiles& regs) {
    const double x = valueinstr::realOf(regs.qdcs[operand<PCodeOp::real_to_int, 1>(ip)]);
    // Half away from zero: -2147483648.5 would round past the range, so it fails too.
    if (!(x > -2147483648.5 && x < 2147483647.5)) [[unlikely]]
        valueinstr::raiseIntRange();
    valueinstr::intDest(regs.qdcs[operand<PCodeOp::real_to_int, 0>(ip)]) = static_cast<std::int32_t>(std::round(x));
}

inline void realToIntTruncate(const PCodeWord* ip, RegisterFiles& regs) {
    const double x = valueinstr::realOf(regs.qdcs[operand<PCodeOp::real_to_int_truncate, 1>(ip)]);
    if (!(x >= -2147483648.5 && x < 2147483647.5)) [[unlikely]]
        valueinstr::raiseIntRange();
    valueinstr::intDest(regs.qdcs[operand<PCodeOp::real_to_int_truncate, 0>(ip)]) = static_cast<std::int32_t>(x);
}

inline void intToReal(const PCodeWord* ip, RegisterFiles& regs) {
    const std::int32_t x = valueinstr::intOf(regs.qdcs[operand<PCodeOp::int_to_real, 1>(ip)]);
    valueinstr::realDest(regs.qdcs[operand<PCodeOp::int_to_real, 0>(ip)]) = x;
}

inline void math3RealScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const double a = valueinstr::realOf(regs.qdcs[operand<PCodeOp::math3_real_scalar, 2>(ip)]);
    const double b = valueinstr::realOf(regs.qdcs[operand<PCodeOp::math3_real_scalar, 3>(ip)]);
    QDC*& dest = regs.qdcs[operand<PCodeOp::math3_real_scalar, 1>(ip)];
    switch (operand<PCodeOp::math3_real_scalar, 0>(ip)) {
    case 1: valueinstr::realDest(dest) = a + b; return;
    case 2: valueinstr::realDest(dest) = a - b; return;
    case 3: valueinstr::realDest(dest) = a * b; return;
    case 4:
        if (b == 0) [[unlikely]]
            valueinstr::raiseDivisionByZero();
        valueinstr::realDest(dest) = a / b;
        return;
    default: valueinstr::math3RealSlow(operand<PCodeOp::math3_real_scalar, 0>(ip), a, b, dest); return;
    }
}

// Comparisons and logic of two doubles, answered as Int32 1 or 0.
inline void math3IntScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const double a = valueinstr::realOf(regs.qdcs[operand<PCodeOp::math3_int_scalar, 2>(ip)]);
    const double b = valueinstr::realOf(regs.qdcs[operand<PCodeOp::math3_int_scalar, 3>(ip)]);
    bool result;
    switch (operand<PCodeOp::math3_int_scalar, 0>(ip)) {
    case 5: result = a == b; break;
    case 6: result = a != b; break;
    case 7: result = a > b; break;
    case 8: result = a >= b; break;
    case 9: result = a < b; break;
    case 10: result = a <= b; break;
    case 11: result = valueinstr::almostEqual(a, b); break;
    case 12: result = a != 0 && b != 0; break;
    case 13: result = a != 0 || b != 0; break;
    case 14: result = (a != 0) != (b != 0); break;
    default: return;
    }
    valueinstr::intDest(regs.qdcs[operand<PCodeOp::math3_int_scalar, 1>(ip)]) = result;
}

}  // namespace qel
