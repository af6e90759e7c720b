/*
 * Turns listing text into code words and runs each instruction directly through its C++ function.
 * A test fills registers with the set functions, calls run, runInOrder or raises, and reads the
 * results back through the typed readers. The registers are the slots of qdcs_, and files_ points
 * at those same slots, so the readers see what an instruction left there. A filled register holds
 * a reference to its container, given back when the register is set again or the machine is
 * destroyed.
 */
#include "engine/tests/valuemachine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/tests/pcodeassembler.h"
#include "engine/valueinstr.h"
#include "runtime/escapeframe.h"
#include "runtime/qdc.h"

namespace qel {

// files_ keeps a raw pointer into the vector, so qdcs_ must never be resized after this.
ValueMachine::ValueMachine() : qdcs_(numQdcs, nullptr) { files_.qdcs = qdcs_.data(); }

ValueMachine::~ValueMachine() {
    for (QDC*& q : qdcs_) q = qdcFree(q);
}

bool ValueMachine::run(const std::string& text) { return runInOrder({text}); }

bool ValueMachine::runInOrder(const std::vector<std::string>& texts) {
    AsmSymbols symbols;
    // Maps a name to its position in refNames, so that table must follow the order of the entries
    // in refs. The first match wins: in {"a", "b", "a"}, "a" gives 0. An unknown name throws
    // during assembly, before any instruction has run.
    symbols.ref = [this](const std::string& name) -> PCodeWord {
        for (std::size_t i = 0; i < refNames.size(); ++i)
            if (refNames[i] == name) return static_cast<PCodeWord>(i);
        throw std::runtime_error("no reference named " + name);
    };
    std::vector<PCodeWord> words;
    // Offsets rather than pointers, because words may move its storage as it grows. If the first
    // text takes 3 words and the second 4, starts is {0, 3} and words ends up with 8, counting
    // end_of_code.
    std::vector<std::size_t> starts;
    for (const std::string& text : texts) {
        starts.push_back(words.size());
        const std::vector<PCodeWord> one = assembleListing("    000: " + text + "\n", symbols);
        words.insert(words.end(), one.begin(), one.end());
    }
    // As in generated code, the last instruction is followed by another.
    words.push_back(opWord(PCodeOp::end_of_code));
    bool jumps = false;
    // Addresses are taken only now that words has stopped growing. A jump answered by an earlier
    // instruction skips nothing and is overwritten by the next answer; an empty list answers
    // false.
    for (std::size_t i = 0; i < texts.size(); ++i) jumps = execute(words.data() + starts[i], texts[i]);
    return jumps;
}

// The opcode in ip[0] picks the function, which gets the address of the whole instruction. Some
// also take trigMode, current, refs or names, so a test must set those members before the run. The
// text serves only the error message.
bool ValueMachine::execute(const PCodeWord* ip, const std::string& text) {
    RegisterFiles& r = files_;
    switch (static_cast<PCodeOp>(ip[0])) {
    case PCodeOp::create_real_scalar: createRealScalar(ip, r); break;
    case PCodeOp::create_int_scalar: createIntScalar(ip, r); break;
    case PCodeOp::create_complex_scalar: createComplexScalar(ip, r); break;
    case PCodeOp::create_pcomplex_scalar: createPComplexScalar(ip, r); break;
    case PCodeOp::create_cstring_scalar: createCStringScalar(ip, r); break;
    case PCodeOp::create_real_1darray: createReal1DArray(ip, r); break;
    case PCodeOp::create_int_1darray: createInt1DArray(ip, r); break;
    case PCodeOp::create_waveform: createWaveform(ip, r); break;
    case PCodeOp::create_spectrum: createSpectrum(ip, r); break;
    case PCodeOp::create_libCont_scalar: createLibContScalar(ip, r); break;
    case PCodeOp::xfer_real_lit_to_qdc: xferRealLitToQdc(ip, r); break;
    case PCodeOp::xfer_int_lit_to_qdc: xferIntLitToQdc(ip, r); break;
    case PCodeOp::xfer_string_lit_to_qdc: xferStringLitToQdc(ip, r); break;
    case PCodeOp::assign_real: assignReal(ip, r); break;
    case PCodeOp::assign_int: assignInt(ip, r); break;
    case PCodeOp::real_to_int: realToInt(ip, r); break;
    case PCodeOp::real_to_int_truncate: realToIntTruncate(ip, r); break;
    case PCodeOp::int_to_real: intToReal(ip, r); break;
    case PCodeOp::int_to_complex: intToComplex(ip, r); break;
    case PCodeOp::real_to_complex: realToComplex(ip, r); break;
    case PCodeOp::int_to_pcomplex: intToPComplex(ip, r); break;
    case PCodeOp::real_to_pcomplex: realToPComplex(ip, r); break;
    case PCodeOp::xfer_reals_to_Cpx: xferRealsToCpx(ip, r); break;
    case PCodeOp::xfer_reals_to_Pcx: xferRealsToPcx(ip, r, trigMode); break;
    case PCodeOp::math3_real_scalar: math3RealScalar(ip, r); break;
    case PCodeOp::math3_int_scalar: math3IntScalar(ip, r); break;
    case PCodeOp::math3_complex_scalar: math3ComplexScalar(ip, r); break;
    case PCodeOp::math3_pcomplex_scalar: math3PComplexScalar(ip, r); break;
    case PCodeOp::math3_real_array1d: math3RealArray1d(ip, r); break;
    case PCodeOp::func_real_scalar: funcRealScalar(ip, r, trigMode); break;
    case PCodeOp::func_int_scalar: funcIntScalar(ip, r); break;
    case PCodeOp::func_complex_scalar: funcComplexScalar(ip, r); break;
    case PCodeOp::func_pcomplex_scalar: funcPComplexScalar(ip, r, trigMode); break;
    case PCodeOp::func_real_array: funcRealArray(ip, r, trigMode); break;
    case PCodeOp::func_int_array: funcIntArray(ip, r); break;
    case PCodeOp::func_waveform: funcWaveform(ip, r); break;
    case PCodeOp::func_spectrum: funcSpectrum(ip, r); break;
    case PCodeOp::int_array_access: intArrayAccess(ip, r); break;
    case PCodeOp::real_array_access: realArrayAccess(ip, r); break;
    case PCodeOp::assign_real_array: assignRealArray(ip, r); break;
    case PCodeOp::assign_int_array: assignIntArray(ip, r); break;
    case PCodeOp::eval_expr_node: evalExprNode(ip, r, refs, current); break;
    case PCodeOp::eval_cast: evalCast(ip, r); break;
    case PCodeOp::eval_array_slice: evalArraySlice(ip, r); break;
    case PCodeOp::eval_build_array: evalBuildArray(ip, r); break;
    case PCodeOp::eval_record_slice: evalRecordSlice(ip, r); break;
    case PCodeOp::eval_assign_array_slice: evalAssignArraySlice(ip, r, current); break;
    case PCodeOp::eval_assign_record_slice: evalAssignRecordSlice(ip, r, current); break;
    case PCodeOp::eval_assign_function: evalAssignFunction(ip, r); break;
    // Neither this case nor the next has a break: both functions are relied on to leave by a
    // raise.
    case PCodeOp::eval_error: evalError(ip);
    case PCodeOp::formula_yacc_error: formulaYaccError(ip);
    case PCodeOp::comObjGetProp: comObjGetProp(ip, r); break;
    case PCodeOp::get_global_by_name: getGlobalByName(ip, r, current); break;
    case PCodeOp::get_global_by_name_NO_COPY: getGlobalByNameNoCopy(ip, r, current); break;
    case PCodeOp::eval_assign_global: evalAssignGlobal(ip, r, current, names); break;
    case PCodeOp::set_eval_assign_global: setEvalAssignGlobal(ip, r, current); break;
    case PCodeOp::eval_assign_global_NO_SET_DEFPROP: evalAssignGlobalNoSetDefProp(ip, r, current, names); break;
    case PCodeOp::xfer_declVar: xferDeclVar(ip, r, refs, names); break;
    case PCodeOp::xfer_qdc_to_declVar: xferQdcToDeclVar(ip, r, refs); break;
    case PCodeOp::xfer_qdc_to_declVar_NO_SET_DEFPROP: xferQdcToDeclVarNoSetDefProp(ip, r, refs); break;
    case PCodeOp::get_Library_by_name: getLibraryByName(ip, r); break;
    case PCodeOp::branch_if_container_false: return branchIfContainerFalse(ip, r);
    case PCodeOp::eval_triadic: return evalTriadicJumps(ip, r);
    default: throw std::runtime_error("not a value instruction: " + text);
    }
    return false;
}

// The handler copies the message and information lines out of the shared error state before
// errClear wipes it for the next instruction. Without a raise, r keeps its defaults and code stays
// 0.
RaisedInfo ValueMachine::raises(const std::string& text) {
    RaisedInfo r;
    escGuard([&] { run(text); },
             [&](int code) { r = {code, errorState.errorMessageBuffer, errorInfoLines()}; });
    errClear();
    return r;
}

// As in the other set functions, the old container is released before its pointer is overwritten;
// otherwise setting a register twice would leak the first one.
void ValueMachine::setReal(int r, double v) {
    qdcFree(reg(r));
    reg(r) = qdcCreateDoubleScalar(v);
}

void ValueMachine::setInt(int r, std::int32_t v) {
    qdcFree(reg(r));
    reg(r) = qdcCreateLongScalar(v);
}

void ValueMachine::setComplex(int r, double re, double im) {
    qdcFree(reg(r));
    reg(r) = qdcCreateComplexScalar(re, im);
}

void ValueMachine::setPComplex(int r, double mag, double phase) {
    qdcFree(reg(r));
    reg(r) = qdcCreatePComplexScalar(mag, phase);
}

void ValueMachine::setText(int r, const char* text) {
    qdcFree(reg(r));
    reg(r) = qdcCreateStringScalar(text);
}

void ValueMachine::setReals(int r, std::initializer_list<double> values) {
    qdcFree(reg(r));
    reg(r) = qdcCreateDouble1DArray(static_cast<std::int32_t>(values.size()), values.begin());
}

void ValueMachine::setInts(int r, std::initializer_list<std::int32_t> values) {
    qdcFree(reg(r));
    reg(r) = qdcCreateLong1DArray(static_cast<std::int32_t>(values.size()), values.begin());
}

void ValueMachine::setWaveform(int r, const std::vector<double>& samples, double lower, double upper) {
    qdcFree(reg(r));
    reg(r) = qdcCreateWaveform(static_cast<std::int32_t>(samples.size()), lower, upper, QDC_LINEAR, samples.data());
}

void ValueMachine::share(int to, int from) {
    qdcFree(reg(to));
    reg(to) = reg(from);
    // Two registers now name one container and each will pass it to qdcFree, so the count must
    // cover both. The register from must hold a container and differ from to, whose content has
    // already been released.
    ++reg(from)->refCount;
}

double ValueMachine::real(int r) const {
    double v = 0;
    // The getter answers 0 for success. EXPECT_EQ records a failure but lets the test run on, so
    // the caller still gets a value.
    EXPECT_EQ(qdcGetDoubleScalarValue(qdcs_[r], &v), 0) << "register " << r << " holds no Real";
    return v;
}

std::int32_t ValueMachine::integer(int r) const {
    std::int32_t v = 0;
    EXPECT_EQ(qdcGetLongScalarValue(qdcs_[r], &v), 0) << "register " << r << " holds no Int32";
    return v;
}

std::vector<double> ValueMachine::reals(int r) const {
    const QDC* q = qdcs_[r];
    // Tested from the outside in, so an empty register or a value without an element type is
    // reported before anything is read through it. The test continues with an empty vector.
    if (!q || !q->vs || !q->vs->element || q->vs->element->kind != QEL_DOUBLE) {
        ADD_FAILURE() << "register " << r << " holds no Real array";
        return {};
    }
    const auto* x = static_cast<const double*>(q->data);
    // Pointers do not convert to double, so these braces pick the vector's range constructor and
    // copy curNumElements values. The braces in pair list two values instead.
    return {x, x + q->vs->curNumElements};
}

std::vector<std::int32_t> ValueMachine::ints(int r) const {
    const QDC* q = qdcs_[r];
    if (!q || !q->vs || !q->vs->element || q->vs->element->kind != QEL_LONG) {
        ADD_FAILURE() << "register " << r << " holds no Int32 array";
        return {};
    }
    const auto* x = static_cast<const std::int32_t*>(q->data);
    return {x, x + q->vs->curNumElements};
}

std::vector<double> ValueMachine::pair(int r) const {
    const QDC* q = qdcs_[r];
    // A scalar has its kind on vs itself, not on vs->element as the arrays above do. Both complex
    // kinds come back as two plain doubles, so the caller must know which kind it expects.
    if (!q || (q->vs->kind != QEL_COMPLEX && q->vs->kind != QEL_PCOMPLEX)) {
        ADD_FAILURE() << "register " << r << " holds no complex scalar";
        return {};
    }
    const auto* x = static_cast<const double*>(q->data);
    return {x[0], x[1]};
}

}  // namespace qel
