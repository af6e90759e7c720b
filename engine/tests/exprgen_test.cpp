/*
 * Compiles small formulas and compares the p-code with exact text listings, so a change in
 * instruction choice, register numbering or order shows up; nothing here runs the code. The
 * fixture parses a formula, infers types from the pin table, lets ExprGen write into a new PCode,
 * then lists and links the words. The tests look at that text, those words or the link result.
 * Inputs take registers 1 to 10, so the first register a formula makes is 11. Later tests use
 * counts, a very long chain and random formulas, and the last one checks how code refers to nodes
 * and contexts.
 */
#include "engine/exprgen.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/codelinker.h"
#include "engine/codelister.h"
#include "engine/coderefs.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "engine/tests/declaringscope.h"
#include "expr/tests/evalfixture.h"
#include "model/context.h"
#include "runtime/testsupport/raised.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(EvalScope, nullptr);

namespace {

// One name the test formulas may use. The order of the table fixes the registers: a is 1, b is 2,
// and so on to u at 9 and t at 10. Adding an input, even at the end, moves the first free register
// from 11 to 12 and so changes the listings that make registers; adding an output moves no number.
struct Pin {
    const char* name;
    // A function and not an object, because a new symbol table is filled for each generated
    // formula and gets its own type from the call.
    InferredType* (*type)();  // nil: not typed
    bool output = false;      // no register
};

// The inputs in register order from 1, then the outputs, which have no register.
const Pin pins[] = {
    {"a", &InferredType::newIntScalar},   {"b", &InferredType::newIntScalar},
    {"r", &InferredType::newRealScalar},  {"y", &InferredType::newRealScalar},
    {"v", &InferredType::newRealArray1D}, {"w", &InferredType::newWaveform},
    {"c", &InferredType::newComplexScalar}, {"p", &InferredType::newPComplexScalar},
    {"u", &InferredType::newAnyAny},      {"t", &InferredType::newCStringScalar},
    {"x", nullptr, true},                 {"z", nullptr, true},
    {"o", &InferredType::newRealScalar, true}, {"n", &InferredType::newNilNil, true},
};

// A formula with the exact listing it must give. The number before an instruction is its word
// offset, so lengths can be read off: create_real_scalar at 000 followed by 002 takes two words,
// its opcode and a register, and math3_real_scalar from 012 to 017 takes five. An instruction that
// changes length shifts the offsets after it.
struct Golden {
    std::int16_t mode;
    const char* formula;
    const char* listing;
};

class ExprGenTest : public ::testing::Test {
protected:
    // The variable g is looked up in two places. Its entry in declared lets inference find it as a
    // Real, while the context is what the generated xfer_declVar instructions refer to. Both must
    // be set for g to generate.
    void SetUp() override {
        scope->context = context;
        scope->declared["g"] = Real::new_()->realValue(2.5);
    }
    // The context is freed through the fixture's own pointer, because a test may have set
    // scope->context to nil by then.
    void TearDown() override {
        scope->free();
        context->free();
    }

    struct Generated {
        std::string listing;   // or "error N: message"
        // A copy, since the PCode that held the words is freed before generate returns.
        std::vector<PCodeWord> words;
        // Starts false and turns true only after linking, so a formula that raises anywhere on the
        // way also counts as not clean.
        bool linksClean = false;
    };

    // The checks are EXPECT and not ASSERT, so one changed listing doesn't hide the cases after
    // it. A case must also link, which holds even for formulas whose code ends in eval_error: that
    // is an ordinary instruction, not a link trap.
    void expectListings(std::initializer_list<Golden> cases) {
        for (const Golden& c : cases) {
            const Generated g = generate(c.mode, c.formula);
            EXPECT_EQ(g.listing, c.listing) << c.mode << " " << c.formula;
            EXPECT_TRUE(g.linksClean) << c.mode << " " << c.formula;
        }
    }

    std::vector<PCodeWord> words(std::int16_t mode, const char* formula) { return generate(mode, formula).words; }

    // The listing of the formula's code, and whether it links without a trap.
    Generated generate(std::int16_t mode, const char* formula, bool genericOnly = false, std::int16_t parseMode = 0) {
        // A parseMode of 0 means the formula is parsed in the mode it is generated for. A
        // different one lets a test hand the generator a tree that its own mode's parser might not
        // build.
        ModeScope m(parseMode ? parseMode : mode);
        Generated out;
        PCode* code = PCode::new_();
        TermSymTab* types = TermSymTab::new_();
        RegisterTable regs;
        for (const Pin& pin : pins) {
            // Outputs are entered here as well, so inference knows them; x and z go in with a nil
            // type.
            types->atNamePutValueOwnedDirty(pin.name, pin.type ? pin.type() : nullptr, 1, 0);
            // An output gets register 0 as its mark for having none yet. It can surface in a
            // listing: reading the unset n gives convert_nil_to_Real_0 with qdcOld:0, placed after
            // the eval_error that is reached first.
            regs.atNamePutValue(pin.name, pin.output ? 0 : code->nextQDCVar());
        }
        // Declared outside the guard so that the tree is still freed when inference, generation or
        // linking raises. It stays nil if the parse itself raises.
        Object* tree = nullptr;
        escGuard(
            [&] {
                tree = SymbolicExpr::parseIsIOAllowGuzinta(formula, false, true);
                // The switch must come after the parse and before inference, so that both
                // inference and generation see the mode under test.
                setCompatMode(mode);
                auto* root = static_cast<ExprNode*>(tree);
                root->inferTypesWith(types);
                ExprGen(*code, regs).genericOnly(genericOnly).genPCodeInto(root);
                // The listing is taken while the tree is alive, because call instructions refer to
                // their nodes through refs and are listed as <ExprNode>.
                out.listing = listCode(code->words(), code->refs());
                out.words.assign(code->words().begin(), code->words().end());
                const LinkedCode linked = linkCode(code->words(), {0, 1, code->numQDCs()}, code->refs());
                // Reached only if linkCode returned; a raise from it goes to the handler below and
                // leaves the flag false.
                out.linksClean = true;
                // The last linked instruction is left out of the check, as the formula's code is
                // linked without a return of its own. Writing the bound as i + 1 < size also keeps
                // an empty list from wrapping the unsigned size below zero.
                for (std::size_t i = 0; i + 1 < linked.instrs().size(); ++i)
                    if (linked.isTrap(linked.instrs()[i])) out.linksClean = false;
            },
            [&](int n) {
                // The message must be read before errClear. It replaces a listing already taken,
                // so an error while linking shows up as text starting with "error" and not as a
                // plausible listing.
                out.listing = "error " + std::to_string(n) + ": " + errorState.errorMessageBuffer;
                errClear();
            });
        if (tree) tree->free();
        types->free();
        code->free();
        return out;
    }

