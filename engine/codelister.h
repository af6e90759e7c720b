#pragma once

// The listing of compiled code: one line per instruction, "    %03d: " and the word
// index of its opcode, then the instruction as the opcode table prints it. The listing
// ends after end_of_code, at an unknown opcode, or where an instruction runs past the
// end of the words.

#include <span>
#include <string>

#include "engine/pcodeop.h"

namespace qel {

class CodeRefs;

std::string listCode(std::span<const PCodeWord> code, const CodeRefs& refs);

}  // namespace qel
