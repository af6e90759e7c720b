// The Sequencer compiled: every test expression is a block of code in the context's
// code, and the engine asks the Sequencer which block runs next. The Sequencer checks
// each block's result and evaluates everything else (enable conditions, limits, calls,
// next actions, logging) as the interpreted run does.

#include <utility>
#include <vector>

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/pcodeop.h"
#include "engine/registertable.h"
#include "engine/sparescalar.h"
#include "expr/exprnode.h"
#include "expr/smplnode.h"
#include "expr/symbolicexpr.h"
#include "kinds/sequencer.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "values/container.h"
#include "values/inferredtype.h"
#include "values/record.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

constexpr const char* thisTestName = "thisTest";

PCodeWord sequencercodeOp(PCodeOp o) { return static_cast<PCodeWord>(o); }

ExprNode* testTree(const SeqTrans* t) {
    const SymbolicExpr* e = t->expr(SeqTrans::procName);
    return e ? e->exprTree() : nullptr;
}

// The register takes its own reference to the container; the one it held goes.
void shareInto(QDC** registers, std::int32_t reg, QDC* q) {
    ++q->refCount;
    if (QDC* old = std::exchange(registers[reg], q)) qdcFree(old);
}

// The registers that hold the transaction's earlier record let it go, so that it can be
// refilled: they take it again once it is.
void releaseEarlierRecord(QDC** registers, std::int32_t thisTestReg, const SeqTrans* t) {
    if (!t->recordsMade()) return;
    for (const Record* record : {t->builtLogRecord(), t->spareLogRecord()}) {
        const QDC* q = record ? record->qdp() : nullptr;
        if (!q) continue;
        for (std::int32_t reg : {thisTestReg, t->testNameQdcReg})
            if (registers[reg] == q) qdcFree(std::exchange(registers[reg], nullptr));
    }
}

}  // namespace

bool Sequencer::nameIsOwn(const SeqTrans* t) const {
    if (names_.count(t->name()) != 1 || sc_strieq(t->name().c_str(), thisTestName)) return false;
    for (std::int16_t i = 1; i <= numInputs(); ++i)
        if (inputAt(i)->isDataPin() && sc_strieq(inputAt(i)->name(), t->name().c_str())) return false;
    return true;
}

bool Sequencer::canGenOwnPCode() const {
    if (runsOnDemand()) return false;
    // An empty test expression raises its error in the interpreted run.
    for (const SeqTrans* t : list_)
        if (!testTree(t)) return false;
    return true;
}

NPortDevice* Sequencer::inferTypes() {
    Owned<TermSymTab> types(TermSymTab::new_());
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        const InputTerm* pin = inputAt(i);
        if (!pin->isDataPin()) continue;
        if (types->nameExists(pin->name())) errorNumberWithStrWithStrWithStr(621, pin->name(), "", "");
        InferredTypeRef type(pin->inferredType());
        if (!type) type.reset(InferredType::newAnyAny());
        types->atNamePutValueOwnedDirty(pin->name(), type.release(), 1, 0);
    }
    markNamesRead();
    for (SeqTrans* t : list_) {
        if (ExprNode* tree = testTree(t)) tree->inferTypesWith(types.get());
        // Later tests may read this one's log record by its name; a name no expression
        // reads stays out, so that long sequences keep the tables short.
        if (t->logEnable != 1 || !t->bindsName) continue;
        InferredType* record = InferredType::newTypeShape(EVAL_RECORD, SHAPE_SCALAR);
        if (nameIsOwn(t)) types->addNameValueOwnedDirtyRemove(t->name().c_str(), record, 1, 0, 0);
        else types->atNamePutValueOwnedDirty(t->name().c_str(), record, 1, 0);
    }
    return NPortSym::inferTypes();
}

