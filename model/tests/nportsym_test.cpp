#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nportsym.h"
#include "model/tests/modeltesting.h"
#include "runtime/testsupport/raised.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

class SymbolObjects : public ModelTest {
protected:
    NPortSym* withInputs(std::vector<const char*> names) {
        auto* d = make<NPortSym>();
        for (const char* name : names) d->addInput()->name(name);
        return d;
    }
    static std::vector<std::string> names(TermSymTab* table) {
        std::vector<std::string> out;
        for (int i = 0; i < table->size(); ++i) out.emplace_back(table->nameAt(i));
        return out;
    }
};

TEST_F(SymbolObjects, TheTableFollowsRenamedAndDeletedInputs) {
    NPortSym* d = withInputs({"A", "B"});
    auto* context = make<FakeContext>();
    d->context(context);
    d->execute();
    EXPECT_EQ(names(d->updatedSymbolTable()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(d->updatedSymbolTable()->atName("A"), nullptr);

    const int uncompiles = context->uncompiles;
    d->inputAt(1)->name("X");
    EXPECT_GT(context->uncompiles, uncompiles);
    d->execute();
    EXPECT_EQ(names(d->updatedSymbolTable()), (std::vector<std::string>{"X", "B"}));

    d->deleteInput(2);
    EXPECT_FALSE(d->updatedSymbolTable()->nameExists("B"));
    d->context(nullptr);
}

TEST_F(SymbolObjects, RenamingOutsideCompiledModeOnlyMarksTheTable) {
    NPortSym* d = withInputs({"A"});
    auto* context = make<FakeContext>();
    d->context(context);
    d->execute();
    modelSession().compilerEnabled = false;
    const int uncompiles = context->uncompiles;
    d->inputAt(1)->name("Y");
    EXPECT_EQ(context->uncompiles, uncompiles);
    EXPECT_EQ(names(d->updatedSymbolTable()), (std::vector<std::string>{"Y"}));
    d->context(nullptr);
}

TEST_F(SymbolObjects, DuplicateInputNamesRaise621) {
    NPortSym* d = withInputs({"A", "A"});
    const Raised r = raised([&] { d->updateSymbols(); });
    EXPECT_EQ(r.code, 621);
    EXPECT_EQ(r.message, "Duplicate symbol name A");
}

TEST_F(SymbolObjects, ValidNamesAreThoseOfExpressions) {
    const NPortSym* d = withInputs({});
    EXPECT_TRUE(d->isValidName("A"));
    EXPECT_FALSE(d->isValidName("1A"));
    EXPECT_FALSE(d->isValidName("a b"));
}

}  // namespace
}  // namespace qel
