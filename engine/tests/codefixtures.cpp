/*
 * Supplies small programs as object graphs, the outcomes expected from running them, and two
 * helpers for formulas. A fixture makes its objects through a GraphMaker, connects them and
 * returns them in a list; a run case names a fixture, and its script finds the objects by name and
 * sets how they behave. FormulaObject parses its text into a tree and either generates code from
 * it or evaluates it. DeclaredX supplies the variable x that a formula reads and stores.
 */
#include "engine/tests/codefixtures.h"

#include "engine/exprgen.h"
#include "engine/pcode.h"
#include "engine/registertable.h"
#include "engine/tests/declaringscope.h"
#include "engine/tests/graphfixtures.h"
#include "engine/tests/kindoptions.h"
#include "engine/tests/loopkinds.h"
#include "expr/tests/evalfixture.h"
#include "expr/tests/parsecase.h"
#include "model/context.h"
#include "runtime/owned.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

// Binds each input's name to its pin's register and to a Real type, then infers types over the
// tree before ExprGen writes the code. The input pins must have their registers by now, as they
// are only read here.
void FormulaObject::genPCodeInto(PCode& code) {
    code.emit({static_cast<PCodeWord>(PCodeOp::set_current_device), code.refer(this)});
    RegisterTable registers;
    Owned<TermSymTab> types(TermSymTab::new_());
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        registers.atNamePutValue(inputAt(i)->name(), inputAt(i)->qdcReg());
        types->atNamePutValueOwnedDirty(inputAt(i)->name(), InferredType::newRealScalar(), 1, 0);
    }
    ExprNode* root = parsed(tree, ownsCompiledTree);
    root->inferTypesWith(types.get());
    ExprGen(code, registers).genPCodeInto(root);
    // No move is emitted here: the output pin takes over the register in which the tree leaves its
    // value.
    if (numOutputs() > 0) outputAt(1)->qdcReg(root->qdcReg());
}

// Evaluates a tree of its own, apart from the compiled one, and binds the input names anew on each
// run because the signals change.
void FormulaObject::execute() {
    ExprNode* root = parsed(evalTree, true);
    for (std::int16_t i = 1; i <= numInputs(); ++i)
        names->atNamePutValueOwnedDirty(inputAt(i)->name(), inputAt(i)->signal(), 0, 0);
    Container* value = root->evalWith(names.get());
    // Without an output nobody takes the value, so it is freed here.
    if (numOutputs() > 0) outputAt(1)->signal(value);
    else if (value) value->free();
}

// Parses on the first call and keeps the tree in holder. A later change to text has no effect on a
// filled holder, and owned counts only on that first call.
ExprNode* FormulaObject::parsed(Owned<Object>& holder, bool owned) {
    if (!holder) {
        holder = Owned<Object>(SymbolicExpr::parseIsIOAllowGuzinta(text, false, true));
        if (owned) static_cast<ExprNode*>(holder.get())->owningNPort(this);
    }
    return static_cast<ExprNode*>(holder.get());
}

QEL_DEFINE_CLASS(FormulaObject, nullptr);

