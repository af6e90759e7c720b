#pragma once

// The compiled form of one context and the driver that makes it. The code buffer holds
// the context's program as words ending with end_of_code; the register files, the
// parameter lists through which a caller hands containers to the context, and the
// table of objects the code names live with it, so that every call of the context
// uses the same storage.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/coderefs.h"
#include "engine/guardcache.h"
#include "engine/parmlist.h"
#include "engine/pcodeop.h"
#include "runtime/object.h"

struct QDC;

namespace qel {

class CompileJob;
class ExprNode;
class NPortDevice;
class RunCode;
class Terminal;
struct FuncTableRow;

// The register files of an activation. Beside each data-container register, the
// container it held when the context was last entered, kept for reuse (nil when none).
struct RegisterFiles {
    double* reals;
    std::int32_t* longs;
    QDC** qdcs;
    std::uint8_t* bytes;
    QDC** spares = nullptr;
};

class PCode : public Object {
    QEL_CLASS(PCode, Object)
public:
    static constexpr std::int32_t firstBufferGrowth = 500;
    // A container holding more data than this is large (freeLargeQDCs).
    static constexpr std::int32_t largeQdcBytes = 32;

    // Runs the pipeline over numObjects objects and answers the new code. A phase that
    // raises frees what was built and raises the same number again.
    static PCode* generate(CompileJob& job, std::int32_t numObjects, bool fromStart);

    // Out of line: the kept decoded form is known only there.
    PCode();
    ~PCode() override;
    Object* initialize() override;
    Object* free() override;

    // The code buffer: grow before writing n words at the emit position.
    PCodeWord* expandInstructionsBy(std::int32_t n);
    PCodeWord* expandInstructions(std::int32_t n);
    PCodeWord* firstInstr() { return code_.data(); }
    std::int32_t* curSizePtr() { return &used_; }
    std::int32_t capacity() const { return static_cast<std::int32_t>(code_.size()); }
    std::span<const PCodeWord> words() const { return {code_.data(), static_cast<std::size_t>(used_)}; }
    // Appends words, growing the buffer as needed.
    PCode* emit(std::span<const PCodeWord> words);
    PCode* emit(std::initializer_list<PCodeWord> words) { return emit(std::span<const PCodeWord>(words)); }
    // The reference-table index of an object or function row that code names. Freeing
    // a named object uncompiles the code: the object's entries then name nothing.
    std::int32_t refer(NPortDevice* object);
    // A pin goes with its object, whose pin changes uncompile its context.
    std::int32_t refer(Terminal* pin);
    // A formula node goes with the object that owns it.
    std::int32_t refer(ExprNode* node);
    std::int32_t refer(const FuncTableRow* row) { return refs_.add(row); }
    // The owner of declared variables: an object as above, or a library or the global
    // declarations' class, which outlive the program's code.
    std::int32_t referOwner(Object* owner);
    const CodeRefs& refs() const { return refs_; }
    bool isUncompiled() const { return uncompiled_; }
    PCode* referenceFreed(NPortDevice* object);

    // Registers handed out: real and long from 0, byte and data-container from 1 (0 is
    // never handed out).
    std::int32_t nextRealVar() { return numReals_++; }
    std::int32_t nextLongVar() { return numLongs_++; }
    std::int32_t nextByteVar() { return numBytes_++; }
    std::int32_t nextQDCVar() { return numQDCs_++; }
    std::int32_t numReals() const { return numReals_; }
    std::int32_t numLongs() const { return numLongs_; }
    std::int32_t numBytes() const { return numBytes_; }
    std::int32_t numQDCs() const { return numQDCs_; }
    bool genDebugInstr() const { return genDebugInstr_; }
    // The guards of the compile in progress; emptied once its code is generated.
    GuardCache& guardCache() { return guardCache_; }
    void freeGuardCache() { guardCache_.clear(); }

    // Parameter lists, made once with the context's pin counts.
    void allocParms(std::int32_t numInputs, std::int32_t numOutputs);
    ParmList* actualInputParms() const { return inputs_.get(); }
    ParmList* actualOutputParms() const { return outputs_.get(); }
    ParmList* actualInputParmsInitialized();
    ParmList* actualOutputParmsInitialized();

    // Register storage, made once before a run and kept until free.
    void allocLocalStorage();
    bool hasLocalStorage() const { return storageMade_; }
    // The files of an activation; every byte register starts false.
    RegisterFiles setStoragePtrsRealLongQdcByte();
    // Nil for a register outside the file or before the storage exists.
    QDC* getQdcFromRegister(std::int32_t reg) const;
    void clearQdcRegister(std::int32_t reg);
    // Empties every data-container register, as each entry of the context does; a
    // small scalar held by its register alone stays as that register's spare, so the
    // next activation reuses it instead of making a new one.
    void parkLocalQDCs();
    // The same for the listed registers alone.
    void parkLocalQDCs(const std::vector<std::int32_t>& registers);
    QDC* spareOfRegister(std::int32_t reg) const;
    // Puts the value an activation of callee left on an output (nil for none) into a
    // caller's register. The register's own scalar takes it in place where it can; else
    // the register shares it where its only other holders are the output and callee's
    // registers, which the next entry empties before writing; else it gets a copy, which
    // no other holder can change under it.
    static void handOutput(const PCode* callee, QDC* value, QDC*& reg);
    void freeLocalQDCs();
    void freeLargeQDCs();
    void freeLocalStorage();

    // The decoded form that calls from outside compiled code run, kept from call to
    // call: it goes with this code, which an edit of the context replaces. Nil when
    // none is kept, or once an object the code names has been freed.
    RunCode* keptRunCode() const { return uncompiled_ ? nullptr : kept_.get(); }
    RunCode* keepRunCode(std::unique_ptr<RunCode> run);

    // The listing goes to the p-code trace.
    void printPCode() const;

private:
    void parkQDC(std::size_t r);
    std::vector<PCodeWord> code_;
    std::int32_t used_ = 0;
    std::int32_t numReals_ = 0;
    std::int32_t numLongs_ = 0;
    std::int32_t numBytes_ = 1;
    std::int32_t numQDCs_ = 1;
    bool genDebugInstr_ = false;
    bool storageMade_ = false;
    bool uncompiled_ = false;
    CodeRefs refs_;
    // The objects asked to tell of their free, each with its reference (which names
    // nothing once the object has told), and the formula nodes named by their owners:
    // only these pointers are followed, never a named node itself.
    struct Watched {
        std::int32_t ref;
        NPortDevice* object;
    };
    std::vector<Watched> watched_;
    std::unordered_multimap<const NPortDevice*, const ExprNode*> nodeOwners_;
    std::unique_ptr<ParmList> inputs_;
    std::unique_ptr<ParmList> outputs_;
    std::vector<double> reals_;
    std::vector<std::int32_t> longs_;
    std::vector<std::uint8_t> bytes_;
    std::vector<QDC*> qdcs_;
    std::vector<QDC*> spares_;
    GuardCache guardCache_;
    std::unique_ptr<RunCode> kept_;
};

}  // namespace qel
