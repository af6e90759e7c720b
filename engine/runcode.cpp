#include "engine/runcode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/coderefs.h"
#include "engine/opcodetable.h"
#include "engine/pcodeengineops.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"

namespace qel {

namespace {

bool isLogRange(const NPortDevice* device) {
    return device && std::strcmp(device->class_()->name(), "LogSequence") == 0;
}

}  // namespace

RunCode::RunCode(std::span<const PCodeWord> words, const RegisterCounts& counts, const CodeRefs& refs, bool fuse)
    : words_(words.begin(), words.end()), linked_(linkCode(words_, counts, refs)), refs_(&refs) {
    // One spare word, so the trap past the last word has words to point at.
    words_.push_back(0);
    const std::vector<LinkedInstr>& linked = linked_.instrs();
    instrs_.resize(linked.size());
    for (std::size_t i = 0; i < linked.size(); ++i) {
        const LinkedInstr& l = linked[i];
        RunInstr& r = instrs_[i];
        r.ip = words_.data() + l.pc;
        r.code = this;
        r.target = l.target >= 0 ? &instrs_[static_cast<std::size_t>(l.target)] : nullptr;
        r.device = nullptr;
        r.loopLog = false;
        r.chain = 0;
        if (linked_.isTrap(l)) {
            r.handler = trapHandler;
            continue;
        }
        const auto op = static_cast<PCodeOp>(l.op);
        r.handler = engineHandles(op) ? handlerFor(op) : notBuiltHandler;
        const OpInfo* info = opInfo(l.op);
        if (info->numOperands > 0 && info->operands[0].layout == Layout::One &&
            info->operands[0].kind == FieldKind::Object)
            r.device = dynamic_cast<NPortDevice*>(refs.object(r.ip[1]));
        r.loopLog = op == PCodeOp::for_test && isLogRange(r.device);
    }
    if (fuse) this->fuse();
}

void RunCode::fuse() {
    const auto is = [](const RunInstr& r, PCodeOp op) { return r.handler == handlerFor(op); };
    const auto chains = [&](const RunInstr& r) {
        return is(r, PCodeOp::create_real_scalar) || is(r, PCodeOp::assign_real) ||
               (is(r, PCodeOp::math3_real_scalar) && r.ip[1] >= 1 && r.ip[1] <= 4);
    };
    // Backwards, so each instruction knows how long the run from it is; the last entry
    // is the trap past the end and never chains.
    std::uint8_t run = 0;
    for (std::size_t i = instrs_.size(); i-- > 0;) {
        RunInstr& r = instrs_[i];
        run = chains(r) ? static_cast<std::uint8_t>(std::min(run + 1, 255)) : 0;
        r.chain = run;
    }
    for (std::size_t i = 0; i + 1 < instrs_.size(); ++i) {
        RunInstr& r = instrs_[i];
        const RunInstr& next = instrs_[i + 1];
        if (is(r, PCodeOp::for_range_step) && is(next, PCodeOp::branch)) {
            const RunInstr* test = next.target;
            // The branch closes this very loop: the same index and step registers.
            if (test && is(*test, PCodeOp::for_test) && test->ip[2] == r.ip[2] && test->ip[4] == r.ip[3])
                r.handler = loopStepHandler;
        } else if (r.chain >= 2) {
            r.handler = realChainHandler;
        }
    }
}

const RunInstr* RunCode::at(std::int32_t pc) const {
    const std::int32_t i = linked_.indexAt(pc);
    return i < 0 ? nullptr : &instrs_[static_cast<std::size_t>(i)];
}

void RunCode::raiseTrap(const RunInstr* instr) const {
    if (instr->handler == notBuiltHandler)
        errNumberWithStrStr(999, "unknown p-code opcode: ", std::to_string(instr->ip[0]).c_str());
    linked_.raiseTrap(linked_.instrs()[static_cast<std::size_t>(instr - instrs_.data())]);
}

}  // namespace qel