void Sequencer::genPCodeInto(PCode& code) {
    const PCodeWord self = code.refer(this);
    code.emit({sequencercodeOp(PCodeOp::set_current_device), self});
    RegisterTable names;
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        InputTerm* pin = inputAt(i);
        if (!pin->isDataPin()) continue;
        code.emit({sequencercodeOp(PCodeOp::setup_input_container), code.refer(pin), pin->qdcReg()});
        names.atNamePutValue(pin->name(), pin->qdcReg());
    }
    markNamesRead();
    thisTestReg_ = code.nextQDCVar();
    names.atNamePutValue(thisTestName, thisTestReg_);
    const std::int32_t skip = *code.curSizePtr();
    code.emit({sequencercodeOp(PCodeOp::branch), 0});
    std::vector<std::int32_t> starts;
    for (SeqTrans* t : list_) {
        starts.push_back(*code.curSizePtr());
        ExprGen(code, names).genPCodeInto(testTree(t));
        // Read at every run of the block, kept beside the block's place.
        t->resultReg = testTree(t)->qdcReg();
        // Entered after the block: only later blocks read this transaction's record.
        if (t->logEnable == 1) t->testNameQdcReg = code.nextQDCVar();
        if (t->logEnable == 1 && t->bindsName) {
            if (nameIsOwn(t)) names.append(t->name().c_str(), t->testNameQdcReg);
            else names.atNamePutValue(t->name().c_str(), t->testNameQdcReg);
        }
        // The code names no nil object: the Sequencer is current again, as it is for the
        // instruction the block returns to.
        code.emit({sequencercodeOp(PCodeOp::set_current_device), self, sequencercodeOp(PCodeOp::gosub_return)});
    }
    code.emit({sequencercodeOp(PCodeOp::start_async_device), self});
    const std::int32_t runner = *code.curSizePtr();
    code.firstInstr()[skip + 1] = runner - 2 - skip;
    code.emit({sequencercodeOp(PCodeOp::pcode_async_device), self, sequencercodeOp(PCodeOp::stop_async_device), self});
    for (std::size_t k = 0; k < list_.size(); ++k) list_[k]->pcodeOffset = starts[k] - runner;
    for (const char* tag : {"Return", "Log"}) {
        OutputTerm* pin = outputFor(tag);
        if (!pin) continue;
        pin->qdcReg(code.nextQDCVar());
        code.emit({sequencercodeOp(PCodeOp::cleanup_output_container), code.refer(pin), pin->qdcReg()});
    }
}

int Sequencer::executeAsyncStart() {
    logOutputRecord_ = initExec();
    resultPending_ = false;
    return 5;
}

std::int32_t Sequencer::executeAsyncPcode(void* registers) {
    auto** regs = static_cast<QDC**>(registers);
    TermSymTab* symbols = updatedSymbolTable();
    const int n = numTransactions();
    if (resultPending_) {
        resultPending_ = false;
        SeqTrans* t = list_[static_cast<std::size_t>(currentIndex_)];
        QDC* q = regs[t->resultReg];
        SimpleValue result;
        // A plain Int32 or Real scalar is compared as the number it holds, as a wrapper
        // of it would be; anything else is checked through a wrapper of the register's
        // container, which stays the register's.
        if (q && q->vs == realScalarDesc) {
            result.d = *static_cast<const double*>(q->data);
        } else if (q && q->vs == intScalarDesc) {
            result.kind = SimpleValue::Int32;
            result.i = *static_cast<const std::int32_t*>(q->data);
        } else {
            result.kind = SimpleValue::Value;
            if (q) ++q->refCount;
            result.value = Container::makeContainerWrapperFor(q);
        }
        const auto dropWrapper = [&] {
            if (!result.value) return;
            if (q) --q->refCount;
            result.value->qdp(nullptr);
            result.value->free();
            result.value = nullptr;
        };
        // A number has no wrapper to drop on a raise.
        if (!result.value)
            t->evalGutsWith(symbols, result, logFields_);
        else
            escGuard([&] { t->evalGutsWith(symbols, result, logFields_); },
                     [&](int code) {
                         dropWrapper();
                         escRaise(code);
                     });
        dropWrapper();
        if (logProc_ && t->hasLogRecord()) evalLogProc(symbols);
        nextTrans(t);
    }
    // Unlike the interpreted run, a skipped transaction takes no next action.
    while (currentIndex_ < n && !list_[static_cast<std::size_t>(currentIndex_)]->evalEnabledWith(symbols))
        ++currentIndex_;
    if (currentIndex_ >= n) return 0;
    if (modelSession().execFlowEnabled) highlight(currentIndex_);
    SeqTrans* t = list_[static_cast<std::size_t>(currentIndex_)];
    t->nextAction(SeqTrans::cont);
    if (t->logEnable == 1) releaseEarlierRecord(regs, thisTestReg_, t);
    t->setupLogRecordWith(symbols, logFields_);
    // Only a record some block reads is built while the sequence runs.
    if (t->logEnable == 1 && t->buildsRecordAtOnce() && t->hasLogRecord()) {
        QDC* record = t->logRecord()->writableQdp();
        shareInto(regs, thisTestReg_, record);
        shareInto(regs, t->testNameQdcReg, record);
    }
    resultPending_ = true;
    return t->pcodeOffset;
}

void Sequencer::executeAsyncStop() {
    // The stop of a call inside a block names the Sequencer too; the sequence goes on.
    if (resultPending_) return;
    if (logOutputRecord_ && logOutputRecord_->numFields() == 0) fillLog(logOutputRecord_);
    if (modelSession().execFlowEnabled && !runsTransactionsOnDemand()) highlight(-1);
}

}  // namespace qel
