#include "engine/runcode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/coderefs.h"
#include "engine/opcodetable.h"
#include "engine/quickbody.h"
#include "expr/exprnode.h"
#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/kindcast.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

bool isLogRange(const NPortDevice* device) {
    return device && IPFiler::rangeLoopOf(device->class_()) == RangeLoop::logarithmic;
}

// The variable instructions that keep what they found by name.
bool findsByName(PCodeWord op) {
    return op == static_cast<PCodeWord>(PCodeOp::xfer_declVar) ||
           op == static_cast<PCodeWord>(PCodeOp::eval_assign_global) ||
           op == static_cast<PCodeWord>(PCodeOp::eval_assign_global_NO_SET_DEFPROP) ||
           op == static_cast<PCodeWord>(PCodeOp::xfer_qdc_to_declVar) ||
           op == static_cast<PCodeWord>(PCodeOp::xfer_qdc_to_declVar_NO_SET_DEFPROP);
}

// The instructions that name an object without handing it control: the error source
// (a typed input's check names its object for its errors), stepping points,
// highlights and the data-flow display.
bool onlyNamesObject(PCodeOp op) {
    using enum PCodeOp;
    return op == set_current_device || op == debug_at_device || op == debug_begin_device || op == debug_end_device ||
           op == propagate_all || op == propagate_some || op == clear_executed || op == constrain_qdc;
}

