/*
 * Leads a sink through an instruction's operands as its table row lays them out. The walk holds no
 * position of its own: the sink supplies each word, and the counts, tags and terminators it
 * returns decide what is asked for next. QdcRegisterWalk is such a sink, stepping a pointer
 * through linked code and reporting the container registers it passes.
 */
#include "engine/opcodetable.h"

#include <algorithm>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/exprop.h"

namespace qel {

namespace {

using opcoderows::table;
using opcoderows::text;

constexpr OperandSpec leftText = {Layout::Text, FieldKind::TextLen, "len:", " "};

static_assert(std::is_sorted(std::begin(table), std::end(table),
                             [](const OpInfo& a, const OpInfo& b) { return a.op < b.op; }),
              "the opcode list runs in opcode order");

// Steps of eval_assign_record_slice reuse opcode numbers as tags.
constexpr PCodeWord stepSlice = static_cast<PCodeWord>(PCodeOp::eval_array_slice);
constexpr PCodeWord stepField = static_cast<PCodeWord>(PCodeOp::eval_record_slice);
constexpr PCodeWord stepMethod = static_cast<PCodeWord>(PCodeOp::start_async_device);
constexpr PCodeWord stepCall = static_cast<PCodeWord>(PCodeOp::call_device);

void walkText(const OperandSpec& s, OperandSink& sink) {
    sink.textChars(sink.field({FieldKind::TextLen, s.prefix, s.suffix}));
}

// A step's registers: " numParms:%d" then " qdc:%d" each.
void walkStepRegisters(OperandSink& sink) {
    const PCodeWord n = sink.field({FieldKind::Count, " numParms:"});
    for (PCodeWord i = 0; i < n; ++i) sink.field({FieldKind::QdcReg, " qdc:"});
}

// A dimension takes one to four words: the whole dimension is its code alone, a single index is a
// code and a register, and a range is a code, the first register, an end word and, unless that
// word is wholeDim, the last register.
void walkSlice(OperandSink& sink) {
    const PCodeWord code = sink.field({FieldKind::DimCode});
    if (code == pcodetag::range) {
        sink.field({FieldKind::QdcReg, "", " - "});
        if (sink.field({FieldKind::DimEnd}) == pcodetag::wholeDim)
            sink.literal("*");
        else
            sink.field({FieldKind::QdcReg});
    } else if (code == pcodetag::wholeDim) {
        sink.literal("*");
    } else {
        sink.field({FieldKind::QdcReg, "val "});
    }
}

void walkSlices(const char* prefix, const char* suffix, OperandSink& sink) {
    const PCodeWord n = sink.field({FieldKind::Count, prefix, suffix});
    for (PCodeWord i = 0; i < n; ++i) {
        if (i > 0) sink.literal(", ");
        walkSlice(sink);
    }
}

// Only a 0 step ends the loop normally. An unknown tag must end the walk through invalid(), since
// without knowing its length the next step could not be found.
void walkSteps(OperandSink& sink) {
    for (;;) {
        const PCodeWord step = sink.field({FieldKind::Int, " step:"});
        if (step == 0) return;
        if (step == stepSlice) {
            walkSlices(" numDims:", " ", sink);
        } else if (step == stepField) {
            walkText(text, sink);
        } else if (step == stepMethod) {
            walkText(text, sink);
            walkStepRegisters(sink);
        } else if (step == stepCall) {
            walkStepRegisters(sink);
        } else {
            sink.invalid();
        }
    }
}

void walkOperand(const OperandSpec& s, OperandSink& sink) {
    switch (s.layout) {
    case Layout::One:
        sink.field({s.kind, s.prefix, s.suffix});
        return;
    case Layout::RealLiteral:
        sink.realLiteral(s.prefix);
        return;
    case Layout::Text:
        walkText(s, sink);
        return;
    case Layout::CountedList: {
        const PCodeWord n = sink.field({FieldKind::Count, s.prefix, s.suffix});
        for (PCodeWord i = 0; i < n; ++i) sink.field({s.kind, s.elemPrefix, s.elemSuffix});
        return;
    }
    case Layout::ListToMinus1:
    case Layout::ListToZero: {
        const PCodeWord end = s.layout == Layout::ListToMinus1 ? -1 : 0;
        // The terminator goes through the same field call as the elements, so the sink consumes it
        // too: registers 5 and 7 closed by 0 take three calls. Passing end along lets the sink
        // tell it from a register.
        while (sink.field({s.kind, s.elemPrefix, s.elemSuffix, true, end}) != end) {
        }
        return;
    }
    case Layout::Slices:
        walkSlices(s.prefix, s.suffix, sink);
        return;
    case Layout::ExprNodeOp: {
        const PCodeWord op = sink.field({FieldKind::Int, s.prefix});
        if (op == pcodetag::builtInCall) {
            sink.field({FieldKind::FuncRow, " Function op "});
        } else {
            sink.literal(" ");
            sink.literal(exprOpText(static_cast<ExprOp>(op)));
        }
        return;
    }
    case Layout::LeftSide:
        // Peeked rather than read, because in the text form this word is the length that walkText
        // still has to consume.
        if (sink.peekLeftSide() == pcodetag::localLeftSide) {
            sink.field({FieldKind::LeftMark});
            sink.field({FieldKind::QdcReg, "lhs qdc:"});
        } else {
            walkText(leftText, sink);
        }
        return;
    case Layout::AccessSteps:
        walkSteps(sink);
        return;
    case Layout::ErrorCode: {
        const PCodeWord code = sink.field({FieldKind::Int, s.prefix});
        // For other codes no text words follow, so reading a length here would swallow the next
        // instruction's opcode.
        if (code >= 1 && code <= 3) walkText(text, sink);
        return;
    }
    }
}

}  // namespace

const OpInfo* opInfo(PCodeWord op) {
    // Built once, on the first call. Entries start null, so a number inside the range that has no
    // row answers null just like one outside it.
    static const auto index = [] {
        std::array<const OpInfo*, lastOpcode - firstOpcode + 1> byOp{};
        for (const OpInfo& info : table) byOp[opWord(info.op) - firstOpcode] = &info;
        return byOp;
    }();
    if (op < firstOpcode || op > lastOpcode) return nullptr;
    return index[op - firstOpcode];
}

const OpInfo* opTableBegin() { return std::begin(table); }
const OpInfo* opTableEnd() { return std::end(table); }

void walkOperands(const OpInfo& info, OperandSink& sink) {
    for (int i = 0; i < info.numOperands; ++i) walkOperand(info.operands[i], sink);
}

const PCodeWord* QdcRegisterWalk::walk(const PCodeWord* op) {
    const OpInfo* info = opInfo(*op);
    if (!info) invalid();
    // Starts past the opcode word, so an instruction with a single one-word operand returns op +
    // 2.
    next_ = op + 1;
    walkOperands(*info, *this);
    return next_;
}

PCodeWord QdcRegisterWalk::field(const Field& f) {
    const PCodeWord v = *next_++;
    // A list's terminator arrives here as a register field. It is not reported, but it is still
    // consumed and returned, which is what stops the list loop.
    if (f.kind == FieldKind::QdcReg && !(f.terminates && v == f.terminator)) named(v);
    return v;
}

void QdcRegisterWalk::invalid() { errNamed(NamedError::invalidLinkedOperand); }

}  // namespace qel
