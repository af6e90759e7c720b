/*
 * Compiles small object graphs to PCode and compares the listings with text files kept under
 * QEL_TEST_DATA. A fixture is a function that makes its objects and connects their pins;
 * compiledListing runs the compiler on what it returns and turns the code into text. Each graph is
 * built and compiled twice, without and with debugging, and the session is reset before each
 * build. A second test compiles with tracing on and checks that the guard phases write their trees
 * in order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/blob.h"
#include "engine/codelister.h"
#include "engine/contextcompile.h"
#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/tests/evalfixture.h"
#include "model/context.h"
#include "values/inferredtype.h"
#include "values/real.h"
#include "engine/tests/declaringscope.h"
#include "engine/tests/graphtesting.h"
#include "engine/tests/loopkinds.h"
#include "runtime/owned.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {

// A formula object as the compiler meets it: its own code, which makes it the current
// object and is written from its expression with its data inputs as Real names in the
// registers of their pins.
class FormulaObject : public GraphKind {
    // Own code goes through genPCodeInto, which reads text and the registers of the pins, so a
    // fixture has to set text and name the inputs before the object is compiled.
    QEL_CLASS(FormulaObject, GraphKind)
public:
    bool canGenOwnPCode() const override { return true; }
    // Names the object as current first, then parses text, infers the types of the tree and lets
    // ExprGen write the code. The input pins' registers must be known by then, because they are
    // copied into the table that ExprGen is given.
    void genPCodeInto(Object* target) override {
        auto* code = static_cast<PCode*>(target);
        code->emit({static_cast<PCodeWord>(PCodeOp::set_current_device), code->refer(this)});
        RegisterTable registers;
        Owned<TermSymTab> types(TermSymTab::new_());
        // Pins count from 1 here; number 0 is the sequence pin and carries no value the expression
        // could name.
        for (std::int16_t i = 1; i <= numInputs(); ++i) {
            registers.atNamePutValue(inputAt(i)->name(), inputAt(i)->qdcReg());
            types->atNamePutValueOwnedDirty(inputAt(i)->name(), InferredType::newRealScalar(), 1, 0);
        }
        tree = Owned<Object>(SymbolicExpr::parseIsIOAllowGuzinta(text, false, true));
        auto* root = static_cast<ExprNode*>(tree.get());
        // Types are inferred on the tree before ExprGen walks it, with the inputs known as Real
        // scalars by the same names as in the register table.
        root->inferTypesWith(types.get());
        ExprGen(*code, registers).genPCodeInto(root);
        // Read after generation, so that consumers of output 1 take the value straight from the
        // register the root ended up with; no copy is emitted here. An object without outputs
        // leaves the result unclaimed.
        if (numOutputs() > 0) outputAt(1)->qdcReg(root->qdcReg());
    }
    const char* text = "";
    // The code names the tree's nodes.
    Owned<Object> tree;
};

QEL_DEFINE_CLASS(FormulaObject, nullptr);

namespace {

constexpr std::uint32_t optIterator = 0x20;
// Shares bit 0x0200 with optBreak and differs from it in 0x0400 against 0x0800, so the shared bit
// alone can't tell a junction from a break.
constexpr std::uint32_t optJunction = 0x0600;
constexpr std::uint32_t optBreak = 0x0A00;

// A file that can't be opened gives an empty string rather than an error, so a missing golden file
// shows up as a failed comparison that prints the whole listing.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BlobCodeTest : public GraphTest {
protected:
    // The debugging flag is session state that the compiler reads, so it is set before the compile
    // and stays as set afterwards. The text is made while the code object still exists, and only
    // the text is returned.
    static std::string compiledListing(const std::vector<NPortDevice*>& objects, bool debugging) {
        engineSession().debuggingEnabledForCompiler = debugging;
        Owned<PCode> code(compileContext(nullptr, objects, false));
        return listCode(code->words(), code->refs());
    }
    // Makes an object of class K with numbered pins under their default names and records it in
    // made. Sequence pins, error pins and pins that need a certain name are added by the fixture
    // afterwards.
    template <class K = GraphKind>
    K* make(const char* name, int inputs, int outputs, std::uint32_t opt = 0, bool conditional = false) {
        K* d = K::new_();
        made.push_back(d);
        d->name(name);
        d->optMask(opt);
        d->conditional = conditional;
        // The pin is added before nextInputName is called, as C++17 evaluates the object
        // expression ahead of the arguments.
        for (int i = 0; i < inputs; ++i) d->addInput()->name(d->nextInputName());
        for (int j = 0; j < outputs; ++j) d->addOutput()->name(d->nextOutputName());
        return d;
    }
    loopkinds::Bound kinds;
};

}  // namespace

TEST_F(BlobCodeTest, FixtureProgramsCompileToTheirListings) {
    using Fixture = std::function<std::vector<NPortDevice*>()>;
    // If/Then/Else: both consumers of the first output, and the fan-out feeding them,
    // are tested once.
    const Fixture ifThenElse = [this] {
        GraphKind* test = make("If", 0, 2, 0, true);
        GraphKind* then1 = make("Then1", 1, 0);
        GraphKind* then2 = make("Then2", 1, 0);
        GraphKind* other = make("Else", 1, 0);
        then1->connectInputTo(1, test, 1);
        then2->connectInputTo(1, test, 1);
        other->connectInputTo(1, test, 2);
        return std::vector<NPortDevice*>{test, then1, then2, other};
    };
    // A For Count whose body breaks on a test; After runs past the loop on a value made in it.
    const Fixture forCountBreak = [this] {
        auto* loop = make<loopkinds::ForCount>("For Count", 0, 1, optIterator);
        GraphKind* test = make("Test", 1, 2, 0, true);
        GraphKind* stop = make("Break", 1, 0, optBreak);
        GraphKind* work = make("Work", 1, 1);
        GraphKind* after = make("After", 1, 0);
        // Both ends need their sequence pins before the line from 0 to 0 can be drawn between
        // them.
        loop->addSequencePins();
        after->addSequencePins();
        test->connectInputTo(1, loop, 1);
        stop->connectInputTo(1, test, 1);
        work->connectInputTo(1, test, 2);
        after->connectInputTo(1, work, 1);
        // Work sits inside the loop, so the data line alone would tie After to the body; the
        // sequence line ties it to the loop itself.
        after->connectInputTo(0, loop, 0);
        return std::vector<NPortDevice*>{loop, test, stop, work, after};
    };
    // The same test and break as in the For Count graph, but in a Repeat loop with nothing after
    // it, so there are no sequence pins and Work needs no output.
    const Fixture untilBreak = [this] {
        auto* loop = make<loopkinds::Repeat>("Until Break", 0, 1, optIterator);
        GraphKind* test = make("Test", 1, 2, 0, true);
        GraphKind* stop = make("Break", 1, 0, optBreak);
        GraphKind* work = make("Work", 1, 0);
        test->connectInputTo(1, loop, 1);
        stop->connectInputTo(1, test, 1);
        work->connectInputTo(1, test, 2);
        return std::vector<NPortDevice*>{loop, test, stop, work};
    };
    // Two unconnected starts, A and B, meet in J, and E depends on the junction's single output
    // instead of on either start.
    const Fixture junction = [this] {
        GraphKind* a = make("A", 0, 1);
        GraphKind* b = make("B", 0, 1);
        GraphKind* j = make("J", 2, 1, optJunction);
        GraphKind* e = make("E", 1, 0);
        j->connectInputTo(1, a, 1);
        j->connectInputTo(2, b, 1);
        e->connectInputTo(1, j, 1);
        return std::vector<NPortDevice*>{a, b, j, e};
    };
    // Two loops fed by one object run as parallel threads.
    const Fixture parallel = [this] {
        GraphKind* a = make("A", 0, 1);
        auto* one = make<loopkinds::ForCount>("Loop1", 1, 1, optIterator);
        auto* two = make<loopkinds::ForCount>("Loop2", 1, 1, optIterator);
        GraphKind* x = make("X", 1, 0);
        GraphKind* y = make("Y", 1, 0);
        one->connectInputTo(1, a, 1);
        two->connectInputTo(1, a, 1);
        x->connectInputTo(1, one, 1);
        y->connectInputTo(1, two, 1);
        return std::vector<NPortDevice*>{a, one, two, x, y};
    };
    // The error pin of an object split at its execute pin: the parts' errors meet in a
    // junction made by the split, whose transfer feeds the handler.
    const Fixture executePinError = [this] {
        GraphKind* s = make("S", 0, 2);
        GraphKind* d = make("D", 2, 1);
        GraphKind* e = make("E", 1, 0);
        GraphKind* h = make("H", 1, 0);
        d->inputAt(2)->pinType(PIN_TRIGGER);
        // The handler adds the error pin after the existing outputs. D was made with one output,
        // so the error pin is number 2, the one H is connected to.
        d->addExceptionHandler();
        d->connectInputTo(1, s, 1);
        d->connectInputTo(2, s, 2);
        e->connectInputTo(1, d, 1);
        h->connectInputTo(1, d, 2);
        return std::vector<NPortDevice*>{s, d, e, h};
    };
    // The engine benchmark's program: a For Count feeding `x = x*0.5 + i`, x a declared
    // Real of the enclosing context.
    Context* context = Context::new_();
    DeclaringScope* scope = DeclaringScope::new_();
    scope->context = context;
    // The formula both reads and assigns x, which is no pin of the object, so the name has to be
    // found through this scope.
    scope->declared["x"] = Real::new_()->realValue(0);
    ScopeAsRoot asRoot{scope};
    ModeScope mode{COMPAT_50};
    const Fixture forCountFormula = [this] {
        auto* loop = make<loopkinds::ForCount>("For Count", 0, 1, optIterator);
        auto* formula = make<FormulaObject>("Formula", 0, 1);
        // Added by hand because the pin's name must match the i in the formula; genPCodeInto binds
        // names to registers by the pins' names.
        formula->addInput()->name("i");
        formula->text = "x = x*0.5 + i";
        formula->connectInputTo(1, loop, 1);
        return std::vector<NPortDevice*>{loop, formula};
    };
    const std::pair<const char*, Fixture> fixtures[] = {
        {"ifthenelse", ifThenElse}, {"forcountbreak", forCountBreak}, {"untilbreak", untilBreak},
        {"junction", junction},     {"parallel", parallel},           {"executepinerror", executePinError},
        {"forcountformula", forCountFormula},
    };
    for (const auto& [name, build] : fixtures) {
        for (const bool debugging : {false, true}) {
            // Reset comes before build, so the objects and the compile both start from a clean
            // session and one listing can't depend on the fixture before it.
            engineSession().reset();
            // Built anew for each pass, since compiling leaves registers on the pins and a parsed
            // tree in the formula object.
            const std::string listing = compiledListing(build(), debugging);
            // The junction graph, for example, is compared with code_junction.txt and then with
            // code_junction_debug.txt.
            const std::string path =
                std::string(QEL_TEST_DATA) + "/code_" + name + (debugging ? "_debug" : "") + ".txt";
            // The temporary stream is closed at the end of the statement, so the comparison below
            // already reads the new contents and passes. A run with the variable set therefore
            // records listings rather than checking them.
            if (std::getenv("QEL_WRITE_GOLDEN")) std::ofstream(path) << listing;
            EXPECT_EQ(listing, readFile(path)) << name << (debugging ? " with debugging" : "");
        }
    }
    scope->free();
    context->free();
}

TEST_F(BlobCodeTest, WhileTracingTheGuardPhasesWriteTheirTreesInPipelineOrder) {
    TempFolder tmp;
    // Trace files are created under TMPDIR, so this must be in place before the compile opens
    // them.
    ScopedEnv tmpdir{"TMPDIR", tmp.path().c_str()};
    GraphKind* test = make("If", 0, 2, 0, true);
    GraphKind* then = make("Then", 1, 0);
    then->connectInputTo(1, test, 1);
    errorState.debugLevel = 1;
    compiledListing({test, then}, false);
    errorState.debugLevel = 0;
    // Closing the traces writes out what is still buffered; the files are read only after that.
    engineSession().traces.closeAll();
    const std::string guards = readFile(tmp.file("guard.debug"));
    const std::size_t before = guards.find("\nBefore creating Guarded Blobs:\n>>> ContextBlob");
    const std::size_t cache = guards.find("\n\n*** guard cache ***\n parent blob: If\n");
    const std::size_t after = guards.find("\nAfter creating and coalescing Guarded Blobs:\n>>> ContextBlob");
    // The searches must have succeeded before the positions are compared: npos is the largest
    // size_t, so a missing later text would pass as coming last.
    ASSERT_NE(before, std::string::npos) << guards;
    ASSERT_NE(cache, std::string::npos) << guards;
    ASSERT_NE(after, std::string::npos) << guards;
    EXPECT_LT(before, cache);
    EXPECT_LT(cache, after);
    // Searching from the second tree's heading keeps a GuardedBlob printed earlier from satisfying
    // the check.
    EXPECT_NE(guards.find(">>> GuardedBlob", after), std::string::npos) << "the wrapped tree is traced";
    EXPECT_NE(readFile(tmp.file("blobs.debug")).find("\nAfter coalescing Guarded Blobs:\n"), std::string::npos);
}

}  // namespace qel