namespace codefixture {

namespace {

// A graph fixture made through the maker.
auto graph(std::vector<NPortDevice*> (*fixture)(graphfixture::Obj)) {
    // The inner lambda passes four arguments, so objects made this way keep the maker's default
    // for the fifth, the conditional mark. It holds make by reference and must not be kept beyond
    // the call.
    return [fixture](const GraphMaker& make) {
        return fixture([&](const char* name, int in, int out, std::uint32_t opt) { return make(name, in, out, opt); });
    };
}

// If/Then/Else: both consumers of the first output, and the fan-out feeding them, are
// tested once.
std::vector<NPortDevice*> ifThenElse(const GraphMaker& make) {
    GraphKind* test = make("If", 0, 2, 0, true);
    GraphKind* then1 = make("Then1", 1, 0);
    GraphKind* then2 = make("Then2", 1, 0);
    GraphKind* other = make("Else", 1, 0);
    then1->connectInputTo(1, test, 1);
    then2->connectInputTo(1, test, 1);
    other->connectInputTo(1, test, 2);
    return {test, then1, then2, other};
}

// A loop whose body tests the loop's value: the test's first output reaches a Break,
// its second feeds Work.
template <class Loop>
std::vector<NPortDevice*> breakingLoop(const GraphMaker& make, const char* name, int workOutputs) {
    auto* loop = make.operator()<Loop>(name, 0, 1, optIterator);
    GraphKind* test = make("Test", 1, 2, 0, true);
    GraphKind* stop = make("Break", 1, 0, optBreak);
    GraphKind* work = make("Work", 1, workOutputs);
    test->connectInputTo(1, loop, 1);
    stop->connectInputTo(1, test, 1);
    work->connectInputTo(1, test, 2);
    // forCountBreak picks the loop and Work out of this list by index 0 and 3, so the order
    // matters.
    return {loop, test, stop, work};
}

// A For Count whose body breaks on a test; After runs past the loop on a value made in it.
std::vector<NPortDevice*> forCountBreak(const GraphMaker& make) {
    std::vector<NPortDevice*> objects = breakingLoop<loopkinds::ForCount>(make, "For Count", 1);
    GraphKind* after = make("After", 1, 0);
    objects[0]->addSequencePins();
    after->addSequencePins();
    after->connectInputTo(1, objects[3], 1);
    // The sequence line holds After back until the loop is done, while its value comes from Work
    // inside the loop.
    after->connectInputTo(0, objects[0], 0);
    objects.push_back(after);
    return objects;
}

std::vector<NPortDevice*> untilBreak(const GraphMaker& make) {
    return breakingLoop<loopkinds::Repeat>(make, "Until Break", 0);
}

// Two loops fed by one object run as parallel threads.
std::vector<NPortDevice*> parallel(const GraphMaker& make) {
    GraphKind* a = make("A", 0, 1);
    auto* one = make.operator()<loopkinds::ForCount>("Loop1", 1, 1, optIterator);
    auto* two = make.operator()<loopkinds::ForCount>("Loop2", 1, 1, optIterator);
    GraphKind* x = make("X", 1, 0);
    GraphKind* y = make("Y", 1, 0);
    one->connectInputTo(1, a, 1);
    two->connectInputTo(1, a, 1);
    x->connectInputTo(1, one, 1);
    y->connectInputTo(1, two, 1);
    return {a, one, two, x, y};
}

// The error pin of an object split at its execute pin: the parts' errors meet in a
// junction made by the split, whose transfer feeds the handler.
std::vector<NPortDevice*> executePinError(const GraphMaker& make) {
    GraphKind* s = make("S", 0, 2);
    GraphKind* d = make("D", 2, 1);
    GraphKind* e = make("E", 1, 0);
    GraphKind* h = make("H", 1, 0);
    d->inputAt(2)->pinType(PIN_TRIGGER);
    // D has one output of its own, so the error pin becomes output 2, which H connects to below.
    d->addExceptionHandler();
    d->connectInputTo(1, s, 1);
    d->connectInputTo(2, s, 2);
    e->connectInputTo(1, d, 1);
    h->connectInputTo(1, d, 2);
    return {s, d, e, h};
}

// The engine benchmark's program: a For Count feeding `x = x*0.5 + i`, x a declared
// Real of the enclosing context (see DeclaredX).
std::vector<NPortDevice*> forCountFormula(const GraphMaker& make) {
    auto* loop = make.operator()<loopkinds::ForCount>("For Count", 0, 1, optIterator);
    auto* formula = make.operator()<FormulaObject>("Formula", 0, 1);
    // The input must have the name used in text, since the formula binds its inputs by pin name.
    formula->addInput()->name("i");
    formula->text = "x = x*0.5 + i";
    formula->connectInputTo(1, loop, 1);
    return {loop, formula};
}

// An object calling a user function whose two outputs are conditional.
std::vector<NPortDevice*> userCall(const GraphMaker& make) {
    GraphKind* a = make("A", 0, 2);
    GraphKind* u = make("User", 2, 2, optContext, true);
    GraphKind* e = make("E", 2, 0);
    u->connectInputTo(1, a, 1);
    u->connectInputTo(2, a, 2);
    e->connectInputTo(1, u, 1);
    e->connectInputTo(2, u, 2);
    return {a, u, e};
}

// A count fed back through a Junction: only one of X's outputs fires, the first back
// into the Junction, the second out of the loop.
std::vector<NPortDevice*> feedback(const GraphMaker& make) {
    std::vector<NPortDevice*> objects = graph(graphfixture::feedback)(make);
    static_cast<GraphKind*>(objects[2])->conditional = true;
    return objects;
}

const CodeFixture fixtures[] = {
    {"pcode_chain", graph(graphfixture::chain)},
    {"pcode_fanout", graph(graphfixture::fanOut)},
    {"pcode_errorpin", graph(graphfixture::errorPin)},
    {"pcode_usercall", userCall},
    {"code_ifthenelse", ifThenElse},
    {"code_forcountbreak", forCountBreak},
    {"code_untilbreak", untilBreak},
    {"code_junction", graph(graphfixture::junction)},
    {"code_feedback", feedback},
    {"code_parallel", parallel},
    {"code_executepinerror", executePinError},
    {"code_forcountformula", forCountFormula},
};

// Fires only the output numbered n (1: X, 2: Y).
std::function<void(std::uint8_t*)> firesOnly(int n) {
    // Outputs are numbered from 1 but fired is indexed from 0. Both bytes are written, so the
    // object needs two outputs.
    return [n](std::uint8_t* fired) {
        fired[0] = n == 1;
        fired[1] = n == 2;
    };
}

// The numbers in the outcomes follow one pattern: output n carries the sum of the inputs plus n,
// with nil counting as 0. So Test, given 1, sends 3 through its second output to Work, and Work
// sends on 4.
const RunCase cases[] = {
    {"pcode_chain", "values pass along", nullptr, {"A", "B 1", "C 2", "-> stop"}},
    {"pcode_fanout", "one value reaches every consumer", nullptr, {"A", "B 1", "C 1", "D 1", "-> stop"}},
    {"pcode_errorpin", "no error: the data output feeds on", nullptr, {"S", "D 1", "E 2", "-> stop"}},
    {"pcode_errorpin", "an error takes the error pin",
     [](FixtureObjects& t) { t.obj("D")->onExecute = [] { errNumber(911); }; },
     {"S", "D 1", "H 911", "-> stop"}},
    {"pcode_usercall", "the call hands values in and out",
     [](FixtureObjects& t) { t.callsUserFunction(t.obj("User")); },
     {"A", "Body 1 2", "E 4 5", "-> stop"},
     0,
     true},
    {"code_ifthenelse", "then", [](FixtureObjects& t) { t.obj("If")->fires = firesOnly(1); },
     {"If", "Then1 1", "Then2 1", "-> stop"}},
    {"code_ifthenelse", "else", [](FixtureObjects& t) { t.obj("If")->fires = firesOnly(2); },
     {"If", "Else 2", "-> stop"}},
    {"code_forcountbreak", "counts through",
     [](FixtureObjects& t) {
         // The count begins at 1. Work's last result is 5 + 1, the 6 that After receives.
         t.obj<LoopKind>("For Count")->thru = 3;
         t.obj("Test")->fires = firesOnly(2);
     },
     {"Test 1", "Work 3", "Test 2", "Work 4", "Test 3", "Work 5", "After 6", "-> stop"}},
    {"code_forcountbreak", "breaks in the second turn",
     [](FixtureObjects& t) {
         GraphKind* test = t.obj("Test");
         t.obj<LoopKind>("For Count")->thru = 5;
         test->fires = [test](std::uint8_t* fired) {
             // The first output leads to Break. Value 2 is below the limit of 5, so the break ends
             // the loop, and After does not run.
             const bool second = test->inputAt(1)->signal()->realValue() == 2;
             firesOnly(second ? 1 : 2)(fired);
         };
     },
     {"Test 1", "Work 3", "Test 2", "-> stop"}},
    {"code_untilbreak", "runs until the third turn breaks",
     [](FixtureObjects& t) {
         GraphKind* test = t.obj("Test");
         // The loop hands Test no value, so turns are counted here. Both lambdas outlive the
         // script and must see one count, hence the shared pointer.
         auto turns = std::make_shared<int>(0);
         // Counting has to come before fires is asked: the third turn then finds 3 and breaks,
         // where the other order would break in the fourth.
         test->onExecute = [turns] { ++*turns; };
         test->fires = [turns](std::uint8_t* fired) { firesOnly(*turns == 3 ? 1 : 2)(fired); };
     },
     {"Until Break init", "Test nil", "Work 2", "Test nil", "Work 2", "Test nil", "-> stop"}},
    {"code_junction", "each input passes through in turn", [](FixtureObjects& t) { t.obj("A")->bias = 10; },
     {"B", "A", "E 1", "E 11", "-> stop"},
     0,
     true},
    {"code_feedback", "the count goes round until X lets it out",
     [](FixtureObjects& t) {
         GraphKind* x = t.obj("X");
         // 1, 2 and 3 go back to the Junction one higher; 4 leaves by the second output as 4 + 2 =
         // 6.
         x->fires = [x](std::uint8_t* fired) { firesOnly(x->inputAt(1)->signal()->realValue() < 4 ? 1 : 2)(fired); };
     },
     {"A", "X 1", "X 2", "X 3", "X 4", "E 6", "-> stop"},
     0,
     true},
    {"code_parallel", "both loops run",
     [](FixtureObjects& t) {
         t.obj<LoopKind>("Loop1")->thru = 2;
         t.obj<LoopKind>("Loop2")->thru = 3;
     },
     {"A", "X 1", "X 2", "Y 1", "Y 2", "Y 3", "-> stop"}},
    {"code_executepinerror", "no error", nullptr, {"S", "D execute nil", "D data 1", "E 1", "-> stop"}, 0, true},
    {"code_executepinerror", "an error in the data part takes the error pin",
     [](FixtureObjects& t) {
         GraphKind* d = t.obj("D");
         d->onExecute = [d] {
             // The execute part has no value on input 1, so only the data part raises the error.
             if (d->inputAt(1)->signal()) errNumber(911);
         };
     },
     {"S", "D execute nil", "D data 1", "E 1", "H 911", "-> stop"},
     0,
     true},
    {"code_forcountformula", "x = x*0.5 + i over 0 to 9 from 3",
     [](FixtureObjects& t) {
         t.obj<LoopKind>("For Count")->start = 0;
         t.obj<LoopKind>("For Count")->thru = 9;
         t.obj("Formula")->context(t.declaring());
         t.declaring()->setDeclaredVariableValue("x", static_cast<Real*>(Real::new_())->realValue(3));
     },
     {"-> stop"},
     [] {
         // Works out the result turn by turn: 3 becomes 1.5 at i = 0, 1.75 at 1 and 2.875 at 2,
         // through ten turns.
         double x = 3;
         for (int i = 0; i <= 9; ++i) x = x * 0.5 + i;
         return x;
     }()},
};

}  // namespace

// Both tables are filled at program start, so call these only after static initialisation. The
// spans view the tables and copy nothing.
std::span<const CodeFixture> codeFixtures() { return fixtures; }
std::span<const RunCase> runCases() { return cases; }

struct DeclaredX::Hooks {
    explicit Hooks(DeclaringScope* scope) : asRoot(scope) {}
    ScopeAsRoot asRoot;
    ModeScope mode{COMPAT_50};
};

// The context and x, starting at 0, are in place before the hooks go in, so the scope is complete
// when it takes effect.
DeclaredX::DeclaredX(Context* context) : scope_(DeclaringScope::new_()) {
    scope_->context = context;
    scope_->declared["x"] = static_cast<Real*>(Real::new_())->realValue(0);
    hooks_ = std::make_unique<Hooks>(scope_);
}

DeclaredX::~DeclaredX() {
    // asRoot was built on the scope, so the hooks have to go before the scope is freed.
    hooks_.reset();
    scope_->free();
}

}  // namespace codefixture
}  // namespace qel