// What the engine's own handlers read of an instruction, decoded from its words once:
// its registers and, for real instructions, its step and literal.
void decodeOperands(RunInstr& r, PCodeOp op) {
    const PCodeWord* ip = r.ip;
    using enum PCodeOp;
    switch (op) {
    case for_test:
        r.reg[0] = operand<for_test, 1>(ip);
        r.reg[1] = operand<for_test, 2>(ip);
        r.reg[2] = operand<for_test, 3>(ip);
        r.reg[3] = operand<for_test, 4>(ip);
        break;
    case for_range_step:
        r.reg[0] = operand<for_range_step, 1>(ip);
        r.reg[1] = operand<for_range_step, 2>(ip);
        break;
    case create_real_scalar:
        r.step = RealStep::Create;
        r.reg[0] = operand<create_real_scalar, 0>(ip);
        break;
    case create_int_scalar:
        r.step = RealStep::CreateInt;
        r.reg[0] = operand<create_int_scalar, 0>(ip);
        break;
    case xfer_int_lit_to_qdc:
        r.reg[0] = operand<xfer_int_lit_to_qdc, 0>(ip);
        r.reg[1] = operand<xfer_int_lit_to_qdc, 1>(ip);
        break;
    case int_to_real:
        r.reg[0] = operand<int_to_real, 0>(ip);
        r.reg[1] = operand<int_to_real, 1>(ip);
        break;
    case xfer_real_lit_to_qdc: {
        r.step = RealStep::Literal;
        r.reg[0] = operand<xfer_real_lit_to_qdc, 0>(ip);
        // Low word first.
        const PCodeWord* words = ip + operandWordOf<xfer_real_lit_to_qdc, 1>;
        const std::uint64_t bits =
            static_cast<std::uint32_t>(words[0]) | std::uint64_t{static_cast<std::uint32_t>(words[1])} << 32;
        double literal;
        std::memcpy(&literal, &bits, sizeof literal);
        r.literal(literal);
        break;
    }
    case assign_real:
        r.step = RealStep::Assign;
        r.reg[0] = operand<assign_real, 0>(ip);
        r.reg[1] = operand<assign_real, 1>(ip);
        break;
    case set_current_device: r.step = RealStep::Current; break;
    case xfer_declVar:
        r.step = RealStep::Load;
        r.reg[0] = operand<xfer_declVar, 0>(ip);
        break;
    case eval_assign_global:
    case eval_assign_global_NO_SET_DEFPROP:
        static_assert(operandWord(eval_assign_global, 1) == operandWord(eval_assign_global_NO_SET_DEFPROP, 1));
        r.step = RealStep::Store;
        r.reg[0] = operand<eval_assign_global, 0>(ip);
        r.reg[1] = operand<eval_assign_global, 1>(ip);
        break;
    case xfer_qdc_to_declVar:
    case xfer_qdc_to_declVar_NO_SET_DEFPROP:
        // A store of the register's value into a declared variable: a Store whose
        // result register is its source, which takes back the value it holds.
        static_assert(operandWord(xfer_qdc_to_declVar, 0) == operandWord(xfer_qdc_to_declVar_NO_SET_DEFPROP, 0));
        r.step = RealStep::Store;
        r.reg[0] = r.reg[1] = operand<xfer_qdc_to_declVar, 0>(ip);
        break;
    case math3_real_scalar: {
        const PCodeWord math = operand<math3_real_scalar, 0>(ip);
        if (math >= 1 && math <= 4) r.step = static_cast<RealStep>(static_cast<int>(RealStep::Add) + math - 1);
        r.reg[0] = operand<math3_real_scalar, 1>(ip);
        r.reg[1] = operand<math3_real_scalar, 2>(ip);
        r.reg[2] = operand<math3_real_scalar, 3>(ip);
        break;
    }
    case math3_int_scalar:
        r.reg[0] = operand<math3_int_scalar, 1>(ip);
        r.reg[1] = operand<math3_int_scalar, 2>(ip);
        r.reg[2] = operand<math3_int_scalar, 3>(ip);
        r.reg[3] = operand<math3_int_scalar, 0>(ip);
        // The comparisons, when a loop's body takes both operands as Reals.
        if (r.reg[3] >= 5 && r.reg[3] <= 10) r.step = RealStep::Compare;
        break;
    case copy_reg:
        r.step = RealStep::Copy;
        r.reg[0] = operand<copy_reg, 1>(ip);
        r.reg[1] = operand<copy_reg, 0>(ip);
        break;
    case comObjGetProp:
        r.reg[0] = operand<comObjGetProp, 0>(ip);
        r.reg[1] = operand<comObjGetProp, 1>(ip);
        break;
    case convert_nil_to_Real_0:
        r.reg[0] = operand<convert_nil_to_Real_0, 1>(ip);
        r.reg[1] = operand<convert_nil_to_Real_0, 0>(ip);
        break;
    case eval_triadic:
        r.step = RealStep::Test;
        r.reg[0] = operand<eval_triadic, 0>(ip);
        break;
    case branch: r.step = RealStep::Jump; break;
    case debug_at_device: r.step = RealStep::Point; break;
    case debug_begin_device: r.step = RealStep::Light; break;
    case debug_end_device: r.step = RealStep::Unlight; break;
    case clear_executed: r.step = RealStep::Unmark; break;
    case propagate_all:
    case propagate_some: r.step = RealStep::Flow; break;
    default: break;
    }
}

// What a body run on its parent's stack may not hold: anything that acts on threads or
// leaves its frame other than by a call that returns.
bool keepsBodyApart(PCodeOp op) {
    using enum PCodeOp;
    switch (op) {
    case create_thread: case exit_thread: case wait_for_child_threads: case wait_for_thread:
    case terminate_thread: case boost_thread_priority: case call_return: case gosub: case gosub_return:
    case halt: return true;
    default: return false;
    }
}

PCodeOp runcodeOpOf(const RunInstr& r) { return static_cast<PCodeOp>(r.ip[0]); }

// The data-container registers an instruction of linked code names, in order.
class QdcMentions final : public QdcRegisterWalk {
public:
    std::vector<std::int32_t> regs;

private:
    void named(PCodeWord reg) override { regs.push_back(reg); }
};

// The handler a math3_real_scalar of one of the four operations dispatches to.
std::uint16_t realMathHandler(RealStep step) {
    switch (step) {
    case RealStep::Add: return RunCode::realAddHandler;
    case RealStep::Subtract: return RunCode::realSubtractHandler;
    case RealStep::Multiply: return RunCode::realMultiplyHandler;
    default: return RunCode::realDivideHandler;
    }
}

}  // namespace

