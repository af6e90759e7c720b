#pragma once

// Test data: a hand-assembled block that holds every opcode once, the listing it must
// print, and the objects and function row it names.

#include <string>
#include <vector>

#include "engine/coderefs.h"
#include "engine/pcodeop.h"
#include "engine/tests/pcodeassembler.h"

namespace qel {

const std::vector<PCodeWord>& everyOpcodeWords();
const char* everyOpcodeListing();

// The reference table the block names: 0 "Formula", 1 "For Count", 2 "Main",
// 3 "Junction" (objects), 4 the row of sin.
class SampleRefs {
public:
    SampleRefs();
    ~SampleRefs();
    SampleRefs(const SampleRefs&) = delete;
    SampleRefs& operator=(const SampleRefs&) = delete;

    const CodeRefs& refs() const { return refs_; }
    CodeRefs& refs() { return refs_; }
    // Names back to indices, and the selector exec_control_pin holds in the block.
    AsmSymbols symbols() const;

private:
    CodeRefs refs_;
};

}  // namespace qel
