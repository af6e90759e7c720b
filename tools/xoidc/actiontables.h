/*
 * Describes the instruction set that action lists compile to. A lookup turns a source word into
 * its opcode and a form, and the form tells the parser which arguments to read and how to lay them
 * out. Opcodes that no table lookup supplies are taken from the constants in op.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::xoidc {

// Words that take the same arguments share a form and differ by opcode. simpleStatement() has a
// case for each of these, so a new form needs one there.
enum class StatementForm {
    Plain, EndActions, WaitSpoll, WaitTime, Bits, Case, CodeGen, Enable, ComponentArg, Fetch, Else,
    Enter, For, SetGet, Gosub, ShowHide, If, EndIf, ExitIf, Validate, Loop, EndLoop, MatScale, Next,
    Output, Select, EndSelect, Store, UserSub, While, EndWhile,
};

enum class FunctionForm { One, Two, Three, Bare, OneComponent, Ord, None };

struct StatementEntry {
    // Two-word statements are stored second word first, as in IF$END.
    std::string_view word;
    std::uint8_t opcode;
    StatementForm form;
};

struct FunctionEntry {
    std::string_view name;
    std::uint8_t opcode;
    FunctionForm form;
};

// Null means the word is no statement, which the parser takes as the start of an assignment.
const StatementEntry* findStatement(std::string_view word);
const FunctionEntry* findFunction(std::string_view name);

// Opcodes the compiler emits by name.
namespace op {
inline constexpr std::uint8_t kEnd = 13, kOutputTable = 14, kOutput = 15, kOutputBinary = 16, kEnter = 21,
                              kEnterBinary = 23, kSetAt = 53, kGetAt = 54, kInvalidateAll = 35,
                              kValidateAll = 37, kElse = 45, kEndIf = 44, kEndSelect = 43, kCase = 46,
                              kCaseElse = 47, kCaseRange = 48, kJump = 50, kNegate = 89, kNot = 95,
                              kLoop = 121, kEndLoop = 123, kTest = 161, kExitIf = 162, kFor = 226,
                              kNext = 227, kForSetUp = 228, kLine = 229, kWaitTimeout = 166;
// Assignment targets.
inline constexpr std::uint8_t kToStack = 181, kToAddr = 182, kToSubAddr = 183, kToLiveMode = 184,
                              kToTimeout = 185, kToComponent = 186, kToAt = 189;
// Statement operands.
inline constexpr std::uint8_t kOpComponent = 201, kOpDefault = 202, kOpStack = 203, kOpNumber = 204,
                              kOpString = 205, kOpAt = 214, kOpAtLiteral = 215;
// Expression operands.
inline constexpr std::uint8_t kAtLiteral = 231, kNumber = 234, kString = 235, kValue = 244,
                              kItself = 247, kAtValue = 248, kAtItself = 251;
}  // namespace op

}  // namespace qel::xoidc