RunCode::RunCode(std::span<const PCodeWord> words, const RegisterCounts& counts, const CodeRefs& refs, bool fuse,
                 const void* const* handlers)
    : words_(words.begin(), words.end()), linked_(linkCode(words_, counts, refs)), refs_(&refs), fused_(fuse) {
    // One spare word, so the trap past the last word has words to point at.
    words_.push_back(0);
    const std::vector<LinkedInstr>& linked = linked_.instrs();
    instrs_.resize(linked.size());
    // Sized once, so the instructions' pointers stay valid.
    names_.resize(static_cast<std::size_t>(
        std::count_if(linked.begin(), linked.end(), [](const LinkedInstr& l) { return findsByName(l.op); })));
    std::size_t named = 0;
    // At most one site per instruction, reserved whole for the same reason.
    sites_.reserve(linked.size());
    // Each call's one site by its node: a code of a thousand calls would otherwise search
    // every earlier site for each.
    std::unordered_map<const ExprNode*, CallSite*> siteOfNode;
    CallSite* lastSite = nullptr;
    for (std::size_t i = 0; i < linked.size(); ++i) {
        const LinkedInstr& l = linked[i];
        RunInstr& r = instrs_[i];
        r.ip = words_.data() + l.pc;
        r.jump = l.target >= 0 ? static_cast<std::int32_t>(l.target - static_cast<std::int32_t>(i)) : RunInstr::noTarget;
        r.device = nullptr;
        r.loopLog = false;
        r.bodyHere = false;
        r.quickCall = false;
        r.step = RealStep::None;
        r.reg[0] = r.reg[1] = r.reg[2] = r.reg[3] = 0;
        r.plan = nullptr;
        r.site = nullptr;
        if (linked_.isTrap(l)) {
            r.handler = trapHandler;
            continue;
        }
        const auto op = static_cast<PCodeOp>(l.op);
        const OpInfo* info = opInfo(l.op);
        r.handler = info->executable ? handlerFor(op) : notBuiltHandler;
        if (info->numOperands > 0 && info->operands[0].layout == Layout::One &&
            info->operands[0].kind == FieldKind::Object) {
            // Checked on the class tree: RTTI's casts would weigh on each decode of a long code.
            r.device = kindCast<NPortDevice>(refs.object(r.ip[1]));
            if (ExprNode* node = r.device ? nullptr : kindCast<ExprNode>(refs.object(r.ip[1]))) {
                // A call's instructions stand together: most name the node the one before did.
                if (!lastSite || lastSite->node != node) {
                    CallSite*& site = siteOfNode[node];
                    if (!site) site = &sites_.emplace_back(formulacall::siteOf(node));
                    lastSite = site;
                }
                r.site = lastSite;
            }
        }
        if (r.device && !onlyNamesObject(op)) runsObjects_ = true;
        r.loopLog = op == PCodeOp::for_test && isLogRange(r.device);
        if (findsByName(l.op)) r.names = &names_[named++];
        if (r.handler != notBuiltHandler) decodeOperands(r, op);
    }
    markBodiesHere();
    keepWrittenScalars(counts.numQDCs);
    if (fuse) {
        this->fuse();
        markQuickCalls();
        quick_ = QuickBody::plan(instrs_.data(), instrs_.size(), counts.numQDCs, refs);
    }
    for (RunInstr& r : instrs_) {
        if (r.handler == handlerFor(PCodeOp::math3_real_scalar) && r.step != RealStep::None)
            r.handler = realMathHandler(r.step);
        r.address = handlers[r.handler];
    }
}

RunCode::~RunCode() = default;

void RunCode::forgetRun() {
    for (CallSite& site : sites_) {
        site.function = nullptr;
        site.boundAt = 0;
        site.ready = site.held = false;
        site.code = nullptr;
        site.run = nullptr;
        site.directFunction = nullptr;
        site.directCallee = nullptr;
        site.directGeneration = 0;
    }
    for (NameCache& names : names_) names = {};
}