    // These three are initialized in the order written, and root takes scope, so scope must stay
    // above it.
    Context* context = Context::new_();
    DeclaringScope* scope = DeclaringScope::new_();
    ScopeAsRoot root{scope};
};

// Code for both operands comes first, then the conversions, then the create of the result, then
// the operation. In a DIV 2 the literal on the right therefore gets register 11 and the converted
// a gets 12, although a stands on the left. Comparisons follow their operands for the instruction
// but not for the result: r > 100 works on Reals and creates an int scalar.
TEST_F(ExprGenTest, TypedFormulasKeepArithmeticInRegisters) {
    // A formula of several statements that ends in a value copies it to a new register and passes
    // that through comObjGetProp: in x = r; x + 1 the sum in 13 goes to 14 and then to 15. A
    // single typed result such as that of a+r stays where the operation put it.
    expectListings({
        // An input alone is its own register.
        {COMPAT_50, "a", ""},
        {COMPAT_50, "a+r",
         "    000: create_real_scalar qdc:11\n"
         "    002: int_to_real qdc:11 qdc:1\n"
         "    005: create_real_scalar qdc:12\n"
         "    007: math3_real_scalar op#1 qdc:12 qdc:11 qdc:3\n"},
        // Integer division runs in reals and is truncated.
        {COMPAT_50, "a DIV b",
         "    000: create_real_scalar qdc:11\n"
         "    002: int_to_real qdc:11 qdc:1\n"
         "    005: create_real_scalar qdc:12\n"
         "    007: int_to_real qdc:12 qdc:2\n"
         "    010: create_real_scalar qdc:13\n"
         "    012: math3_real_scalar op#81 qdc:13 qdc:11 qdc:12\n"
         "    017: create_int_scalar qdc:14\n"
         "    019: real_to_int_truncate qdc:14 qdc:13\n"},
        // An Int32 literal taken as a Real is written as that Real.
        {COMPAT_50, "r > 100",
         "    000: create_real_scalar qdc:11\n"
         "    002: xfer_real_lit_to_qdc qdc:11 #100\n"
         "    006: create_int_scalar qdc:12\n"
         "    008: math3_int_scalar op#7 qdc:12 qdc:3 qdc:11\n"},
        {COMPAT_50, "a DIV 2",
         "    000: create_real_scalar qdc:11\n"
         "    002: xfer_real_lit_to_qdc qdc:11 #2\n"
         "    006: create_real_scalar qdc:12\n"
         "    008: int_to_real qdc:12 qdc:1\n"
         "    011: create_real_scalar qdc:13\n"
         "    013: math3_real_scalar op#81 qdc:13 qdc:12 qdc:11\n"
         "    018: create_int_scalar qdc:14\n"
         "    020: real_to_int_truncate qdc:14 qdc:13\n"},
        {COMPAT_50, "r < w",
         "    000: create_int_scalar qdc:11\n"
         "    002: math3_real_array1d op#9 qdc:11 qdc:3 qdc:6\n"},
        {COMPAT_50, "c + a",
         "    000: create_complex_scalar qdc:11\n"
         "    002: int_to_complex qdc:11 qdc:1\n"
         "    005: create_complex_scalar qdc:12\n"
         "    007: math3_complex_scalar op#15 qdc:12 qdc:7 qdc:11\n"},
        {COMPAT_50, "p * r",
         "    000: create_pcomplex_scalar qdc:11\n"
         "    002: real_to_pcomplex qdc:11 qdc:3\n"
         "    005: create_pcomplex_scalar qdc:12\n"
         "    007: math3_pcomplex_scalar op#21 qdc:12 qdc:8 qdc:11\n"},
        {COMPAT_50, "v * a",
         "    000: create_real_scalar qdc:11\n"
         "    002: int_to_real qdc:11 qdc:1\n"
         "    005: create_real_1darray qdc:12\n"
         "    007: math3_real_array1d op#3 qdc:12 qdc:5 qdc:11\n"},
        // A declared variable is read from its context.
        {COMPAT_50, "g",
         "    000: xfer_declVar to qdc 11 <Context> len:1 g\n"},
        {COMPAT_4X, "g = r",
         "    000: create_real_scalar qdc:11\n"
         "    002: assign real l <- r qdc:11 qdc:3\n"
         "    005: xfer_qdc to declVar  qdc:11 <Context> len:1 g\n"},
        // The assigned output is rebound: the next statement reads register 11.
        {COMPAT_4X, "x = r; x + 1",
         "    000: create_real_scalar qdc:11\n"
         "    002: assign real l <- r qdc:11 qdc:3\n"
         "    005: create_real_scalar qdc:12\n"
         "    007: xfer_real_lit_to_qdc qdc:12 #1\n"
         "    011: create_real_scalar qdc:13\n"
         "    013: math3_real_scalar op#1 qdc:13 qdc:11 qdc:12\n"
         "    018: copy from reg 13 to reg 14\n"
         "    021: comObjGetProp or addRef qdcNew:15 qdcOld:14\n"},
        // The element goes into a copy of the input; the later read sees the copy.
        {COMPAT_50, "v[a] = r; v[1]",
         "    000: create_real_scalar qdc:11\n"
         "    002: copy from reg 5 to reg 12\n"
         "    005: assign real array: result:11 lhs array: 12 #dims 1 at qdc:1 qdc:3\n"
         "    011: create_int_scalar qdc:13\n"
         "    013: xfer_int_lit_to_qdc qdc:13 #1\n"
         "    016: create_real_scalar qdc:14\n"
         "    018: real_array_access result:14 array:12 qdc:13 qdc:0 \n"
         "    023: copy from reg 14 to reg 15\n"
         "    026: comObjGetProp or addRef qdcNew:16 qdcOld:15\n"},
        {COMPAT_50, "(1, @2)",
         "    000: create_int_scalar qdc:11\n"
         "    002: xfer_int_lit_to_qdc qdc:11 #1\n"
         "    005: create_int_scalar qdc:12\n"
         "    007: xfer_int_lit_to_qdc qdc:12 #2\n"
         "    010: create_pcomplex_scalar qdc:13\n"
         "    012: xfer_reals_to_Pcx res:13 real:11 imag:12 \n"},
        // Typed outputs read before they are set raise when reached; nothing reads as 0.
        {COMPAT_50, "o",
         "    000: eval_error 3 len:1 o\n"},
        {COMPAT_50, "n",
         "    000: eval_error 3 len:1 n\n"
         "    004: convert_nil_to_Real_0 qdcOld:0 qdcNew:11\n"
         "    007: comObjGetProp or addRef qdcNew:12 qdcOld:11\n"},
        // A text may be an object: its register is wrapped.
        {COMPAT_50, "\"hi\"",
         "    000: create_cstring_scalar qdc:11\n"
         "    002: xfer_string_lit_to_qdc qdc:11 len:2 hi\n"
         "    007: comObjGetProp or addRef qdcNew:12 qdcOld:11\n"},
    });
}

// The result's register number is taken before those of the converted arguments, but its create is
// written after them. In sqrt(a) the result is 11 and the converted a is 12, yet 12 is created
// first. The argument list of a func instruction ends with register 0, which no input uses, so the
// number of arguments isn't stored.
TEST_F(ExprGenTest, TypedBuiltInsConvertTheirArguments) {
    // Unlike an operand of an operator, a literal argument is written in its own type and then
    // converted: the 3 in ramp(a, r, 3) goes to 11 as an int and from there to 14 as a Real. The
    // result may be of another kind than the instruction's name suggests: mean(v) uses
    // func_real_array but creates a real scalar.
    expectListings({
        {COMPAT_50, "sin(v)",
         "    000: create_real_1darray qdc:11\n"
         "    002: func_real_array op#35 qdc:11 qdc:5 qdc:0 \n"},
        {COMPAT_50, "sqrt(a)",
         "    000: create_real_scalar qdc:12\n"
         "    002: int_to_real qdc:12 qdc:1\n"
         "    005: create_real_scalar qdc:11\n"
         "    007: func_real_scalar op#56 qdc:11 qdc:12 qdc:0 \n"},
        // re of a real is the real itself.
        {COMPAT_50, "re(r)", ""},
        {COMPAT_50, "bitAnd(r, a)",
         "    000: create_int_scalar qdc:12\n"
         "    002: real_to_int qdc:12 qdc:3\n"
         "    005: create_int_scalar qdc:11\n"
         "    007: func_int_scalar op#51 qdc:11 qdc:12 qdc:1 qdc:0 \n"},
        {COMPAT_50, "sort(v, r)",
         "    000: create_int_scalar qdc:12\n"
         "    002: real_to_int qdc:12 qdc:3\n"
         "    005: create_real_1darray qdc:11\n"
         "    007: func_real_array op#84 qdc:11 qdc:5 qdc:12 qdc:0 \n"},
        {COMPAT_50, "ramp(a, r, 3)",
         "    000: create_int_scalar qdc:11\n"
         "    002: xfer_int_lit_to_qdc qdc:11 #3\n"
         "    005: create_real_scalar qdc:13\n"
         "    007: int_to_real qdc:13 qdc:1\n"
         "    010: create_real_scalar qdc:14\n"
         "    012: int_to_real qdc:14 qdc:11\n"
         "    015: create_real_1darray qdc:12\n"
         "    017: func_real_array op#48 qdc:12 qdc:13 qdc:3 qdc:14 qdc:0 \n"},
        {COMPAT_50, "fft(w)",
         "    000: create_spectrum qdc:11\n"
         "    002: func_waveform op#73 qdc:11 qdc:6 qdc:0 \n"},
        {COMPAT_50, "mean(v) + phase(p)",
         "    000: create_real_scalar qdc:11\n"
         "    002: func_real_array op#69 qdc:11 qdc:5 qdc:0 \n"
         "    007: create_real_scalar qdc:12\n"
         "    009: func_pcomplex_scalar op#34 qdc:12 qdc:8 qdc:0 \n"
         "    014: create_real_scalar qdc:13\n"
         "    016: math3_real_scalar op#1 qdc:13 qdc:11 qdc:12\n"},
    });
}

// Whole number literals depend on the mode here: Standard mode writes the 2 of u[2:*, *] as an
// int, 4.x writes the 1 of q.a[1] as a Real. A formula that doesn't parse, such as (int32) u in
// Standard mode, still gives code: one instruction that carries the text, so generation itself
// doesn't raise.
TEST_F(ExprGenTest, GenericNodesHandTheirOperandsToTheEvaluator) {
    // A branch distance counts from the start of its own instruction. In (a ? r : y) the condition
    // at 000 with br:8 goes to 008, the else-part, and the branch at 006 with br:5 goes to 011,
    // just past the last copy. With a text as the else-part the same branch needs br:14 to reach
    // 020. A destination equal to the code's length must therefore link.
    expectListings({
        // An untyped operand comes by name and is wrapped; a typed one is copied, so
        // the evaluator never empties an input's register.
        {COMPAT_50, "u + r",
         "    000: convert_nil_to_Real_0 qdcOld:9 qdcNew:11\n"
         "    003: copy from reg 11 to reg 12\n"
         "    006: comObjGetProp or addRef qdcNew:13 qdcOld:12\n"
         "    009: copy from reg 3 to reg 14\n"
         "    012: eval_expr_node: op#100 + resQdc:15 numParms:2 qdc:13 qdc:14 \n"
         "    018: comObjGetProp or addRef qdcNew:16 qdcOld:15\n"},
        {COMPAT_4X, "abs(u)",
         "    000: convert_nil_to_Real_0 qdcOld:9 qdcNew:11\n"
         "    003: copy from reg 11 to reg 12\n"
         "    006: eval_expr_node: op#3010 Function op 2 'abs' resQdc:13 numParms:1 qdc:12 \n"
         "    012: comObjGetProp or addRef qdcNew:14 qdcOld:13\n"},
        // The condition jumps past the then-part and its branch; both parts end in
        // the one result register. Of two typed scalars the answer is no object to
        // unwrap; of a text it may be.
        {COMPAT_50, "(a ? r : y)",
         "    000: eval triadic expr:1 br:8  (dest:8)\n"
         "    003: copy from reg 3 to reg 11\n"
         "    006: branch br:5 (dest:11)\n"
         "    008: copy from reg 4 to reg 11\n"},
        {COMPAT_50, "(a ? r : \"t\")",
         "    000: eval triadic expr:1 br:8  (dest:8)\n"
         "    003: copy from reg 3 to reg 11\n"
         "    006: branch br:14 (dest:20)\n"
         "    008: create_cstring_scalar qdc:12\n"
         "    010: xfer_string_lit_to_qdc qdc:12 len:1 t\n"
         "    014: comObjGetProp or addRef qdcNew:13 qdcOld:12\n"
         "    017: copy from reg 13 to reg 11\n"
         "    020: comObjGetProp or addRef qdcNew:14 qdcOld:11\n"},
        {COMPAT_50, "u[2:*, *]",
         "    000: create_int_scalar qdc:11\n"
         "    002: xfer_int_lit_to_qdc qdc:11 #2\n"
         "    005: convert_nil_to_Real_0 qdcOld:9 qdcNew:12\n"
         "    008: eval_array_slice res:13 array:12 numDims:2 11 - *, *\n"
         "    016: comObjGetProp or addRef qdcNew:14 qdcOld:13\n"},
        // A field read takes the record a name holds, not a copy of it.
        {COMPAT_50, "u.a",
         "    000: convert_nil_to_Real_0 qdcOld:9 qdcNew:11\n"
         "    003: eval_record_slice qdc:12 orig rec:11 len:1 a\n"
         "    008: comObjGetProp or addRef qdcNew:13 qdcOld:12\n"},
        {COMPAT_4X, "q.a[1]",
         "    000: get_global_by_name_NO_COPY: qdc:11 len:1 q\n"
         "    004: convert_nil_to_Real_0 qdcOld:11 qdcNew:12\n"
         "    007: eval_record_slice qdc:13 orig rec:12 len:1 a\n"
         "    012: create_real_scalar qdc:14\n"
         "    014: xfer_real_lit_to_qdc qdc:14 #1\n"
         "    018: eval_array_slice res:15 array:13 numDims:1 val 14\n"
         "    024: comObjGetProp or addRef qdcNew:16 qdcOld:15\n"},
        {COMPAT_50, "[a, r, u]",
         "    000: convert_nil_to_Real_0 qdcOld:9 qdcNew:11\n"
         "    003: copy from reg 11 to reg 12\n"
         "    006: comObjGetProp or addRef qdcNew:13 qdcOld:12\n"
         "    009: eval_build_array res:14 numVals:3 qdc:1 qdc:3 qdc:13 \n"
         "    015: comObjGetProp or addRef qdcNew:15 qdcOld:14\n"},
        {COMPAT_50, "asInt32(u)",
         "    000: convert_nil_to_Real_0 qdcOld:9 qdcNew:11\n"
         "    003: copy from reg 11 to reg 12\n"
         "    006: comObjGetProp or addRef qdcNew:13 qdcOld:12\n"
         "    009: eval_cast <15> res:14 oper:13\n"
         "    013: comObjGetProp or addRef qdcNew:15 qdcOld:14\n"},
        // An output read before the formula set it raises when reached.
        {COMPAT_4X, "x + 1",
         "    000: eval_error 3 len:1 x\n"
         "    004: get_global_by_name: qdc:11 len:1 x\n"
         "    008: convert_nil_to_Real_0 qdcOld:11 qdcNew:12\n"
         "    011: create_real_scalar qdc:13\n"
         "    013: xfer_real_lit_to_qdc qdc:13 #1\n"
         "    017: copy from reg 13 to reg 14\n"
         "    020: eval_expr_node: op#100 + resQdc:15 numParms:2 qdc:12 qdc:14 \n"
         "    026: comObjGetProp or addRef qdcNew:16 qdcOld:15\n"},
        {COMPAT_50, "(int32) u", "    000: formula yacc error: len:9 (int32) u\n"},
    });
}

// The right side is generated first, then the index or call arguments, then the target: in
// u.a.b[1] = 2 the 2 gets register 11, the 1 gets 12, and only then is u copied to 13. This order
// fixes which error comes first when more than one part can raise. The steps from the target down
// to the assigned place are listed left to right and closed by step:0.
TEST_F(ExprGenTest, GenericAssignmentsRebindOrAssignByName) {
    // In slice listings the number after val is a register and not a value. For u[a] = r; u[1] the
    // assignment shows val 1 because a lives in register 1, while the read shows val 13, the
    // register that holds the literal 1. Reads after the assignment use the copy in 12, not the
    // input in 9. SET x = u lacks the comObjGetProp that r = u has, so the right side is assigned
    // as it stands.
    expectListings({
        // Standard mode keeps a reference to the input's old container.
        {COMPAT_50, "r = u",
         "    000: convert_nil_to_Real_0 qdcOld:9 qdcNew:11\n"
         "    003: copy from reg 11 to reg 12\n"
         "    006: comObjGetProp or addRef qdcNew:13 qdcOld:12\n"
         "    009: new_qdc_ref qdc:14 qdc:3\n"
         "    012: assign qdc l <- r qdc:14 qdc:13\n"},
        {COMPAT_50, "q = u",
         "    000: convert_nil_to_Real_0 qdcOld:9 qdcNew:11\n"
         "    003: copy from reg 11 to reg 12\n"
         "    006: comObjGetProp or addRef qdcNew:13 qdcOld:12\n"
         "    009: eval_assign_global qdc:14 rhs:13 len:1 q\n"},
        // A global assigned by name leaves the formula no value.
        {COMPAT_50, "x = 1; q = 2",
         "    000: create_int_scalar qdc:11\n"
         "    002: xfer_int_lit_to_qdc qdc:11 #1\n"
         "    005: assign qdc l <- r qdc:12 qdc:11\n"
         "    008: create_int_scalar qdc:13\n"
         "    010: xfer_int_lit_to_qdc qdc:13 #2\n"
         "    013: eval_assign_global qdc:14 rhs:13 len:1 q\n"},
        {COMPAT_50, "SET x = u",
         "    000: convert_nil_to_Real_0 qdcOld:9 qdcNew:11\n"
         "    003: copy from reg 11 to reg 12\n"
         "    006: SET assign qdc l <- r qdc:13 qdc:12\n"},
        {COMPAT_50, "u[a] = r; u[1]",
         "    000: copy from reg 9 to reg 12\n"
         "    003: eval_assign_array_slice: res:11 rhs:3 lhs qdc:12 numDims:1 val 1\n"
         "    011: create_int_scalar qdc:13\n"
         "    013: xfer_int_lit_to_qdc qdc:13 #1\n"
         "    016: convert_nil_to_Real_0 qdcOld:12 qdcNew:14\n"
         "    019: eval_array_slice res:15 array:14 numDims:1 val 13\n"
         "    025: comObjGetProp or addRef qdcNew:16 qdcOld:15\n"
         "    028: copy from reg 16 to reg 17\n"
         "    031: comObjGetProp or addRef qdcNew:18 qdcOld:17\n"},
        {COMPAT_50, "q[1] = 2",
         "    000: create_int_scalar qdc:11\n"
         "    002: xfer_int_lit_to_qdc qdc:11 #2\n"
         "    005: create_int_scalar qdc:12\n"
         "    007: xfer_int_lit_to_qdc qdc:12 #1\n"
         "    010: eval_assign_array_slice: res:13 rhs:11 len:1 q numDims:1 val 12\n"},
        {COMPAT_50, "u.a.b[1] = 2",
         "    000: create_int_scalar qdc:11\n"
         "    002: xfer_int_lit_to_qdc qdc:11 #2\n"
         "    005: create_int_scalar qdc:12\n"
         "    007: xfer_int_lit_to_qdc qdc:12 #1\n"
         "    010: copy from reg 9 to reg 13\n"
         "    013: eval_assign_record_slice: res:14 rhs:11 lhs qdc:13 step:1123 len:1 a step:1123 len:1 b "
         "step:1121 numDims:1 val 12 step:0\n"},
        {COMPAT_4X, "f(1).b = 2",
         "    000: create_real_scalar qdc:11\n"
         "    002: xfer_real_lit_to_qdc qdc:11 #2\n"
         "    006: create_real_scalar qdc:12\n"
         "    008: xfer_real_lit_to_qdc qdc:12 #1\n"
         "    012: get_global_by_name_NO_COPY: qdc:13 len:1 f\n"
         "    016: eval_assign_record_slice: res:14 rhs:11 lhs qdc:13 step:1037 numParms:1 qdc:12 step:1123 len:1 b "
         "step:0\n"},
        // An ActiveX property in Standard mode; no call targets in 4.x.
        {COMPAT_50, "u(1) = 2",
         "    000: create_int_scalar qdc:11\n"
         "    002: xfer_int_lit_to_qdc qdc:11 #2\n"
         "    005: create_int_scalar qdc:12\n"
         "    007: xfer_int_lit_to_qdc qdc:12 #1\n"
         "    010: eval_assign_function: lhs 9 res:13 rhs:11 numParms:1 qdc:12 \n"},
        {COMPAT_4X, "u(1) = 2",
         "    000: create_real_scalar qdc:11\n"
         "    002: xfer_real_lit_to_qdc qdc:11 #2\n"
         "    006: eval_error 6\n"},
        // A last statement that leaves no value leaves the formula none.
        {COMPAT_4X, "x = 1; u(1) = 2",
         "    000: create_real_scalar qdc:11\n"
         "    002: xfer_real_lit_to_qdc qdc:11 #1\n"
         "    006: create_real_scalar qdc:12\n"
         "    008: assign real l <- r qdc:12 qdc:11\n"
         "    011: create_real_scalar qdc:13\n"
         "    013: xfer_real_lit_to_qdc qdc:13 #2\n"
         "    017: eval_error 6\n"},
        {COMPAT_4X, "u.m(1) = 2",
         "    000: create_real_scalar qdc:11\n"
         "    002: xfer_real_lit_to_qdc qdc:11 #2\n"
         "    006: eval_error 6\n"},
    });
}

// A call is a fixed sequence: start, build the parameter list, call, unbuild, stop. All of these
// refer to the same call node. Parameter lists end with -1, not with the 0 that ends built-in
// arguments. Arguments are generated before the start, and by-reference results are stored after
// the unbuild but before the stop.
TEST_F(ExprGenTest, CallsOfOtherFunctionsWaitOnTheNode) {
    // The unbuild list names the result first and the by-reference outputs after it. In f(ByRef q)
    // register 13 gets the result and 14 the new q, so eval_assign_global stores 14 while 13 goes
    // on as the call's value. For f(ByRef r) the output is 12 and no store follows, since
    // rebinding a name takes no instruction.
    expectListings({
        // The library is found by name when the code runs.
        {COMPAT_4X, "lib.func(u)",
         "    000: create_libCont_scalar qdc:11\n"
         "    002: get_Library_by_name: qdc:11 len:3 lib\n"
         "    008: copy from reg 11 to reg 12\n"
         "    011: convert_nil_to_Real_0 qdcOld:9 qdcNew:14\n"
         "    014: copy from reg 14 to reg 15\n"
         "    017: start_async_device <ExprNode>\n"
         "    019: build_parm_list <ExprNode> qdc:15 qdc:-1 \n"
         "    023: call_device <ExprNode>\n"
         "    025: unbuild_parm_list <ExprNode> qdc:16 qdc:-1 \n"
         "    029: convert_nil_to_Real_0 qdcOld:16 qdcNew:17\n"
         "    032: stop_async_device <ExprNode>\n"
         "    034: comObjGetProp or addRef qdcNew:18 qdcOld:17\n"},
        // By reference: an input is rebound to the called function's output ...
        {COMPAT_50, "f(ByRef r)",
         "    000: start_async_device <ExprNode>\n"
         "    002: build_parm_list <ExprNode> qdc:3 qdc:-1 \n"
         "    006: call_device <ExprNode>\n"
         "    008: unbuild_parm_list <ExprNode> qdc:11 qdc:12 qdc:-1 \n"
         "    013: convert_nil_to_Real_0 qdcOld:11 qdcNew:13\n"
         "    016: stop_async_device <ExprNode>\n"
         "    018: comObjGetProp or addRef qdcNew:14 qdcOld:13\n"},
        // ... a global is assigned by name ...
        {COMPAT_50, "f(ByRef q)",
         "    000: get_global_by_name: qdc:11 len:1 q\n"
         "    004: convert_nil_to_Real_0 qdcOld:11 qdcNew:12\n"
         "    007: start_async_device <ExprNode>\n"
         "    009: build_parm_list <ExprNode> qdc:12 qdc:-1 \n"
         "    013: call_device <ExprNode>\n"
         "    015: unbuild_parm_list <ExprNode> qdc:13 qdc:14 qdc:-1 \n"
         "    020: convert_nil_to_Real_0 qdcOld:13 qdcNew:15\n"
         "    023: eval_assign_global_NO_SET_DEFPROP qdc:0 rhs:14 len:1 q\n"
         "    028: stop_async_device <ExprNode>\n"
         "    030: comObjGetProp or addRef qdcNew:16 qdcOld:15\n"},
        // ... and a declared variable goes back to its context.
        {COMPAT_50, "f(ByRef g)",
         "    000: xfer_declVar to qdc 11 <Context> len:1 g\n"
         "    005: start_async_device <ExprNode>\n"
         "    007: build_parm_list <ExprNode> qdc:11 qdc:-1 \n"
         "    011: call_device <ExprNode>\n"
         "    013: unbuild_parm_list <ExprNode> qdc:12 qdc:13 qdc:-1 \n"
         "    018: convert_nil_to_Real_0 qdcOld:12 qdcNew:14\n"
         "    021: xfer_qdc to declVar_NO_SET_DEFPROP  qdc:13 <Context> len:1 g\n"
         "    026: stop_async_device <ExprNode>\n"
         "    028: comObjGetProp or addRef qdcNew:15 qdcOld:14\n"},
    });
}

// These raise while the code is being generated, unlike eval_error, which is an instruction that
// raises when reached. The result is then an error text in place of a listing.
TEST_F(ExprGenTest, WhatCannotBeGeneratedRaises999) {
    struct Failing {
        std::int16_t mode;
        const char* formula;
        const char* message;
        std::int16_t parseMode = 0;  // the formula's mode when it differs
    };
    const Failing cases[] = {
        {COMPAT_4X, "SET x = u", "should not have parsed SET", COMPAT_50},
        // An output passed by reference before the formula set it.
        {COMPAT_50, "f(ByRef x)", "expected 0 nonLocalParms, found 1"},
    };
    for (const Failing& c : cases) {
        const std::string got = generate(c.mode, c.formula, false, c.parseMode).listing;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The message is looked for separately and may have other text around it.
        EXPECT_EQ(got.rfind("error 999: ", 0), 0u) << c.formula << ": " << got;
        EXPECT_NE(got.find(c.message), std::string::npos) << c.formula << ": " << got;
    }
    // Inference found a declared variable that no context now declares.
    scope->context = nullptr;
    // Tried alone and as an operand, since inference accepts g in both places from the scope's
    // declared table and the generator must notice the absent context in either.
    for (const char* formula : {"g", "g + r"})
        EXPECT_NE(generate(COMPAT_50, formula).listing.find("infer found declVar but genPcode didnt"), std::string::npos)
            << formula;
    // The store needs the check as much as the read: g = r in 4.x ends by writing register 11 back
    // to a context, and here there is none to refer to.
    EXPECT_NE(generate(COMPAT_4X, "g = r").listing.find("infer found declVar but genPcode didnt"), std::string::npos);
}

TEST_F(ExprGenTest, LiteralsAreWrittenWordByWord) {
    // A real in two words, low half first; a text byte above 127 as a negative word.
    using enum PCodeOp;
    // 2.5 is 1.25 times 2, so its exponent field is 1023 + 1 = 0x400 and its fraction .25 gives
    // the next hex digit 4: the high word is 0x40040000 and the low word 0. The halves differ, so
    // swapping them would fail the test.
    EXPECT_EQ(words(COMPAT_4X, "2.5"), (std::vector<PCodeWord>{opWord(create_real_scalar), 11,
                                                               opWord(xfer_real_lit_to_qdc), 11, 0, 0x40040000}));
    // The byte 0xe9 is 233, which as a signed char is 233 - 256 = -23. The 1 before it is the
    // length. A text result is also passed on to register 12.
    EXPECT_EQ(words(COMPAT_50, "\"\xe9\""),
              (std::vector<PCodeWord>{opWord(create_cstring_scalar), 11, opWord(xfer_string_lit_to_qdc), 11, 1, -23,
                                      opWord(comObjGetProp), 12, 11}));
}

// A mark that got lost would show as xfer_int_lit_to_qdc followed by int_to_real, the form an int
// argument of ramp takes, so the test looks for both of those as well as counting the reals.
TEST_F(ExprGenTest, IntLiteralsNestedDeepInRealArithmeticAreAllWrittenAsReals) {
    // Every left literal stays marked until its operator, past the right side nested
    // inside: a dozen marks wait at once.
    std::string formula = "r";
    // Counts down because the text is wrapped from the inside out: 12 + (r) comes first and the
    // final formula reads 1 + (2 + (... 12 + (r))). Each literal is thus the left operand of an
    // operator whose right side holds all the later ones.
    for (int i = 12; i >= 1; --i) formula = std::to_string(i) + " + (" + formula + ")";
    const Generated g = generate(COMPAT_50, formula.c_str());
    ASSERT_TRUE(g.linksClean) << g.listing;
    std::size_t reals = 0;
    for (std::size_t at = g.listing.find("xfer_real_lit_to_qdc"); at != std::string::npos;
         at = g.listing.find("xfer_real_lit_to_qdc", at + 1))
        ++reals;
    EXPECT_EQ(reals, 12u) << g.listing;
    EXPECT_EQ(g.listing.find("xfer_int_lit_to_qdc"), std::string::npos) << g.listing;
    EXPECT_EQ(g.listing.find("int_to_real"), std::string::npos) << g.listing;
}

// The node is built by hand and goes to the generator without parsing or inference. TOT_SIZE is a
// valid ExprOp value, but not one the generator accepts as the kind of a node.
TEST_F(ExprGenTest, AnUnknownNodeKindRaises999) {
    ExprNode* node = ExprNode::new_()->op(ExprOp::TOT_SIZE);
    PCode* code = PCode::new_();
    RegisterTable regs;
    const Raised r = raised([&] { ExprGen(*code, regs).genPCodeInto(node); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("cant gen generic pcode yet, unknown opcode"), std::string::npos) << r.message;
    code->free();
    node->free();
}

// Each typed input passes through three registers: a goes from 1 to 11, 12 and 13, and r from 3 to
// 14, 15 and 16. The evaluator is handed only 13 and 16, so the inputs' own registers stay out of
// its reach. No comObjGetProp appears, as the inferred types are still plain numbers.
TEST_F(ExprGenTest, ForcedGenericCodeCallsTheEvaluatorForTypedNodesToo) {
    const Generated g = generate(COMPAT_50, "a + r", true);
    // Names too are read as containers.
    EXPECT_EQ(g.listing,
              "    000: convert_nil_to_Real_0 qdcOld:1 qdcNew:11\n"
              "    003: copy from reg 11 to reg 12\n"
              "    006: copy from reg 12 to reg 13\n"
              "    009: convert_nil_to_Real_0 qdcOld:3 qdcNew:14\n"
              "    012: copy from reg 14 to reg 15\n"
              "    015: copy from reg 15 to reg 16\n"
              "    018: eval_expr_node: op#100 + resQdc:17 numParms:2 qdc:13 qdc:16 \n");
    EXPECT_TRUE(g.linksClean);
}

// Generation, listing and linking must not recurse once per term, or the stack would run out here.
TEST_F(ExprGenTest, AChainOfAHundredThousandTermsNeedsNoDeepStack) {
    std::string formula = "a";
    // Even steps append *u and odd ones +a, giving a*u+a*u+a and so on: 50,000 products and 50,000
    // sums. The untyped u makes each product generic, and so each sum that takes one in, which is
    // why the count below equals the number of operators.
    for (int i = 0; i < 100000; ++i) formula += i % 2 ? "+a" : "*u";
    const Generated g = generate(COMPAT_50, formula.c_str());
    // Only the start of the listing is printed on failure, as the whole of it would be enormous.
    ASSERT_TRUE(g.linksClean) << g.listing.substr(0, 200);
    // One evaluator call per operator.
    const LinkedCode linked = linkCode(g.words, {0, 1, 1 << 30}, CodeRefs());
    std::int32_t calls = 0;
    for (const LinkedInstr& i : linked.instrs()) calls += i.op == opWord(PCodeOp::eval_expr_node);
    EXPECT_EQ(calls, 100000);
}

// A random formula over the fixture's names: operators, built-ins, slices, the triadic
// operator and assignments, nested a few levels.
class FormulaMaker {
public:
    explicit FormulaMaker(unsigned seed) : rng_(seed) {}

    // Gives one to three statements, about a third of them assignments. Storing to x rebinds an
    // output and storing to v[1] copies an input, so later statements read changed registers. A
    // formula may also read x before it is set, which must still generate and link.
    std::string statements() {
        std::string out;
        const int n = pick(3) + 1;
        for (int i = 0; i < n; ++i) {
            if (i) out += "; ";
            out += pick(3) == 0 ? std::string(pick(2) ? "x" : "v[1]") + " = " + term(3) : term(3);
        }
        return out;
    }

private:
    // Needs n above 0 and answers 0 to n - 1. The cast keeps the remainder unsigned, so no draw
    // turns negative.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    // Each level passes depth - 1 down and depth 0 gives a plain name or literal, so the recursion
    // ends after at most depth levels.
    std::string term(int depth) {
        static const char* const leaves[] = {"a", "b", "r", "y", "v", "w", "c", "p", "u", "g", "1", "2.5", "\"t\"", "x"};
        static const char* const binary[] = {"+", "-", "*", "/", "^", " MOD ", " DIV ", "<", ">=", "==", "~=", " AND ", " OR "};
        static const char* const unary[] = {"sin", "sqrt", "abs", "re", "sum", "mean", "bitCmpl", "totSize", "sort", "ramp"};
        if (depth == 0) return leaves[pick(std::size(leaves))];
        switch (pick(7)) {
        // Written without parentheses, so the parsed tree follows operator precedence and not the
        // nesting here: a left side a+b joined by * to r reads a+b*r, which is a+(b*r).
        case 0: return term(depth - 1) + binary[pick(std::size(binary))] + term(depth - 1);
        case 1: return std::string(unary[pick(std::size(unary))]) + "(" + term(depth - 1) + ")";
        case 2: return "(" + term(depth - 1) + " ? " + term(depth - 1) + " : " + term(depth - 1) + ")";
        case 3: return std::string(pick(2) ? "v" : "u") + "[" + (pick(2) ? term(depth - 1) : "1:*") + "]";
        case 4: return "[" + term(depth - 1) + ", " + term(depth - 1) + "]";
        case 5: return "-" + term(depth - 1);
        default: return term(depth - 1) + binary[pick(std::size(binary))] + leaves[pick(std::size(leaves))];
        }
    }

    std::mt19937 rng_;
};

// Checks only that the code links, not what it would compute. A formula that raises during
// generation fails too, since linksClean then stays false. The fixed seed and the printed mode,
// kind and formula let a failure be repeated with generate alone.
TEST_F(ExprGenTest, RandomFormulasLinkCleanTypedAndGeneric) {
    FormulaMaker maker(25);
    for (int i = 0; i < 300; ++i) {
        const std::string formula = maker.statements();
        for (std::int16_t mode : {COMPAT_4X, COMPAT_50}) {
            for (bool genericOnly : {false, true}) {
                const Generated g = generate(mode, formula.c_str(), genericOnly);
                EXPECT_TRUE(g.linksClean) << mode << (genericOnly ? " generic " : " typed ") << formula << "\n"
                                          << g.listing;
            }
        }
    }
}

// Code refers to a node by a word that its refs turn back into a pointer. The test needs no root
// scope, as nothing is parsed, and so stands outside the fixture.
TEST(PCodeNamingNodes, FreeingTheOwnerForgetsItsNodesAndUncompiles) {
    Context* owner = Context::new_();
    ExprNode* node = ExprNode::new_()->op(ExprOp::FUNCTION);
    // Only this node gets an owner; the loose one has none whose freeing could reach the code.
    node->owningNPort(owner);
    ExprNode* loose = ExprNode::new_()->op(ExprOp::FUNCTION);
    PCode* code = PCode::new_();
    const PCodeWord named = code->refer(node);
    code->refer(loose);
    EXPECT_EQ(code->refs().object(named), node);
    node->free();
    // Freeing the owner must clear the entry although the node itself is already gone. Otherwise
    // object(named) would hand out a pointer to freed memory, and the code would still count as
    // compiled while referring to it.
    owner->free();
    EXPECT_TRUE(code->isUncompiled());
    EXPECT_EQ(code->refs().object(named), nullptr);
    // A node freed before its code: the code never follows it.
    loose->free();
    code->free();
}

}  // namespace
}  // namespace qel
