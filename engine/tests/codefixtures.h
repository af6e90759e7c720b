#pragma once

// The small contexts whose compiled listings are golden files (tests/data/<name>.txt,
// and <name>_debug.txt with debugging instructions): the listing test compiles them,
// the run test runs what they compile to on the engine.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/tests/graphtesting.h"

namespace qel {

class Context;
class DeclaringScope;

namespace codefixture {

struct CodeFixture {
    const char* name;
    std::function<std::vector<NPortDevice*>(const GraphMaker&)> build;
};

std::span<const CodeFixture> codeFixtures();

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