void RunCode::fuse() {
    // Code without a loop runs each run once per entry, which binding it costs more
    // than dispatching it instruction by instruction.
    if (std::none_of(instrs_.begin(), instrs_.end(), [](const RunInstr& r) { return r.hasTarget() && r.jump <= 0; }))
        return;
    // Binding a run costs about what dispatching a few of its instructions does: a
    // shorter run is dispatched one by one (a loop still fuses a body of any length).
    constexpr int minChained = 6;
    const auto is = [](const RunInstr& r, PCodeOp op) { return r.handler == handlerFor(op); };
    // The instructions a chain takes: those with a real step.
    const auto chains = [](const RunInstr& r) { return chainsAnywhere(r.step); };
    // Backwards, so each instruction knows how long the run from it is; the last entry
    // is the trap past the end and never chains. Each instruction of a run gets the
    // plan of the run from it, which may stop short of the run's end.
    std::vector<int> runs(instrs_.size(), 0);
    for (std::size_t i = instrs_.size(); i-- > 0;)
        if (chains(instrs_[i])) runs[i] = i + 1 < runs.size() ? runs[i + 1] + 1 : 1;
    // A chain pays off from minChained instructions on, and a loop fuses a body of any
    // length: plans for those only. Reserved whole, so the instructions' pointers stay
    // valid: one plan per instruction of such a run and at most one more per loop.
    const auto planned = [&](std::size_t i) {
        return runs[i] >= minChained || (runs[i] >= 2 && i > 0 && is(instrs_[i - 1], PCodeOp::for_test));
    };
    std::size_t plans = 0;
    for (std::size_t i = 0; i < instrs_.size(); ++i)
        if (planned(i) || is(instrs_[i], PCodeOp::for_test)) ++plans;
    plans_.reserve(plans);
    for (std::size_t i = 0; i < instrs_.size(); ++i) {
        if (!planned(i)) continue;
        RunInstr& r = instrs_[i];
        r.plan = &plans_.emplace_back(planRealRun(&r, runs[i]));
    }
    // Instructions a real chain runs from an instruction.
    const auto chain = [](const RunInstr& r) { return r.plan ? r.plan->length : 0; };
    for (std::size_t i = 0; i + 1 < instrs_.size(); ++i) {
        RunInstr& r = instrs_[i];
        const RunInstr& next = instrs_[i + 1];
        if (is(r, PCodeOp::for_range_step) && is(next, PCodeOp::branch)) {
            if (closesLoop(r, nullptr)) r.handler = loopStepHandler;
        } else if (chain(r) >= minChained && opInfo(r.ip[0])->counted) {
            // The handler takes the first instruction's step: a chain starts at one that
            // takes one.
            r.handler = realChainHandler;
        }
    }
    for (std::size_t i = 0; i + 1 < instrs_.size(); ++i) {
        RunInstr& test = instrs_[i];
        if (!is(test, PCodeOp::for_test) || test.loopLog) continue;
        std::size_t length = runs[i + 1] == 0 ? 0 : runs[i + 1] == 1 ? 1 : chain(instrs_[i + 1]);
        // A body the chain does not take whole may be one with tests and jumps, which a
        // loop alone takes: up to the first loop step.
        bool branched = false;
        if (i + 1 + length < instrs_.size() && !closesLoop(instrs_[i + 1 + length], &test)) {
            std::size_t end = i + 1;
            while (end < instrs_.size() && end - i - 1 < RealRunPlan::maxLength && instrs_[end].step != RealStep::None)
                ++end;
            branched = end < instrs_.size() && closesLoop(instrs_[end], &test);
            if (branched) length = end - i - 1;
        }
        const std::size_t s = i + 1 + length;
        if (s + 2 >= instrs_.size()) continue;
        const RunInstr* back = closesLoop(instrs_[s], &test);
        if (!back || test.target() != back + 1) continue;
        // The bound and the step stay put while the index moves.
        if (test.reg[0] == test.reg[1] || test.reg[0] == test.reg[2]) continue;
        RealRunPlan body = branched || length < 2 ? planRealRun(&instrs_[i + 1], static_cast<int>(length), branched)
                                               : *instrs_[i + 1].plan;
        if (body.length != length ||
            !planLoopTrailer(body, &instrs_[s + 1], static_cast<int>(back - &instrs_[s + 1])))
            continue;
        test.plan = &plans_.emplace_back(body);
        test.handler = realLoopHandler;
    }
}

