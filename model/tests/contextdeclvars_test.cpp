/*
 * Exercises the variables declared in a context: by value or by reference, set or unset, looked up
 * by name or offset, and refused with the table left as it was. Names are matched without regard
 * to case, while the spelling of the declaration is kept. The tests work on contexts directly,
 * then through FakeVariable objects, which declare on joining a context and withdraw on leaving or
 * being freed. Refused calls leave an error pending, so a test reads its info lines first and
 * calls errClear before going on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/tests/modeltesting.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/declsymtab.h"

namespace qel {

// An object that declares its variable in whichever context holds it.

// A context kind below Context, as the user function is.
class OtherKindContext : public Context {
    QEL_CLASS(OtherKindContext, Context)
};
QEL_DEFINE_CLASS(OtherKindContext, nullptr);

namespace {

class ContextVariables : public KindTableTest {
protected:
    Context* context() { return make<Context>(); }
};

TEST_F(ContextVariables, ANewContextHasNoTableAndAnswersNothing) {
    Context* c = context();
    EXPECT_EQ(c->offsetOfGlobalName("x"), -1);
    EXPECT_FALSE(c->declaredVarEvenNotSet("x"));
    EXPECT_EQ(c->numDeclaredVars(), 0);
    // Without a table an offset answers null and raises nothing. Once a table exists, an offset
    // past its end raises 401 instead, so the two cases need different handling by a caller.
    EXPECT_EQ(c->valueAtOffset(0), nullptr);
    EXPECT_FALSE(c->isVariableSetAtOffset(0));
    EXPECT_STREQ(c->declaredVariableSymbolNameAt(0), "");
    bool notSetYet = false, found = false;
    EXPECT_EQ(c->declaredVariableWithNameNotSetYetFound("x", &notSetYet, &found), nullptr);
    EXPECT_FALSE(notSetYet || found);
    // The questions above must not create a table as a side effect; the first declaration does
    // that.
    EXPECT_EQ(c->declaredVars(), nullptr);
}

// A variable by value is the context's, starts unset and may be reset; one by
// reference stays its object's (the test frees it: a second free would be caught),
// starts set and may be neither reset nor assigned.
TEST_F(ContextVariables, ByValueAndByReferenceStartDifferently) {
    Context* c = context();
    // Registered with the fixture, because declaring by reference does not hand the container
    // over. The one declared by value below belongs to the context from then on and needs no such
    // care.
    Container* held = value(named(realScalar(7), "Ref"));
    c->declareVariableScope(named(realScalar(0), "Val"), NPortDevice::contextScope);
    c->declareVariableByRefScope(held, true, NPortDevice::contextScope);

    ASSERT_EQ(c->numDeclaredVars(), 2);
    EXPECT_STREQ(c->declaredVariableSymbolNameAt(0), "Val");
    EXPECT_STREQ(c->declaredVariableSymbolNameAt(1), "Ref");
    // Offsets follow the order of declaration, Val at 0 and Ref at 1, and "ref" finds "Ref"
    // because case is ignored.
    EXPECT_EQ(c->offsetOfNameEvenIfNotSet("ref"), 1);
    EXPECT_FALSE(c->isVariableSetAtOffset(0));
    EXPECT_TRUE(c->isOverWritableAtOffset(0));
    EXPECT_TRUE(c->isVariableSetAtOffset(1));
    EXPECT_FALSE(c->isOverWritableAtOffset(1));
    EXPECT_EQ(c->valueAtOffset(1), held);
    EXPECT_EQ(raisedCode([&] { c->valueAtOffset(2); }), 401);

    bool notSetYet = false, found = false;
    // A variable that exists but has no value gives null, just as an unknown one does. Only the
    // notSetYet flag tells the two apart, so a caller has to look at the flags and not at the
    // pointer alone.
    EXPECT_EQ(c->declaredVariableWithNameNotSetYetFound("val", &notSetYet, &found), nullptr);
    EXPECT_TRUE(notSetYet);
    EXPECT_FALSE(found);
    // Lowered by hand, so the check after the next lookup does not rest on that lookup clearing a
    // flag left from the one before.
    notSetYet = false;
    EXPECT_EQ(c->declaredVariableWithNameNotSetYetFound("REF", &notSetYet, &found), held);
    EXPECT_TRUE(found);
    EXPECT_FALSE(notSetYet);

    const Raised assigned = raised([&] { c->setDeclaredVariableValue("Ref", realScalar(1)); });
    // A refused assignment gives 444 and a refused reset gives 445; neither changes the container
    // that Ref leads to.
    EXPECT_EQ(assigned.code, 444);
    EXPECT_EQ(errorInfoLines().back(), "ActiveX Controls are read-only");
    errClear();
    EXPECT_EQ(c->valueAtOffset(1), held);
    EXPECT_EQ(raisedCode([&] { c->unSetOneDeclaredVar("Ref"); }), 445);
    errClear();

    // The by-value variable is freed with the context, the other one is not.
    c->removeDeclaredVariableScope("REF", NPortDevice::contextScope);
    EXPECT_FALSE(c->declaredVarEvenNotSet("Ref"));
    EXPECT_EQ(c->numDeclaredVars(), 1);
}

// Every refused declaration leaves the table as it was; a variable given by value is
// freed by the refusal (a leak or a second free would be caught).
TEST_F(ContextVariables, RefusedDeclarationsLeaveTheTableAlone) {
    Context* c = context();
    c->declareVariableScope(named(realScalar(0), "x"), NPortDevice::contextScope);
    // Used by two of the cases. That works because refusing a declaration by reference does not
    // free the container, whereas by value each case needs a new one.
    Container* byRef = value(named(realScalar(0), "X"));
    const std::vector<std::string> duplicate = {"Multiple DeclareVariable objects have the same global name", "X",
                                                "and the same Context scope"};
    const std::vector<std::string> internal = {internalFaultInfo};  // only a caller in Qel passes these
    struct Case {
        const char* what;
        std::function<void()> body;
        int code;
        const char* message;
        std::vector<std::string> info;
    };
    // The cases run one after the other against the same context. The duplicates clash as "X"
    // against the declared "x", and the error gives the name as the refused variable spelled it.
    const Case cases[] = {
        {"library scope", [&] { c->declareVariableScope(named(realScalar(0), "y"), NPortDevice::libraryScope); }, 999,
         "bad scope on declared variable", internal},
        {"global scope by reference", [&] { c->declareVariableByRefScope(byRef, true, NPortDevice::globalScope); },
         999, "bad scope on declared variable", internal},
        {"same name by value", [&] { c->declareVariableScope(named(realScalar(0), "X"), NPortDevice::contextScope); },
         621, "Duplicate symbol name X", duplicate},
        {"same name by reference", [&] { c->declareVariableByRefScope(byRef, true, NPortDevice::contextScope); }, 621,
         "Duplicate symbol name X", duplicate},
        {"no variable", [&] { c->declareVariableScope(nullptr, NPortDevice::contextScope); }, 999, "", internal},
        {"removing in the global scope", [&] { c->removeDeclaredVariableScope("x", NPortDevice::globalScope); }, 999,
         "bad scope on declVar", internal},
    };
    for (const Case& k : cases) {
        const Raised r = raised(k.body);
        EXPECT_EQ(r.code, k.code) << k.what;
        EXPECT_NE(r.message.find(k.message), std::string::npos) << k.what << ": " << r.message;
        EXPECT_EQ(errorInfoLines(), k.info) << k.what;
        // Cleared in every round, so the info lines of the next case hold nothing from this one.
        errClear();
        EXPECT_EQ(c->numDeclaredVars(), 1) << k.what;
        EXPECT_STREQ(c->declaredVariableSymbolNameAt(0), "x") << k.what;
    }
}

TEST_F(ContextVariables, AnAssignmentIsCheckedConvertedAndNamed) {
    Context* c = context();
    c->declareVariableScope(named(realScalar(0), "x"), NPortDevice::contextScope);
    // The variable was declared as a real, so the long 2 is converted and stored as 2.0. The
    // stored value takes the declared name "x", not the "X" used to assign it.
    c->setDeclaredVariableValue("X", longScalar(2));
    bool notSetYet = false, found = false;
    Container* stored = c->declaredVariableWithNameNotSetYetFound("x", &notSetYet, &found);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->evaltype(), EVAL_REAL);
    EXPECT_EQ(stored->realValue(), 2.0);
    EXPECT_STREQ(stored->name(), "x");

    // Refusals free the value and keep the old one.
    EXPECT_EQ(raisedCode([&] { c->setDeclaredVariableValue("x", realArray({1, 2})); }), 444);
    errClear();
    EXPECT_EQ(raisedCode([&] { c->setDeclaredVariableValue("nope", realScalar(1)); }), 999);
    errClear();
    EXPECT_EQ(c->valueAtOffset(0)->realValue(), 2.0);
    EXPECT_EQ(raisedCode([&] { context()->setDeclaredVariableValue("x", realScalar(1)); }), 999);
    errClear();
}

// Resetting clears what may be reset, here and in the user objects inside, and
// leaves the declarations.
TEST_F(ContextVariables, ResetsReachTheUserObjectsInside) {
    Context* outer = context();
    Context* inner = Context::new_();
    outer->addDevice(inner);
    EXPECT_FALSE(outer->hasDeclaredVars());
    inner->declareVariableScope(named(realScalar(0), "a"), NPortDevice::contextScope);
    // The outer context has no variable of its own yet; the answer is true because of the one
    // inside.
    EXPECT_TRUE(outer->hasDeclaredVars());
    outer->declareVariableScope(named(realScalar(0), "b"), NPortDevice::contextScope);
    outer->declareVariableScope(named(realScalar(0), "c"), NPortDevice::contextScope);
    inner->setDeclaredVariableValue("a", realScalar(1));
    outer->setDeclaredVariableValue("b", realScalar(2));
    outer->setDeclaredVariableValue("c", realScalar(3));

    // Only c, at offset 1, is reset; b at offset 0 keeps its value.
    outer->unSetOneDeclaredVar("c");
    EXPECT_FALSE(outer->isVariableSetAtOffset(1));
    EXPECT_TRUE(outer->isVariableSetAtOffset(0));
    EXPECT_EQ(outer->unSetAllDeclaredVars(), 0);
    EXPECT_FALSE(outer->isVariableSetAtOffset(0));
    // One call on the outer context also reset the variable of the context inside, while the
    // declaration there remains.
    EXPECT_FALSE(inner->isVariableSetAtOffset(0));
    EXPECT_EQ(inner->numDeclaredVars(), 1);
    // The call above has already reset b, and resetting a variable that is not set raises 445, the
    // same code as for one held by reference. A name that was never declared is passed over
    // without an error.
    EXPECT_EQ(raisedCode([&] { outer->unSetOneDeclaredVar("b"); }), 445);
    errClear();
    outer->unSetOneDeclaredVar("unknown");
}

TEST_F(ContextVariables, NextUndeclaredNameSkipsTheTakenOnes) {
    Context* c = context();
    EXPECT_EQ(c->nextUndeclaredName("X"), "X1");
    c->declareVariableScope(named(realScalar(0), "x1"), NPortDevice::contextScope);
    c->declareVariableScope(named(realScalar(0), "X2"), NPortDevice::contextScope);
    // X1 is taken by "x1", as case is ignored, and X2 is taken too, so the count goes on to 3.
    // Another stem starts from 1 again.
    EXPECT_EQ(c->nextUndeclaredName("X"), "X3");
    EXPECT_EQ(c->nextUndeclaredName("Y"), "Y1");
}

// Objects that declare a variable do so in the context they are added to, under a
// free name, and withdraw it when they leave or are freed.
TEST_F(ContextVariables, ObjectsDeclareTheirVariablesInTheirContext) {
    Context* c = context();
    Context* other = context();
    auto* first = FakeVariable::new_();
    auto* second = FakeVariable::new_();
    c->addDevice(first);
    c->addDevice(second);
    ASSERT_EQ(c->numDeclaredVars(), 2);
    // The table leads to the object's own container, not to a copy, and the variable counts as set
    // from the start, as one declared by reference does.
    EXPECT_EQ(c->valueAtOffset(0), first->variable);
    // Both objects come with the same name for their variable, so the second one is declared with
    // a number added.
    EXPECT_STREQ(c->declaredVariableSymbolNameAt(1), "Variable1");
    EXPECT_TRUE(c->isVariableSetAtOffset(1));

    other->addDevice(second);
    EXPECT_FALSE(c->declaredVarEvenNotSet("Variable1"));
    // The variable keeps the name it was given in the first context, although the new one has no
    // clash.
    EXPECT_TRUE(other->declaredVarEvenNotSet("Variable1"));
    // Freeing the object is enough to withdraw its variable; it need not be removed from the
    // context first.
    first->free();
    EXPECT_EQ(c->numDeclaredVars(), 0);
}

// A context that changes kind keeps its declarations and their objects.
TEST_F(ContextVariables, AContextThatChangesKindKeepsItsDeclarations) {
    auto* c = Context::new_();
    auto* object = FakeVariable::new_();
    c->addDevice(object);
    c->declareVariableScope(named(realScalar(0), "x"), NPortDevice::contextScope);
    Context* changed = c->transformIntoKind(OtherKindContext::classRecord());
    // The fixture gets only the transformed context, since the pointer from before the change may
    // no longer be valid.
    made.push_back(changed);
    ASSERT_EQ(changed->numDeclaredVars(), 2);
    EXPECT_EQ(changed->valueAtOffset(0), object->variable);
    EXPECT_STREQ(changed->declaredVariableSymbolNameAt(1), "x");
    // The object withdraws its variable from the context it points at, so the count can only drop
    // if that pointer was moved to the transformed context. The variable declared by value stays.
    object->free();
    EXPECT_EQ(changed->numDeclaredVars(), 1);
}

TEST_F(ContextVariables, TheTableIsAnsweredByName) {
    Context* c = context();
    ASSERT_TRUE(c->respondsTo("declaredVars"));
    // A call by name answers a plain machine word, which has to be cast back to an object; without
    // a table it is null.
    EXPECT_EQ(reinterpret_cast<Object*>(c->perform("declaredVars")), nullptr);
    c->declareVariableScope(named(realScalar(0), "x"), NPortDevice::contextScope);
    auto* table = dynamic_cast<DeclSymTab*>(reinterpret_cast<Object*>(c->perform("declaredVars")));
    // A table of another type would make the cast above give null, and the ASSERT then ends the
    // test before the pointer is used.
    ASSERT_EQ(table, c->declaredVars());
    EXPECT_EQ(table->offsetOfNameEvenIfNotSet("X"), 0);
}

}  // namespace
}  // namespace qel
