#pragma once

// The instructions that move values between registers and pins, too large to copy
// into both builds of the interpreter. Each takes the instruction and the register
// file of the data containers; those that name a pin, the table it is found in.

struct QDC;

namespace qel {

class CodeRefs;
struct RunInstr;

void xferPinToQdc(const RunInstr* in, QDC** qdcs);
void xferQdcToPin(const RunInstr* in, QDC** qdcs);
void setupInputContainer(const RunInstr* in, const CodeRefs& refs, QDC** qdcs);
void cleanupOutputContainer(const RunInstr* in, const CodeRefs& refs, QDC** qdcs);
void constrainQdc(const RunInstr* in, QDC** qdcs);

}  // namespace qel
