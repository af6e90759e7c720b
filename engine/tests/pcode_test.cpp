/*
 * Drives a code object through its life: a compile job fills it, registers and parameter lists get
 * their storage, containers pass through them, and freeing the code releases what it still holds.
 * A fake job stands in for the graph phases, so the pipeline's order, failures and traces can be
 * checked without a model. The register tests share one order: reserve the numbers, allocate the
 * storage, fetch the register pointers, then fill them. Ownership is checked by comparing
 * reference counts. The fixture resets the session around its tests, because the cell pool,
 * statistics and traces outlive a single code object.
 */
#include "engine/pcode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/codelinker.h"
#include "engine/codelister.h"
#include "engine/compilejob.h"
#include "engine/enginesession.h"
#include "engine/pinobjectcode.h"
#include "engine/valueinstr.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

// Phases that log their order, may raise in one of them, and generate a few words.
class FakeJob : public CompileJob {
public:
    std::vector<std::string> log;
    // Names the phase that is to raise. Left empty it equals no phase name, so the job runs
    // through.
    std::string failIn;
    // Taken before the first word is emitted, so it shows the room the pipeline made beforehand,
    // not growth caused by emitting.
    std::int32_t capacityAtGenerate = 0;

    void buildGraph() override { step("build"); }
    void splitGraph(bool fromStart) override { step(fromStart ? "split from start" : "split"); }
    void sortGraph() override {
        step("sort");
        // Takes one cell from the session's pool, so a test can tell from the pool's block count
        // whether the pipeline has emptied it.
        cons(nullptr, nullptr);
    }
    void assignGuards(PCode&) override { step("guards"); }
    void expandJunctions() override { step("junctions"); }
    void generate(PCode& code) override {
        step("generate");
        capacityAtGenerate = code.capacity();
        // Three words in all: two opcodes and the operand of clear_bool. The operand is the first
        // byte register of a fresh code, 1.
        code.emit({opWord(PCodeOp::nop), opWord(PCodeOp::clear_bool), code.nextByteVar()});
    }

private:
    void step(const char* name) {
        // Logged before the raise, so a failing phase is still the last entry of the log.
        log.push_back(name);
        if (failIn == name) errNumberWithStr(300, "A");
    }
};

class PCodeTest : public ::testing::Test {
protected:
    // The session is shared by the whole process; what an earlier test left in its pool or
    // statistics would change the counts checked here.
    void SetUp() override { engineSession().reset(); }
    void TearDown() override {
        // A test that turned tracing on must not leave it on for the next one, which may check
        // that no trace file appears.
        errorState.debugLevel = 0;
        engineSession().reset();
        errClear();
    }
    // Declared before tmpdir, whose initializer reads its path; being destroyed in reverse order,
    // the variable's guard also goes before the folder does.
    TempFolder tmp;
    ScopedEnv tmpdir{"TMPDIR", tmp.path().c_str()};
};

TEST_F(PCodeTest, ThePipelineRunsThePhasesInOrderAndEndsTheCode) {
    FakeJob job;
    // The last argument reaches splitGraph as fromStart, which the second log entry confirms.
    PCode* code = PCode::generate(job, 3, true);
    EXPECT_EQ(job.log,
              (std::vector<std::string>{"build", "split from start", "sort", "guards", "junctions", "generate"}));
    EXPECT_EQ(job.capacityAtGenerate, 600);
    // The job emitted the first three words; the closing end_of_code comes from the pipeline
    // itself.
    EXPECT_EQ(std::vector<PCodeWord>(code->words().begin(), code->words().end()),
              (std::vector<PCodeWord>{opWord(PCodeOp::nop), opWord(PCodeOp::clear_bool), 1, opWord(PCodeOp::end_of_code)}));
    // The cell sortGraph took is gone again once the compile has succeeded.
    EXPECT_EQ(engineSession().consPool.numBlocks(), 0u);
    // Nothing traced or timed while debugLevel is 0.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    // With no phase times recorded, the report is this single line instead of the table of phases.
    EXPECT_EQ(compileStatsReport(engineSession().stats), "Total time to sort == 0.0 secs.\n");
    code->free();
}

