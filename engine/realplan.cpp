#include "engine/realplan.h"

#include "engine/runcode.h"

namespace qel {

namespace {

// The register's index in the plan, added when new; -1 when the plan is full.
int indexOf(RealPlan& plan, std::int32_t reg) {
    for (int k = 0; k < plan.numRegs; ++k)
        if (plan.reg[k] == reg) return k;
    if (plan.numRegs == RealPlan::maxRegs) return -1;
    plan.reg[plan.numRegs] = reg;
    return plan.numRegs++;
}

}  // namespace

RealPlan planRealRun(const RunInstr* head, int n) {
    RealPlan plan;
    int lastWritten = -1;
    for (int i = 0; i < n && i < RealPlan::maxLength; ++i) {
        const RunInstr& r = head[i];
        const RealPlan saved = plan;
        if (r.step == RealStep::Current && plan.numOps == 0) {
            plan.current = r.device;
            plan.length = static_cast<std::uint8_t>(i + 1);
            continue;
        }
        if (r.step == RealStep::Current) {
            RealPlan::Op& op = plan.ops[plan.numOps++];
            op.step = r.step;
            op.at = static_cast<std::uint8_t>(i);
            op.device = r.device;
            plan.length = static_cast<std::uint8_t>(i + 1);
            continue;
        }
        const int sources = r.step == RealStep::Create || r.step == RealStep::Literal ? 0
                            : r.step == RealStep::Assign                                ? 1
                                                                                        : 2;
        const int dest = indexOf(plan, r.reg[0]);
        const int a = sources >= 1 ? indexOf(plan, r.reg[1]) : 0;
        const int b = sources >= 2 ? indexOf(plan, r.reg[2]) : 0;
        if (dest < 0 || a < 0 || b < 0) {
            plan = saved;
            break;
        }
        plan.written = static_cast<std::uint8_t>(plan.written | 1u << dest);
        plan.length = static_cast<std::uint8_t>(i + 1);
        if (r.step == RealStep::Create) continue;
        RealPlan::Op& op = plan.ops[plan.numOps++];
        op.step = r.step;
        op.at = static_cast<std::uint8_t>(i);
        op.dest = static_cast<std::uint8_t>(dest);
        op.a = static_cast<std::uint8_t>(a);
        op.b = static_cast<std::uint8_t>(b);
        op.aLast = sources >= 1 && a == lastWritten;
        op.bLast = sources >= 2 && b == lastWritten;
        op.literal = r.literal;
        lastWritten = dest;
    }
    return plan;
}

}  // namespace qel
