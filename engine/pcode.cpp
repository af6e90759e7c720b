/*
 * Drives a compile job through its phases into one buffer of code words, and keeps the storage
 * those words run on. During generation emit appends words, refer enters named objects in the
 * reference table, and the counters hand out registers. allocLocalStorage sizes the register files
 * from those counters, so it must follow generation. Containers then pass between registers,
 * spares and outputs by reference count. A device freed meanwhile reports through referenceFreed,
 * which retires the decoded form kept here.
 */
#include "engine/pcode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/codelister.h"
#include "engine/compilejob.h"
#include "engine/enginesession.h"
#include "engine/runcode.h"
#include "engine/sparescalar.h"
#include "expr/exprnode.h"
#include "model/nportdev.h"
#include "model/terminal.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/qdc.h"
#include "runtime/scinstall.h"

namespace qel {

QEL_DEFINE_CLASS(PCode, "*iiiiiiCC", QEL_METHOD("referenceFreed:", &PCode::referenceFreed));

namespace {

// An object's code takes about two dozen words. Room for them all from the start spares
// a large program's compile the copies of a doubling buffer, each of all the code so far.
constexpr std::size_t wordsPerObject = 32;

// Runs one phase, adding its wall-clock time to the statistics while tracing.
template <class Phase>
void timed(CompilePhase phase, Phase&& run) {
    if (errorState.debugLevel <= 0) {
        run();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    engineSession().stats[static_cast<int>(phase)] += spent.count();
}

}  // namespace

PCode* PCode::generate(CompileJob& job, std::int32_t numObjects, bool fromStart) {
    Owned<PCode> code(PCode::new_());
    // Every object is named at least once.
    code->refs_.reserve(static_cast<std::size_t>(std::max(numObjects, 0)));
    EngineSession& session = engineSession();
    session.consPool.init(numObjects);
    timed(CompilePhase::BuildGraph, [&] { job.buildGraph(); });
    timed(CompilePhase::SplitGraph, [&] { job.splitGraph(fromStart); });
    timed(CompilePhase::SortGraph, [&] { job.sortGraph(); });
    timed(CompilePhase::GuardGraph, [&] { job.assignGuards(*code); });
    timed(CompilePhase::ExpandJunctions, [&] { job.expandJunctions(); });
    // For 10 objects this reserves 320 + 500 + 100 = 920 words. The next call sizes the buffer to
    // 0 + 500 + 100 = 600, which stays inside the reservation.
    code->code_.reserve(static_cast<std::size_t>(std::max(numObjects, 0)) * wordsPerObject + firstBufferGrowth + 100);
    code->expandInstructions(firstBufferGrowth);
    timed(CompilePhase::GenPCode, [&] { job.generate(*code); });
    code->emit({static_cast<PCodeWord>(PCodeOp::end_of_code)});
    if (errorState.debugLevel > 0) code->printPCode();
    code->freeGuardCache();
    // A failed compile keeps its cells until this release of the next good one.
    session.consPool.release();
    return code.release();
}

PCode::PCode() = default;
PCode::~PCode() = default;

Object* PCode::initialize() {
    Object::initialize();
    genDebugInstr_ = !runOnly && engineSession().debuggingEnabledForCompiler;
    return this;
}

Object* PCode::free() {
    // An entry whose reference was forgotten belongs to an object already freed, so its pointer
    // must not be followed.
    for (const Watched& w : watched_)
        if (refs_.object(w.ref)) w.object->cancelNotifyOnFree(this);
    watched_.clear();
    if (inputs_) inputs_->initializedForInput();
    if (outputs_) outputs_->initializedForOutput();
    inputs_.reset();
    outputs_.reset();
    freeLocalStorage();
    kept_.reset();
    return Object::free();
}

RunCode* PCode::keepRunCode(std::unique_ptr<RunCode> run) {
    kept_ = std::move(run);
    return kept_.get();
}

std::int32_t PCode::refer(NPortDevice* object) {
    bool added = false;
    const std::int32_t index = refs_.add(object, added);
    if (object && added) {
        // Named once: a compile refers to every object it holds.
        static const SelectorId freed = msgSelectorIdForName(Selector("referenceFreed:"));
        object->notifyOnFree(this, freed);
        watched_.push_back({index, object});
    }
    return index;
}

std::int32_t PCode::refer(Terminal* pin) { return refs_.add(pin); }

std::int32_t PCode::referOwner(Object* owner) {
    if (auto* device = dynamic_cast<NPortDevice*>(owner)) return refer(device);
    return refs_.add(owner);
}

std::int32_t PCode::refer(ExprNode* node) {
    // The owner is watched in the node's place: its free notice is what makes referenceFreed drop
    // the node. A node with another kind of owner, or none, gets a table entry but no watch.
    if (auto* owner = node ? dynamic_cast<NPortDevice*>(node->owningNPort()) : nullptr) {
        refer(owner);
        nodeOwners_.emplace(owner, node);
    }
    return refs_.add(node);
}

PCode* PCode::referenceFreed(NPortDevice* object) {
    refs_.forget(object);
    // The object's formula nodes go with it.
    const auto [first, last] = nodeOwners_.equal_range(object);
    for (auto at = first; at != last; ++at) refs_.forget(at->second);
    nodeOwners_.erase(first, last);
    uncompiled_ = true;
    return this;
}

PCodeWord* PCode::expandInstructionsBy(std::int32_t n) {
    // Capacity is the vector's size, not its reservation. With 600 words of room, 598 used and n =
    // 5, 603 exceeds 600 and the buffer becomes 600 + 5 + 100 = 705 words. Growth can move the
    // buffer, so pointers taken earlier must be fetched again.
    if (capacity() < used_ + n) expandInstructions(n);
    return code_.data();
}

PCodeWord* PCode::expandInstructions(std::int32_t n) {
    code_.resize(static_cast<std::size_t>(capacity()) + static_cast<std::size_t>(std::max(n, 0)) + 100);
    return code_.data();
}

PCode* PCode::emit(std::span<const PCodeWord> words) {
    const auto n = static_cast<std::int32_t>(words.size());
    // The source must lie outside this buffer, since growing may free the memory it points to.
    std::copy(words.begin(), words.end(), expandInstructionsBy(n) + used_);
    used_ += n;
    return this;
}

void PCode::allocParms(std::int32_t numInputs, std::int32_t numOutputs) {
    // A list that exists is kept, whatever count a later call passes.
    if (!inputs_) inputs_ = std::make_unique<ParmList>(numInputs);
    if (!outputs_) outputs_ = std::make_unique<ParmList>(numOutputs);
}

ParmList* PCode::actualInputParmsInitialized() {
    return inputs_ ? &inputs_->initializedForInput() : nullptr;
}

ParmList* PCode::actualOutputParmsInitialized() {
    return outputs_ ? &outputs_->initializedForOutput() : nullptr;
}

void PCode::allocLocalStorage() {
    // The first call fixes the sizes until freeLocalStorage. A compile that asked for two
    // containers leaves numQDCs_ at 3, so slots 0 to 2 exist and registers 1 and 2 are in use.
    // spares_ gets the same length because parkQDC uses one index for both.
    if (storageMade_) return;
    reals_.assign(static_cast<std::size_t>(numReals_), 0.0);
    longs_.assign(static_cast<std::size_t>(numLongs_), 0);
    bytes_.assign(static_cast<std::size_t>(numBytes_), 0);
    qdcs_.assign(static_cast<std::size_t>(numQDCs_), nullptr);
    spares_.assign(static_cast<std::size_t>(numQDCs_), nullptr);
    storageMade_ = true;
}

RegisterFiles PCode::setStoragePtrsRealLongQdcByte() {
    // Only the bytes are reset here; the other files keep what the last activation left in them.
    std::fill(bytes_.begin(), bytes_.end(), 0);
    return {reals_.data(), longs_.data(), qdcs_.data(), bytes_.data(), spares_.data()};
}

QDC* PCode::getQdcFromRegister(std::int32_t reg) const {
    if (reg < 0 || static_cast<std::size_t>(reg) >= qdcs_.size()) return nullptr;
    return qdcs_[static_cast<std::size_t>(reg)];
}

void PCode::clearQdcRegister(std::int32_t reg) {
    if (QDC* qdc = getQdcFromRegister(reg)) {
        qdcs_[static_cast<std::size_t>(reg)] = nullptr;
        qdcFree(qdc);
    }
}

void PCode::parkLocalQDCs() {
    for (std::size_t r = 0; r < qdcs_.size(); ++r) parkQDC(r);
}

void PCode::parkLocalQDCs(const std::vector<std::int32_t>& registers) {
    // The cast turns a negative register number into a huge one, so one comparison rejects both
    // ends of the range.
    for (const std::int32_t r : registers)
        if (static_cast<std::size_t>(r) < qdcs_.size()) parkQDC(static_cast<std::size_t>(r));
}

void PCode::parkQDC(std::size_t r) {
    QDC* qdc = std::exchange(qdcs_[r], nullptr);
    if (!qdc) return;
    if (!isSpareScalar(qdc)) {
        qdcFree(qdc);
        return;
    }
    // The earlier spare is released only when a new one takes its slot; a register that was empty
    // or held something unfit leaves it in place.
    if (QDC* old = std::exchange(spares_[r], qdc)) qdcFree(old);
}

QDC* PCode::spareOfRegister(std::int32_t reg) const {
    if (reg < 0 || static_cast<std::size_t>(reg) >= spares_.size()) return nullptr;
    return spares_[static_cast<std::size_t>(reg)];
}

void PCode::handOutput(const PCode* callee, QDC* value, QDC*& reg) {
    if (assignScalarInPlace(reg, value)) return;
    if (QDC* old = std::exchange(reg, nullptr)) qdcFree(old);
    if (!value) return;
    // Counts the known holders: the output, and each callee register with the same container. If
    // the output and one register hold it, holders is 2; a refCount of 2 lets the caller share it
    // as the third, while 3 means someone else holds it and forces a copy. Without a callee, only
    // a refCount of 1 is shared.
    std::int32_t holders = 1;
    if (callee)
        for (const QDC* q : callee->qdcs_) holders += q == value;
    if (value->refCount != holders) {
        reg = qdcCopy(value);
        return;
    }
    ++value->refCount;
    reg = value;
}

void PCode::freeLocalQDCs() {
    for (std::vector<QDC*>* file : {&qdcs_, &spares_})
        for (QDC*& qdc : *file)
            if (qdc) qdcFree(std::exchange(qdc, nullptr));
}

void PCode::freeLargeQDCs() {
    for (QDC*& qdc : qdcs_) {
        // A container of exactly largeQdcBytes stays, and spares are not visited.
        if (qdc && qdc->bytesMalloced > largeQdcBytes) qdcFree(std::exchange(qdc, nullptr));
    }
}

void PCode::freeLocalStorage() {
    // The vectors hold bare pointers, so the containers must be released before the vectors are
    // cleared.
    freeLocalQDCs();
    qdcs_.clear();
    spares_.clear();
    reals_.clear();
    longs_.clear();
    bytes_.clear();
    storageMade_ = false;
}

void PCode::printPCode() const {
    std::FILE* f = engineSession().traces.file(Trace::PCode);
    if (!f) return;
    std::fputs(listCode(words(), refs_).c_str(), f);
    std::fflush(f);
}

}  // namespace qel