const RunInstr* RunCode::closesLoop(const RunInstr& step, const RunInstr* test) const {
    // By opcode: the step may have its fused handler already.
    const auto is = [](const RunInstr& r, PCodeOp op) {
        return r.handler != trapHandler && r.handler != notBuiltHandler && runcodeOpOf(r) == op;
    };
    if (!is(step, PCodeOp::for_range_step)) return nullptr;
    // Debugging instructions may stand between the step and the branch back.
    const RunInstr* back = &step + 1;
    const RunInstr* end = instrs_.data() + instrs_.size();
    while (back < end && isMark(back->step)) ++back;
    if (back == end || !is(*back, PCodeOp::branch) || !back->hasTarget() || (test && back->target() != test))
        return nullptr;
    // The branch closes this very loop: the same index and step registers.
    const RunInstr& loop = *back->target();
    if (!is(loop, PCodeOp::for_test) || loop.reg[0] != step.reg[0] || loop.reg[2] != step.reg[1]) return nullptr;
    return back;
}

void RunCode::markBodiesHere() {
    if (runsObjects_) return;
    const auto is = [&](const RunInstr& r, PCodeOp op) { return r.handler != trapHandler && runcodeOpOf(r) == op; };
    for (std::size_t i = 0; i + 1 < instrs_.size(); ++i) {
        RunInstr& create = instrs_[i];
        const RunInstr& branch = instrs_[i + 1];
        if (!is(create, PCodeOp::create_thread) || !is(branch, PCodeOp::branch)) continue;
        // The parent goes straight to its wait; the body lies between, its exit last.
        const RunInstr* wait = branch.hasTarget() ? branch.target() : nullptr;
        const RunInstr* start = create.hasTarget() ? create.target() : nullptr;
        if (!wait || !start || !is(*wait, PCodeOp::wait_for_child_threads) || start <= &branch || start >= wait)
            continue;
        const RunInstr* exit = wait - 1;
        if (!is(*exit, PCodeOp::exit_thread)) continue;
        bool apart = false;
        for (const RunInstr* r = start; r < exit && !apart; ++r)
            apart = r->handler == trapHandler || keepsBodyApart(runcodeOpOf(*r)) ||
                    (r->hasTarget() && (r->target() < start || r->target() > exit));
        create.bodyHere = !apart;
    }
}

const std::int32_t* RunCode::keptList(const PCodeWord* list) {
    const std::int32_t* kept = callRegs_.data() + callRegs_.size();
    do callRegs_.push_back(*list);
    while (*list++ != -1);
    return kept;
}

void RunCode::markDirectCall(const RunInstr& start) {
    const auto is = [](const RunInstr& r, PCodeOp op) { return r.handler == handlerFor(op); };
    const RunInstr* end = instrs_.data() + instrs_.size();
    const RunInstr* next = &start + 1;
    CallSite& site = *start.site;
    if (next < end && is(*next, PCodeOp::build_parm_list) && next->site == start.site) {
        site.argumentRegs = keptList(listOperand<PCodeOp::build_parm_list, 1>(next->ip));
        ++next;
    }
    if (next + 1 >= end || !is(next[0], PCodeOp::call_device) || !is(next[1], PCodeOp::unbuild_parm_list) ||
        next[0].site != start.site || next[1].site != start.site)
        return;
    site.resultRegs = keptList(listOperand<PCodeOp::unbuild_parm_list, 1>(next[1].ip));
    site.afterCall = static_cast<std::int32_t>(next + 2 - &start);
}

