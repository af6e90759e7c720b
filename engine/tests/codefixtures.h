#pragma once

// The small contexts whose compiled listings are golden files (tests/data/<name>.txt,
// and <name>_debug.txt with debugging instructions): the listing test compiles them,
// the run test runs what they compile to on the engine.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tests/graphtesting.h"
#include "runtime/owned.h"
#include "values/termsymtab.h"

namespace qel {

class Context;
class DeclaringScope;
class ExprNode;

// A formula object as the compiler meets it: its own code, which makes it the current
// object and is written from its expression with its data inputs as Real names in the
// registers of their pins. In the 3.x mode the tree is evaluated over the inputs'
// values, and names not among them are looked up from the formula's context. The
// result goes to output 1.
class FormulaObject : public GraphKind {
    QEL_CLASS(FormulaObject, GraphKind)
public:
    bool canGenOwnPCode() const override { return true; }
    void genPCodeInto(PCode& code) override;
    void execute() override;
    const char* text = "";
    // The compiled tree names the object as its owner, as a program's formulas do (its
    // calls are made in the object's name); the listing fixtures find x through the root
    // context instead.
    bool ownsCompiledTree = false;
    // The code names the tree's nodes.
    Owned<Object> tree;
    Owned<Object> evalTree;
    Owned<TermSymTab> names{TermSymTab::new_()};

private:
    ExprNode* parsed(Owned<Object>& holder, bool owned);
};

namespace codefixture {

struct CodeFixture {
    const char* name;
    std::function<std::vector<NPortDevice*>(const GraphMaker&)> build;
};

std::span<const CodeFixture> codeFixtures();

// What a run case's script reaches: the fixture's objects by name, the context that
// declares x, and (compiled runs only) a user function for an object to call.
class FixtureObjects {
public:
    // The latest object of that name and kind.
    template <class K = GraphKind>
    K* obj(const char* name) {
        for (auto it = fixtureObjects().rbegin(); it != fixtureObjects().rend(); ++it)
            if (std::string((*it)->name()) == name)
                if (auto* d = dynamic_cast<K*>(*it)) return d;
        throw std::logic_error(std::string("no object ") + name);
    }
    virtual Context* declaring() = 0;
    virtual void callsUserFunction(NPortDevice* caller) = 0;

protected:
    ~FixtureObjects() = default;
    virtual const std::vector<NPortDevice*>& fixtureObjects() const = 0;
};

// A run of a fixture: the script sets its objects' parts; the run logs the outcome
// (each object's line, then "-> stop") and leaves x in the declaring context.
struct RunCase {
    const char* fixture;
    const char* what;
    std::function<void(FixtureObjects&)> script;
    std::vector<std::string> outcome;
    double x = 0;
    // Only the compiled run gives these values: the compiler splits a junction into
    // its transfers and an object with an execute pin into two runs, and calls a user
    // function inline.
    bool compiledOnly = false;
};
std::span<const RunCase> runCases();

// While it lives, formulas see the Real x declared in the context (a Formula of
// code_forcountformula reads and stores it there).
class DeclaredX {
public:
    explicit DeclaredX(Context* context);
    ~DeclaredX();
    DeclaredX(const DeclaredX&) = delete;
    DeclaredX& operator=(const DeclaredX&) = delete;

private:
    DeclaringScope* scope_;
    struct Hooks;
    std::unique_ptr<Hooks> hooks_;
};

}  // namespace codefixture
}  // namespace qel