TEST_F(PCodeTest, AFailingPhaseRaisesItsOwnErrorAndTheCellsWaitForTheNextGoodCompile) {
    FakeJob failing;
    // The guards phase comes after the sort, so a cell has already been taken from the pool when
    // the error is raised.
    failing.failIn = "guards";
    const Raised r = raised([&] { PCode::generate(failing, 3, false); });
    EXPECT_EQ(r.code, 300);
    EXPECT_EQ(failing.log.back(), "guards");
    // The raise skips the release at the end of the pipeline, so the block that sortGraph caused
    // stays allocated.
    EXPECT_EQ(engineSession().consPool.numBlocks(), 1u);

    FakeJob good;
    // The good job takes a cell too; its successful end empties the pool of both compiles' cells.
    PCode::generate(good, 3, false)->free();
    EXPECT_EQ(engineSession().consPool.numBlocks(), 0u);
}

TEST_F(PCodeTest, WhileTracingTheListingGoesToTheTraceFileAndNeverThroughAPlantedLink) {
    const std::string target = tmp.write("elsewhere", "keep me");
    // The link sits under the name the trace file will get, so opening that name plainly would
    // write through to the other file.
    std::filesystem::create_symlink(target, tmp.file("pcode.debug"));
    errorState.debugLevel = 1;
    FakeJob job;
    PCode::generate(job, 1, false)->free();
    // Closes the trace before it is read back, so that text still buffered is in the file.
    engineSession().traces.closeAll();
    EXPECT_EQ(fileText(target), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(tmp.file("pcode.debug")));
    // The indices count words, not instructions: clear_bool at 1 has one operand, so the next
    // instruction stands at 3.
    EXPECT_EQ(fileText(tmp.file("pcode.debug")),
              "    000: nop\n    001: clear_bool bool:1\n    003: end_of_code\n");
    // Masked to the permission bits, the mode must be exactly read and write for the owner, with
    // nothing for group or others.
    EXPECT_EQ(std::filesystem::status(tmp.file("pcode.debug")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PCodeTest, RegistersAreHandedOutFromTheirFirstNumbers) {
    PCode* code = PCode::new_();
    // Real and long registers count from 0, byte and container registers from 1.
    EXPECT_EQ(code->nextRealVar(), 0);
    EXPECT_EQ(code->nextLongVar(), 0);
    EXPECT_EQ(code->nextByteVar(), 1);
    EXPECT_EQ(code->nextQDCVar(), 1);
    EXPECT_EQ(code->nextQDCVar(), 2);
    // Two registers were handed out, yet the count is 3, because the unused number 0 is included.
    EXPECT_EQ(code->numQDCs(), 3);
    code->free();
}

TEST_F(PCodeTest, TheBufferGrowsByTheRequestAndAHundredOnlyWhenItMust) {
    PCode* code = PCode::new_();
    // Even a request for no words makes a buffer: 0 + 0 + 100 gives a capacity of 100.
    code->expandInstructions(0);
    EXPECT_EQ(code->capacity(), 100);
    for (int i = 0; i < 40; ++i) code->emit({opWord(PCodeOp::nop)});
    const PCodeWord* before = code->firstInstr();
    // 40 words in use plus 60 asked for is exactly 100, so the buffer neither grows nor moves and
    // earlier pointers into it stay good.
    EXPECT_EQ(code->expandInstructionsBy(60), before);
    EXPECT_EQ(code->capacity(), 100);
    // 40 + 61 is one word more than fits, so the capacity grows from 100 by 61 + 100 to 261. A
    // pointer taken before this call may no longer be used.
    code->expandInstructionsBy(61);
    EXPECT_EQ(code->capacity(), 261);
    EXPECT_EQ(*code->curSizePtr(), 40);
    code->free();
}

TEST_F(PCodeTest, StorageStartsEachActivationWithFalseGuardsAndDropsOnlyLargeContainers) {
    PCode* code = PCode::new_();
    // Reserves byte register 1 and container registers 1 and 2; the storage allocated below is
    // sized from these counts.
    code->nextByteVar();
    code->nextQDCVar();
    code->nextQDCVar();
    // Asking for a register before its storage exists gives null.
    EXPECT_EQ(code->getQdcFromRegister(1), nullptr);
    code->allocLocalStorage();
    RegisterFiles files = code->setStoragePtrsRealLongQdcByte();
    files.bytes[1] = 1;
    // Four doubles take 32 bytes, the largest size that is kept; the fifth double of the next
    // array takes it over that limit.
    QDC* small = qdcCreateDouble1DArray(4, nullptr);
    QDC* large = qdcCreateDouble1DArray(5, nullptr);
    ASSERT_EQ(small->bytesMalloced, 32);
    ASSERT_GT(large->bytesMalloced, 32);
    files.qdcs[1] = small;
    files.qdcs[2] = large;
    // A second activation: the guard set above must read false again, while the containers are
    // still in their registers.
    files = code->setStoragePtrsRealLongQdcByte();
    EXPECT_EQ(files.bytes[1], 0);
    code->freeLargeQDCs();
    EXPECT_EQ(code->getQdcFromRegister(1), small);
    EXPECT_EQ(code->getQdcFromRegister(2), nullptr);
    // Registers 1 and 2 are the ones reserved, so 3 lies past the end and -1 before the start;
    // both read as null.
    EXPECT_EQ(code->getQdcFromRegister(3), nullptr);
    EXPECT_EQ(code->getQdcFromRegister(-1), nullptr);
    code->free();  // frees the small container with the storage
}

// Each entry empties every register; a small scalar its register alone held waits as
// that register's spare, and the next create of its kind there takes it back as a new
// one would be: zero.
TEST_F(PCodeTest, EntryEmptiesRegistersAndKeepsTheirOwnSmallScalarsForReuse) {
    PCode* code = PCode::new_();
    for (int i = 0; i < 5; ++i) code->nextQDCVar();
    code->allocLocalStorage();
    RegisterFiles files = code->setStoragePtrsRealLongQdcByte();
    QDC* own = files.qdcs[1] = qdcCreateDoubleScalar(7);
    QDC* shared = files.qdcs[2] = qdcCreateDoubleScalar(8);
    // A second reference, so the register is not the sole holder and parking must release its
    // share instead of keeping the container as a spare.
    ++shared->refCount;
    // One element, but an array: the small size alone does not make it a spare.
    files.qdcs[3] = qdcCreateDouble1DArray(1, nullptr);
    files.qdcs[4] = qdcCreateStringScalar("text");
    QDC* count = files.qdcs[5] = qdcCreateLongScalar(3);
    code->parkLocalQDCs();
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(code->getQdcFromRegister(r), nullptr) << r;
    EXPECT_EQ(code->spareOfRegister(1), own);
    EXPECT_EQ(code->spareOfRegister(2), nullptr);
    // Of the two references the register's was dropped; the one left is the test's.
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(code->spareOfRegister(3), nullptr);
    EXPECT_EQ(code->spareOfRegister(4), nullptr);
    EXPECT_EQ(code->spareOfRegister(5), count);

    files = code->setStoragePtrsRealLongQdcByte();
    // Builds the two-word instruction, opcode and register, and runs its handler directly, without
    // an engine.
    const auto create = [&](PCodeOp op, PCodeWord reg) {
        const PCodeWord words[] = {opWord(op), reg};
        op == PCodeOp::create_real_scalar ? createRealScalar(words, files) : createIntScalar(words, files);
    };
    create(PCodeOp::create_real_scalar, 1);
    EXPECT_EQ(files.qdcs[1], own);
    // Starts at a value the check would reject, so a read that stores nothing cannot pass for
    // zero.
    double value = -1;
    qdcGetDoubleScalarValue(own, &value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(code->spareOfRegister(1), nullptr);
    // A spare of another kind stays for its own kind.
    create(PCodeOp::create_real_scalar, 5);
    EXPECT_NE(files.qdcs[5], count);
    EXPECT_EQ(code->spareOfRegister(5), count);
    code->free();  // frees the spares with the registers
    // The test's reference is the last one, since parking released the register's.
    qdcFree(shared);
}

// An output's value reaches the caller's register in place, shared or copied: never
// sharing a container that anyone but the callee's own registers could change.
TEST_F(PCodeTest, OutputsReachTheCallerInPlaceSharedOrCopied) {
    // The outcomes are told apart by pointer: the register keeps its old container, takes the
    // output's own, gets a third one, or ends up null.
    enum class Got { InPlace, Shared, Copied, Empty };
    struct Case {
        const char* what;
        QDC* (*reg)();    // the caller's register before
        bool calleeHolds; // a register of the callee holds the value too
        bool otherHolds;  // and someone else, who may write it in place
        bool noValue;     // the output was not reached
        Got got;
    };
    const auto none = []() -> QDC* { return nullptr; };
    const auto real = [] { return qdcCreateDoubleScalar(1); };
    // After the register maker, the three flags are calleeHolds, otherHolds and noValue. Only
    // "held elsewhere" must copy: its other holder could change the value later. "own Real" has
    // such a holder too, but there the number is written into the container the register already
    // has.
    const Case cases[] = {
        {"own Real", real, true, true, false, Got::InPlace},
        {"empty register", none, true, false, false, Got::Shared},
        {"held by the output alone", none, false, false, false, Got::Shared},
        {"held elsewhere", none, true, true, false, Got::Copied},
        {"an Int32 of its own", [] { return qdcCreateLongScalar(1); }, true, false, false, Got::Shared},
        {"not reached", real, true, false, true, Got::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PCode* callee = PCode::new_();
        callee->nextQDCVar();
        callee->allocLocalStorage();
        RegisterFiles files = callee->setStoragePtrsRealLongQdcByte();
        QDC* value = qdcCreateDoubleScalar(5);  // the output's reference
        if (c.calleeHolds) files.qdcs[1] = qdcRetain(value);
        if (c.otherHolds) qdcRetain(value);
        // Counted after all holders are set up: "held elsewhere" has 3 here, the output, the
        // callee's register and the other holder.
        const std::int32_t refs = value->refCount;
        QDC* before = c.reg();
        QDC* reg = before;
        PCode::handOutput(callee, c.noValue ? nullptr : value, reg);
        switch (c.got) {
        case Got::InPlace: EXPECT_EQ(reg, before); break;
        case Got::Shared: EXPECT_EQ(reg, value); break;
        case Got::Copied: EXPECT_TRUE(reg != value && reg != before); break;
        case Got::Empty: EXPECT_EQ(reg, nullptr); break;
        }
        // The comparison adds 1 for Shared alone: an empty register that shares takes the count
        // from 2 to 3. The other outcomes leave it as it was, so the output's own reference is not
        // consumed.
        EXPECT_EQ(value->refCount, refs + (c.got == Got::Shared));
        if (reg) {
            double got = 0;
            qdcGetDoubleScalarValue(reg, &got);
            EXPECT_EQ(got, 5);
            if (reg != value) {
                // A container other than the output's must belong to the caller's register alone.
                EXPECT_EQ(reg->refCount, 1);
            }
            qdcFree(reg);
        }
        // Each holder gives back its own reference: the other one here, the callee's register when
        // the callee is freed, and the output's last.
        if (c.otherHolds) qdcFree(value);
        callee->free();
        qdcFree(value);
    }
}

TEST_F(PCodeTest, ParameterListsAreMadeOnceAndReleasedWithTheCode) {
    PCode* code = PCode::new_();
    code->allocParms(2, 1);
    ParmList* inputs = code->actualInputParms();
    // The lists exist already, so the larger counts are ignored; the same list comes back and
    // still has 2 slots.
    code->allocParms(5, 5);
    EXPECT_EQ(code->actualInputParms(), inputs);
    EXPECT_EQ(inputs->count(), 2);
    QDC* value = qdcCreateDoubleScalar(2);
    inputs->at(1)->share(value);
    code->actualOutputParms()->at(1)->share(value);
    // Preparing the outputs releases the one held in slot 1: the count goes from 3 to 2, the
    // test's and the input slot's.
    EXPECT_TRUE(code->actualOutputParmsInitialized()->at(1)->hasNoValue());
    EXPECT_EQ(value->refCount, 2);
    code->free();
    EXPECT_EQ(value->refCount, 1);
    qdcFree(value);
}

TEST_F(PCodeTest, FreeingAnObjectTheCodeNamesUncompilesIt) {
    NPortDevice* kept = NPortDevice::new_()->name("Kept");
    NPortDevice* gone = NPortDevice::new_()->name("Gone");
    PCode* code = PCode::new_();
    const PCodeWord keptRef = code->refer(kept);
    const PCodeWord goneRef = code->refer(gone);
    // Naming an object again yields the index it already has instead of a second entry.
    EXPECT_EQ(code->refer(gone), goneRef);
    const PCodeWord exec = opWord(PCodeOp::exec_device);
    code->emit({exec, keptRef, exec, goneRef, opWord(PCodeOp::end_of_code)});
    // Freed while the code still names it; the code hears of this, marks itself uncompiled and
    // clears the entry, leaving the other index valid.
    gone->free();
    EXPECT_TRUE(code->isUncompiled());
    EXPECT_EQ(code->refs().object(goneRef), nullptr);
    EXPECT_EQ(code->refs().object(keptRef), kept);
    // The code still lists, and its linked form traps where it names the freed object.
    EXPECT_EQ(listCode(code->words(), code->refs()),
              "    000: exec_device <Kept>\n    002: exec_device <?1>\n    004: end_of_code\n");
    const LinkedCode linked = linkCode(code->words(), {}, code->refs());
    EXPECT_FALSE(linked.isTrap(linked.instrs()[0]));
    // Linked instructions are counted one by one, so the exec_device at word 2 is number 1 here.
    EXPECT_TRUE(linked.isTrap(linked.instrs()[1]));
    code->free();
    // The code asked to hear of no more frees.
    kept->free();
}

// Each pin object gets one transfer naming its position on the context: every input
// a register of its own, which its output then carries; an output the register that
// feeds it.
TEST_F(PCodeTest, ContextPinObjectsWriteTheirTransfersIntoTheCodeBuffer) {
    Context* ctx = Context::new_();
    ctx->addInput()->name("A");
    ctx->addInput()->name("B");
    ctx->addOutput()->name("X");
    PCode* code = PCode::new_();
    EXPECT_TRUE(genPinObjectInto(*code, ctx->inputBufferAt(1)));
    EXPECT_TRUE(genPinObjectInto(*code, ctx->inputBufferAt(2)));
    // Stands in for whatever would feed the output. The number is set directly and not reserved
    // from the code, so numQDCs below still counts just the two inputs and register 0.
    ctx->outputBufferAt(1)->inputTerminal()->qdcReg(40);
    EXPECT_TRUE(genPinObjectInto(*code, ctx->outputBufferAt(1)));
    code->emit({opWord(PCodeOp::end_of_code)});
    // Each transfer takes three words, opcode, position and register, hence the indices 0, 3, 6
    // and 9.
    EXPECT_EQ(listCode(code->words(), code->refs()),
              "    000: xfer_input_parm_to_qdc parm:1 qdc:1\n    003: xfer_input_parm_to_qdc parm:2 qdc:2\n"
              "    006: xfer_qdc_to_output_parm parm:1 qdc:40\n    009: end_of_code\n");
    EXPECT_EQ(ctx->inputBufferAt(2)->qdcReg(), 2);
    EXPECT_EQ(code->numQDCs(), 3);
    // Any other object is left to write its own code.
    EXPECT_FALSE(genPinObjectInto(*code, ctx));
    code->free();
    ctx->free();
}

TEST(CompileStats, TheReportChoosesItsUnitFromTheTotal) {
    struct Case {
        CompileStats stats;
        const char* report;
    } cases[] = {
        {{0.001, 0.002, 0.003, 0.004, 0, 0},
         "build graph:   1000 us,  10%\nsplit graph:   2000 us,  20%\nsort graph:    3000 us,  30%\n"
         "guard graph:   4000 us,  40%\nexpand jct:       0 us,   0%\ngen pcode:        0 us,   0%\n"
         "total:        10000 us\n"},
        {{0.5, 0, 0, 0, 0, 1.5},
         "build graph:    500 ms,  25%\nsplit graph:      0 ms,   0%\nsort graph:       0 ms,   0%\n"
         "guard graph:      0 ms,   0%\nexpand jct:       0 ms,   0%\ngen pcode:     1500 ms,  75%\n"
         "total:         2000 ms\n"},
        {{10, 0, 0, 0, 10, 0},
         "build graph:     10 s,  50%\nsplit graph:      0 s,   0%\nsort graph:       0 s,   0%\n"
         "guard graph:      0 s,   0%\nexpand jct:      10 s,  50%\ngen pcode:        0 s,   0%\n"
         "total:           20 s\n"},
    };
    // The times are in seconds, listed in the order of the report's rows. The first case adds up
    // to 0.010 s and prints as 10000 us, the second to 2 s as 2000 ms, the third to 20 s.
    // Percentages are of that total, so 0.5 of 2 s is 25%.
    for (const Case& c : cases) EXPECT_EQ(compileStatsReport(c.stats), c.report);
}

}  // namespace
}  // namespace qel
