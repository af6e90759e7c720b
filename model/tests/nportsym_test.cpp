/*
 * Checks the symbol table and the inferred-type list that an NPortSym derives from the names of
 * its inputs. The tests name inputs, connect or rename them, and compare the table that
 * updatedSymbolTable returns afterwards. A fake context counts the uncompile requests, which shows
 * when a rename also invalidates compiled code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/inferredtype.h"
#include "model/nportsym.h"
#include "model/tests/modeltesting.h"
#include "runtime/nvlist.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

class SymbolObjects : public ModelTest {
protected:
    // Pins are named in the order given, so the first name is input 1. Duplicates are accepted
    // here; it is updateSymbols that rejects them.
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
    // The name is listed although its input has no value yet, so the lookup gives null.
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
    // The mode changes after the first execute, so the table already exists when the input is
    // renamed.
    setCompatMode(COMPAT_3X);
    const int uncompiles = context->uncompiles;
    d->inputAt(1)->name("Y");
    EXPECT_EQ(context->uncompiles, uncompiles);
    // There is no execute after the rename: asking for the table is enough to bring it up to date.
    EXPECT_EQ(names(d->updatedSymbolTable()), (std::vector<std::string>{"Y"}));
    d->context(nullptr);
}

TEST_F(SymbolObjects, DuplicateInputNamesRaise621) {
    NPortSym* d = withInputs({"A", "A"});
    const Raised r = raised([&] { d->updateSymbols(); });
    EXPECT_EQ(r.code, 621);
    EXPECT_EQ(r.message, "Duplicate symbol name A");
}

TEST_F(SymbolObjects, InferredTypesListTheFirstDataInputOfEachName) {
    NPortSym* d = withInputs({"A", "B", "A", "C"});
    // As a control pin, input 2 drops B from the list. Input 3 repeats the name A, so its Real is
    // passed over for the integer of input 1. C has no line and is listed with a null type, which
    // leaves two entries.
    d->inputAt(2)->pinType(PIN_CONTROL);
    FakeKind* ints = kindWithOutputs(1);
    FakeKind* reals = kindWithOutputs(1);
    ints->setOutputInferredTypeAtTo(1, InferredType::newIntScalar());
    reals->setOutputInferredTypeAtTo(1, InferredType::newRealScalar());
    d->connectInputTo(1, ints, 1);
    d->connectInputTo(3, reals, 1);

    NVList* list = d->buildInferredTypesSymTab();
    ASSERT_EQ(list->size(), 2);
    EXPECT_STREQ(list->nameAt(0), "A");
    EXPECT_TRUE(static_cast<InferredType*>(list->valueAt(0))->isIntScalar());
    EXPECT_STREQ(list->nameAt(1), "C");
    EXPECT_EQ(list->valueAt(1), nullptr);
    // The list belongs to the caller, who frees its contents before the list itself.
    list->freeContents();
    list->free();
}

TEST_F(SymbolObjects, ValidNamesAreThoseOfExpressions) {
    const NPortSym* d = withInputs({});
    EXPECT_TRUE(d->isValidName("A"));
    EXPECT_FALSE(d->isValidName("1A"));
    EXPECT_FALSE(d->isValidName("a b"));
}

}  // namespace
}  // namespace qel
