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
// is private (one holder), so a warm typed loop allocates nothing; they are defined
// inline below.

#include <cstdint>

#include "engine/pcode.h"
#include "engine/pcodeop.h"
#include "runtime/qdc.h"

namespace qel {

class CodeRefs;
class Object;

// Values in registers.
void createRealScalar(const PCodeWord* ip, RegisterFiles& regs);
void createIntScalar(const PCodeWord* ip, RegisterFiles& regs);
void createComplexScalar(const PCodeWord* ip, RegisterFiles& regs);
void createPComplexScalar(const PCodeWord* ip, RegisterFiles& regs);
void createCStringScalar(const PCodeWord* ip, RegisterFiles& regs);
void createReal1DArray(const PCodeWord* ip, RegisterFiles& regs);
void createInt1DArray(const PCodeWord* ip, RegisterFiles& regs);
void createWaveform(const PCodeWord* ip, RegisterFiles& regs);
void createSpectrum(const PCodeWord* ip, RegisterFiles& regs);
void createLibContScalar(const PCodeWord* ip, RegisterFiles& regs);
void xferRealLitToQdc(const PCodeWord* ip, RegisterFiles& regs);
void xferIntLitToQdc(const PCodeWord* ip, RegisterFiles& regs);
void xferStringLitToQdc(const PCodeWord* ip, RegisterFiles& regs);
void assignReal(const PCodeWord* ip, RegisterFiles& regs);
void assignInt(const PCodeWord* ip, RegisterFiles& regs);
void realToInt(const PCodeWord* ip, RegisterFiles& regs);
void realToIntTruncate(const PCodeWord* ip, RegisterFiles& regs);
void intToReal(const PCodeWord* ip, RegisterFiles& regs);
void intToComplex(const PCodeWord* ip, RegisterFiles& regs);
void realToComplex(const PCodeWord* ip, RegisterFiles& regs);
void intToPComplex(const PCodeWord* ip, RegisterFiles& regs);
void realToPComplex(const PCodeWord* ip, RegisterFiles& regs);
void xferRealsToCpx(const PCodeWord* ip, RegisterFiles& regs);
// The phase is given in the frame's trig mode (1 radians, 2 degrees, 3 gradians).
void xferRealsToPcx(const PCodeWord* ip, RegisterFiles& regs, int trigMode);

// Arithmetic and comparisons.
void math3RealScalar(const PCodeWord* ip, RegisterFiles& regs);
void math3IntScalar(const PCodeWord* ip, RegisterFiles& regs);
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
void evalAssignGlobal(const PCodeWord* ip, RegisterFiles& regs, Object* current);
void setEvalAssignGlobal(const PCodeWord* ip, RegisterFiles& regs, Object* current);
void evalAssignGlobalNoSetDefProp(const PCodeWord* ip, RegisterFiles& regs, Object* current);
void xferDeclVar(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs);
void xferQdcToDeclVar(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs);
void xferQdcToDeclVarNoSetDefProp(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs);
void getLibraryByName(const PCodeWord* ip, RegisterFiles& regs);

// Branch decisions on a value: true when the instruction jumps.
bool branchIfContainerFalse(const PCodeWord* ip, RegisterFiles& regs);
bool evalTriadicJumps(const PCodeWord* ip, RegisterFiles& regs);

}  // namespace qel