void RunCode::markQuickCalls() {
    const auto is = [](const RunInstr& r, PCodeOp op) { return r.handler == handlerFor(op); };
    // Sized once, so the sites' pointers stay valid: the lists of every call's
    // instructions, each with its end.
    std::size_t listed = 0;
    for (const RunInstr& r : instrs_) {
        const PCodeWord* list = nullptr;
        if (r.site && is(r, PCodeOp::build_parm_list)) list = listOperand<PCodeOp::build_parm_list, 1>(r.ip);
        if (r.site && is(r, PCodeOp::unbuild_parm_list)) list = listOperand<PCodeOp::unbuild_parm_list, 1>(r.ip);
        if (!list) continue;
        do ++listed;
        while (*list++ != -1);
    }
    callRegs_.reserve(listed);
    for (std::size_t i = 0; i + 3 < instrs_.size(); ++i) {
        RunInstr& start = instrs_[i];
        if (!is(start, PCodeOp::start_async_device) || !start.site) continue;
        const RunInstr* call = &start + 1;
        markDirectCall(start);
        start.quickCall = is(call[0], PCodeOp::build_parm_list) && is(call[1], PCodeOp::call_device) &&
                          is(call[2], PCodeOp::unbuild_parm_list) && call[0].site == start.site &&
                          call[1].site == start.site && call[2].site == start.site;
        if (!start.quickCall) continue;
        const auto length = [](const PCodeWord* list) {
            std::int32_t n = 0;
            while (list[n] != -1) ++n;
            return n;
        };
        start.reg[0] = length(listOperand<PCodeOp::build_parm_list, 1>(call[0].ip));
        start.reg[1] = length(listOperand<PCodeOp::unbuild_parm_list, 1>(call[2].ip));
    }
}

void RunCode::keepWrittenScalars(std::int32_t numQDCs) {
    // Straight code: in word order, as it runs. The one jump allowed is a body thread's
    // start, whose parent only waits for it.
    std::size_t threads = 0;
    for (std::size_t i = 0; i < instrs_.size(); ++i) {
        const RunInstr& r = instrs_[i];
        // A trap ends the entry.
        if (!r.hasTarget() || r.handler == trapHandler || r.handler == notBuiltHandler) continue;
        if (!r.bodyHere || ++threads > 1) return;
        ++i;
    }
    // Kept: a register first named by a create_real_scalar that the next instruction
    // writes without reading it.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(numQDCs), 0);
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(numQDCs), 0);
    bool anyKept = false;
    for (std::size_t i = 0; i + 1 < instrs_.size(); ++i) {
        const RunInstr& r = instrs_[i];
        const OpInfo* info = r.handler == trapHandler || r.handler == notBuiltHandler ? nullptr : opInfo(r.ip[0]);
        if (!info) continue;
        QdcMentions mentions;
        mentions.walk(r.ip);
        for (const std::int32_t q : mentions.regs) {
            if (q <= 0 || q >= numQDCs || seen[static_cast<std::size_t>(q)]) continue;
            seen[static_cast<std::size_t>(q)] = 1;
            if (runcodeOpOf(r) != PCodeOp::create_real_scalar) continue;
            const RunInstr& next = instrs_[i + 1];
            const bool literal = runcodeOpOf(next) == PCodeOp::xfer_real_lit_to_qdc && next.reg[0] == q;
            const bool result = runcodeOpOf(next) == PCodeOp::math3_real_scalar && next.step != RealStep::None &&
                                next.reg[0] == q && next.reg[1] != q && next.reg[2] != q;
            if (literal || result) kept[static_cast<std::size_t>(q)] = anyKept = true;
        }
    }
    if (!anyKept) return;
    keepsScalars_ = true;
    // Register 0 is never handed out.
    for (std::int32_t q = 1; q < numQDCs; ++q)
        if (!kept[static_cast<std::size_t>(q)]) emptied_.push_back(q);
}

void RunCode::raiseTrap(const RunInstr* instr) const {
    if (instr->handler == notBuiltHandler)
        errNamed(NamedError::unknownOpcode, std::to_string(instr->ip[0]).c_str());
    linked_.raiseTrap(linked_.instrs()[static_cast<std::size_t>(instr - instrs_.data())]);
}

}  // namespace qel
