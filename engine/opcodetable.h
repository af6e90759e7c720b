#pragma once

// The one table of instructions: for every opcode its name, its operands in order with
// their kinds, how the listing prints them, and whether it counts against a thread's
// time slice. The listing, the linker and the test assembler all walk an instruction
// through walkOperands, so they cannot disagree about where an operand is or how long
// an instruction runs.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/pcodeop.h"

namespace qel {

// What one operand word is.
enum class FieldKind : std::uint8_t {
    Branch,    // offset from the opcode word
    ByteReg,   // byte register: guards and loop flags
    QdcReg,    // data-container register
    RealReg,   // real register
    Object,    // reference-table index of an object
    FuncRow,   // reference-table index of a built-in function row
    Int,       // a number the instruction uses as it is
    Count,     // how many list elements follow
    TextLen,   // how many character words follow
    // Words the listing does not print; the assembler infers them.
    Selector,  // exec_control_pin's handler
    DimCode,   // first word of a slice dimension
    DimEnd,    // the word after a range's first index
    LeftMark,  // 3006 before a register that is an assignment's target
};

struct Field {
    FieldKind kind;
    const char* prefix = "";
    const char* suffix = "";
    // A list terminator that a register field may hold instead of a register.
    bool terminates = false;
    PCodeWord terminator = 0;
};

// How the operands of one table entry are laid out.
enum class Layout : std::uint8_t {
    One,            // one word
    RealLiteral,    // a double in two words, low word first
    Text,           // a length word, then one word per character
    CountedList,    // a count word, then that many elements
    ListToMinus1,   // elements up to and including a -1
    ListToZero,     // elements up to and including a 0
    Slices,         // a count word, then that many slice dimensions
    ExprNodeOp,     // eval_expr_node's node kind and, for a call, its function row
    LeftSide,       // 3006 and a register, or a text
    AccessSteps,    // eval_assign_record_slice's steps, ended by 0
    ErrorCode,      // eval_error's code and, for codes 1 to 3, a text
};

struct OperandSpec {
    Layout layout = Layout::One;
    FieldKind kind = FieldKind::Int;  // of the word, or of each list element
    const char* prefix = "";
    const char* suffix = "";
    const char* elemPrefix = "";
    const char* elemSuffix = "";
};

struct OpInfo {
    static constexpr int maxOperands = 6;
    PCodeOp op;
    const char* name;
    const char* head;          // the listing's text before the operands
    bool counted;              // counts against the thread's time slice
    bool blankBefore;          // the listing writes an empty line first
    bool executable;           // the interpreter has a handler; the linker accepts it
    std::array<OperandSpec, maxOperands> operands;
    int numOperands;
};

namespace opcoderows {

enum class Cost : bool { free, counted };
enum class Spacing : bool { plain, blank };

using L = Layout;
using K = FieldKind;

constexpr OperandSpec one(K kind, const char* prefix, const char* suffix = "") {
    return {L::One, kind, prefix, suffix};
}

// The operands most instructions share, with the labels the listing prints.
inline constexpr OperandSpec br = one(K::Branch, " br:");
inline constexpr OperandSpec dev = one(K::Object, " <", ">");
inline constexpr OperandSpec qdc = one(K::QdcReg, " qdc:");
inline constexpr OperandSpec qdcSp = one(K::QdcReg, " qdc:", " ");
inline constexpr OperandSpec boolean = one(K::ByteReg, " bool:");
inline constexpr OperandSpec mathOp = one(K::Int, " op#");
inline constexpr OperandSpec indexReal = one(K::RealReg, " index_real:");
inline constexpr OperandSpec thruReal = one(K::RealReg, " thru_real:");
inline constexpr OperandSpec stepReal = one(K::RealReg, " step_real:");
inline constexpr OperandSpec bools = {L::CountedList, K::ByteReg, " n:", "", " bool:", ""};
inline constexpr OperandSpec qdcsToZero = {L::ListToZero, K::QdcReg, "", "", "qdc:", " "};
inline constexpr OperandSpec qdcsToMinus1 = {L::ListToMinus1, K::QdcReg, "", "", "qdc:", " "};
inline constexpr OperandSpec text = {L::Text, K::TextLen, " len:", " "};
inline constexpr OperandSpec slices = {L::Slices, K::QdcReg, " numDims:", " "};

constexpr OpInfo row(PCodeOp op, const char* name, const char* head, Cost cost, Spacing spacing, bool executable,
                     std::initializer_list<OperandSpec> operands) {
    OpInfo info{op, name, head ? head : name, cost == Cost::counted, spacing == Spacing::blank, executable, {}, 0};
    for (const OperandSpec& s : operands) info.operands[info.numOperands++] = s;
    return info;
}

// Every entry, in opcode order.
inline constexpr OpInfo table[] = {
#define QEL_OPCODE(name, number, cost, spacing, head, ...) \
    row(PCodeOp::name, #name, head, Cost::cost, Spacing::spacing, true, {__VA_ARGS__}),
#define QEL_LISTED_OPCODE(name, number, cost, spacing, head, ...) \
    row(PCodeOp::name, #name, head, Cost::cost, Spacing::spacing, false, {__VA_ARGS__}),
#include "engine/pcodeops.def"
};

constexpr const OpInfo& rowOf(PCodeOp op) {
    for (const OpInfo& info : table)
        if (info.op == op) return info;
    throw "no row for the opcode";
}

}  // namespace opcoderows

// The word of operand n of an instruction, counted from its opcode word. Only an
// operand that follows fixed-length ones has a fixed place; asking for another one
// fails to compile. Code reads it as operandWordOf, a constant: not consteval, which
// the Debian compiler of the fuzz build refuses with template arguments.
constexpr int operandWord(PCodeOp op, int n) {
    const OpInfo& info = opcoderows::rowOf(op);
    if (n < 0 || n >= info.numOperands) throw "no such operand";
    int word = 1;
    for (int i = 0; i < n; ++i) {
        switch (info.operands[i].layout) {
        case Layout::One: word += 1; break;
        case Layout::RealLiteral: word += 2; break;
        default: throw "the operand follows one of varying length";
        }
    }
    return word;
}

template <PCodeOp op, int n>
inline constexpr int operandWordOf = operandWord(op, n);

// Operand n of an instruction of the opcode.
template <PCodeOp op, int n>
constexpr PCodeWord operand(const PCodeWord* ip) {
    return ip[operandWordOf<op, n>];
}

// The first element of list operand n: after the count of a counted list, at once
// for a terminated one.
template <PCodeOp op, int n>
constexpr const PCodeWord* listOperand(const PCodeWord* ip) {
    constexpr Layout layout = opcoderows::rowOf(op).operands[n].layout;
    static_assert(layout == Layout::CountedList || layout == Layout::ListToMinus1 || layout == Layout::ListToZero);
    return ip + operandWordOf<op, n> + (layout == Layout::CountedList ? 1 : 0);
}

// Nil for a word that is no opcode of the table.
const OpInfo* opInfo(PCodeWord op);
// Every entry, in opcode order.
const OpInfo* opTableBegin();
const OpInfo* opTableEnd();

// What walkOperands hands each operand word to. A sink that decodes words reads the
// next one; the assembler parses it from the listing text. A sink that meets an
// invalid or missing word throws, which ends the walk.
class OperandSink {
public:
    virtual ~OperandSink() = default;
    // The value of the next word.
    virtual PCodeWord field(const Field& f) = 0;
    // Fixed listing text between operands; no word.
    virtual void literal(const char* text) = 0;
    // The next word, not consumed (the assembler answers what the text implies).
    virtual PCodeWord peekLeftSide() = 0;
    virtual void realLiteral(const char* prefix) = 0;
    virtual void textChars(PCodeWord length) = 0;
    // A word that no layout allows where it stands.
    [[noreturn]] virtual void invalid() = 0;
};

// Walks the operands of one instruction of the given table entry in order.
void walkOperands(const OpInfo& info, OperandSink& sink);

// Walks one instruction of linked code, telling each data-container register it names
// (a list's terminator left out) in order; answers where the next instruction starts.
class QdcRegisterWalk : public OperandSink {
public:
    const PCodeWord* walk(const PCodeWord* op);

protected:
    virtual void named(PCodeWord reg) = 0;

private:
    PCodeWord field(const Field& f) override;
    void literal(const char*) override {}
    PCodeWord peekLeftSide() override { return *next_; }
    void realLiteral(const char*) override { next_ += 2; }
    void textChars(PCodeWord length) override { next_ += length; }
    [[noreturn]] void invalid() override;

    const PCodeWord* next_ = nullptr;
};

}  // namespace qel
