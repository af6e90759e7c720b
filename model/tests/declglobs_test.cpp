/*
 * Checks variables declared for the whole program: how they are declared, found, assigned, cleared
 * and removed, and which names they may not take. The fixture builds a program with one inner
 * context and one user function and sets it as processSession().program before anything is
 * declared. Lookups start in the inner context and reach the global declarations from there. A
 * ModeScope picks the compatibility mode where it matters, since name matching and refusals differ
 * between modes. The last test hooks a logging object into editorLinks() and compares the exact
 * order of the notices it receives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/tests/parsecase.h"
#include "model/context.h"
#include "model/declglobs.h"
#include "model/editorlinks.h"
#include "model/locuflib.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/declsymtab.h"
#include "values/hal.h"
#include "values/runsession.h"

namespace qel {

// Records what the name spaces tell the program explorer.
class NameExplorerLog : public DepObject {
    QEL_CLASS(NameExplorerLog, DepObject)
public:
    NameExplorerLog* globalAdded(const char* name, int type) { return note("globalAdded", name, type); }
    NameExplorerLog* globalDeleted(const char* name, int type) { return note("globalDeleted", name, type); }
    // The function itself is not logged, so the name part stays empty and the event reads
    // "userFunctionRemoved  0", with two spaces.
    NameExplorerLog* functionRemoved(Object*) { return note("userFunctionRemoved", "", 0); }
    NameExplorerLog* functionAdded(Object*) { return note("localUserFunctionAdded", "", 0); }
    NameExplorerLog* variableAdded(const char* name, Object*) { return note("localVariableAdded", name, 0); }
    std::vector<std::string> events;

private:
    // Builds one line as event, name and type separated by single blanks, for example "globalAdded
    // Level 12". The expected lists compare these strings exactly, so a change of format here
    // breaks them.
    NameExplorerLog* note(const char* what, const char* name, int type) {
        events.push_back(std::string(what) + " " + name + " " + std::to_string(type));
        return this;
    }
};
// The selectors are what a sender uses to reach these methods. The logged event text follows the
// selector, not the C++ name: functionAdded answers to "localUserFunctionAdded:" and logs that
// word.
QEL_DEFINE_CLASS(NameExplorerLog, nullptr, QEL_METHOD("globalAdded:ofType:", &NameExplorerLog::globalAdded),
                 QEL_METHOD("globalDeleted:ofType:", &NameExplorerLog::globalDeleted),
                 QEL_METHOD("userFunctionRemoved:", &NameExplorerLog::functionRemoved),
                 QEL_METHOD("localUserFunctionAdded:", &NameExplorerLog::functionAdded),
                 QEL_METHOD("localVariableAdded:toContext:", &NameExplorerLog::variableAdded));

namespace {

// The program open in the workspace holds a user function "f" and a context inside.
class GlobalDeclarations : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        program = make<RootContext>();
        processSession().program = program;
        inner = Context::new_();
        program->addDevice(inner);
        UserFunc* f = UserFunc::new_();
        // Lower case on purpose for the cases below: declaring "F" is refused in COMPAT_50 and
        // accepted in COMPAT_4X.
        f->name("f");
        program->addLocalUF(f);
    }
    // The real supplies the name and the declared type. The variable starts without a value, as
    // the first test shows right after declaring.
    static void declare(const char* name) { DeclGlobs::declareVariableScope(namedReal(name), DeclGlobs::globalScope); }

    RootContext* program = nullptr;
    Context* inner = nullptr;
};

TEST_F(GlobalDeclarations, AGlobalIsDeclaredReadAssignedAndRemoved) {
    ModeScope standard(COMPAT_50);
    declare("Level");
    // Declared as "Level" but found as "level" and "LEVEL": case does not matter in this mode.
    EXPECT_EQ(program->nameSpace()->typeIfNameExists("level"), NS_GLOBAL_DECLARED);
    NsItem item;
    // The inner context declares nothing itself, so the hit has to come from the global
    // declarations.
    ASSERT_TRUE(inner->findClosestItemNamedInto("LEVEL", &item));
    EXPECT_EQ(item.type, NS_GLOBAL_DECLARED);
    EXPECT_FALSE(item.isSet);
    EXPECT_TRUE(item.overWritable);

    bool notSetYet = false, found = false;
    // A declared variable without a value answers null with notSetYet true and found false, which
    // tells it apart from a variable that holds one.
    EXPECT_EQ(DeclGlobs::declaredVariableWithNameNotSetYetFound("level", &notSetYet, &found), nullptr);
    EXPECT_TRUE(notSetYet);
    EXPECT_FALSE(found);
    // Clearing a variable that has no value raises 445 instead of passing silently.
    EXPECT_EQ(raisedCode([] { DeclGlobs::unSetOneDeclaredVar("level"); }), 445);
    errClear();

    // Assigned from a formula's scope: converted to the declared type, named as declared.
    EXPECT_TRUE(inner->setClosestDeclaredVariable("level", longScalar(7)));
    ASSERT_TRUE(inner->findClosestItemNamedInto("level", &item));
    EXPECT_TRUE(item.isSet);
    auto* held = static_cast<Container*>(item.value);
    EXPECT_EQ(held->evaltype(), EVAL_REAL);
    EXPECT_EQ(held->realValue(), 7);
    EXPECT_STREQ(held->name(), "Level");
    // For a global the declaring "context" is the class record of DeclGlobs, not the program and
    // not the context where the search began.
    EXPECT_EQ(inner->findClosestContextDeclaringVariable("level"), DeclGlobs::classRecord());
    // Compares pointers: both lookups must answer the same held object.
    EXPECT_EQ(inner->declaredValueOf("level"), held);

    DeclGlobs::removeDeclaredVariableScope("LEVEL", DeclGlobs::globalScope);
    // Removing the last declaration leaves no container at all, so declaredVars() is null here and
    // must be tested before it is used.
    EXPECT_EQ(DeclGlobs::declaredVars(), nullptr);
    EXPECT_EQ(DeclGlobs::numDeclaredVars(), 0);
    EXPECT_EQ(DeclGlobs::offsetOfGlobalName("level"), -1);
    EXPECT_FALSE(inner->findClosestItemNamedInto("level", &item));
}

TEST_F(GlobalDeclarations, TheCompatibilityModesFindGlobalsAfterTheContexts) {
    ModeScope compatible(COMPAT_4X);
    declare("g");
    DeclGlobs::setDeclaredVariableValue("g", namedReal("g", 3));
    // Shadows the global, which holds 3, with a declaration in the context that has no value.
    inner->declareVariableScope(namedReal("g"), NPortDevice::contextScope);
    bool notSetYet = false, found = false;
    // The search notes the unset declaration in inner, goes on, and answers the global's 3. That
    // is why notSetYet and found are both true, a pair the plain global lookup above did not give.
    EXPECT_EQ(inner->findClosestVariableWithNameNotSetYetFound("g", &notSetYet, &found)->realValue(), 3);
    EXPECT_TRUE(notSetYet);  // passed the context's declaration without value
    EXPECT_TRUE(found);
    // Asking who declares the name stops at inner even though its variable is unset, unlike the
    // search for a value.
    EXPECT_EQ(inner->findClosestContextDeclaringVariable("g"), inner);
    // With the context's declaration gone, the nearest declared "g" is the global, so the
    // assignment below changes 3 to 4 there.
    inner->removeDeclaredVariableScope("g", NPortDevice::contextScope);
    EXPECT_TRUE(inner->setClosestDeclaredVariable("g", realScalar(4)));
    EXPECT_EQ(DeclGlobs::declaredVars()->atName("g")->realValue(), 4);
}

TEST_F(GlobalDeclarations, ADuplicateDeclarationIsRefused) {
    struct Case {
        std::int16_t mode;
        const char* name;
        int code;
        std::vector<std::string> lines;
    };
    // "X" clashes with "x" in COMPAT_50, where case is ignored; the COMPAT_4X row repeats the
    // exact spelling "x". The user function "f" blocks "F" in COMPAT_50 alone. The information
    // lines quote the name as the refused call spelled it.
    const Case cases[] = {
        {COMPAT_50, "X", 621, {"Multiple DeclareVariable objects have the same global name", "X", "and the same Global scope"}},
        {COMPAT_4X, "x", 621, {"Multiple DeclareVariable objects have the same global name", "x", "and the same Global scope"}},
        {COMPAT_50, "F", 621, {"Name 'F' is already in use in this Context's name space as a UserFunction"}},
        {COMPAT_4X, "F", 0, {}},
        {COMPAT_50, "undeclared", 621, {"There is already an undeclared global with the same global name", "undeclared"}},
    };
    // An undeclared global with no value is enough to block its name. It is made once and stays
    // for all the passes.
    Hal::atGlobalSymbolPutValue("undeclared", nullptr);
    for (const Case& k : cases) {
        ModeScope mode(k.mode);
        declare("x");
        const Raised r = raised([&] { declare(k.name); });
        EXPECT_EQ(r.code, k.code) << k.name << " mode " << k.mode;
        EXPECT_EQ(errorInfoLines(), k.lines) << k.name << " mode " << k.mode;
        // Without this the information lines of one case would still be there when the next is
        // compared.
        errClear();
        // The first stays declared and unset.
        const std::int32_t i = DeclGlobs::offsetOfGlobalName("x");
        // Has to stop the test on failure, because i is used as an index in the next check.
        ASSERT_GE(i, 0);
        EXPECT_FALSE(DeclGlobs::declaredVars()->setYetAtOffset(i));
        // The row with code 0 really declared "F", so that second global must go before the next
        // pass. The refused rows left nothing of their own to remove.
        if (k.code == 0) DeclGlobs::removeDeclaredVariableScope(k.name, DeclGlobs::globalScope);
        DeclGlobs::removeDeclaredVariableScope("x", DeclGlobs::globalScope);
    }
    // Declaring and removing both take the global scope here and raise 999 for another one.
    EXPECT_EQ(raisedCode([] { DeclGlobs::declareVariableScope(namedReal("y"), NPortDevice::contextScope); }), 999);
    EXPECT_EQ(raisedCode([] { DeclGlobs::removeDeclaredVariableScope("y", 2); }), 999);
    errClear();
}

TEST_F(GlobalDeclarations, AFreshNameSkipsEveryNameInUse) {
    ModeScope standard(COMPAT_50);
    // Numbers are tried from 1 upwards and the first free name wins. Below, the declared "x1"
    // pushes the answer to "x2", and the undeclared global "x2" pushes it to "x3".
    EXPECT_EQ(DeclGlobs::nextUndeclaredName("x"), "x1");
    declare("x1");
    EXPECT_EQ(DeclGlobs::nextUndeclaredName("x"), "x2");
    Hal::atGlobalSymbolPutValue("x2", nullptr);
    EXPECT_EQ(DeclGlobs::nextUndeclaredName("x"), "x3");
    EXPECT_EQ(DeclGlobs::nextUndeclaredName("f"), "f1");
    UserFunc* f1 = UserFunc::new_();
    // "F1" takes "f1" in the standard mode, giving "f2", but not in COMPAT_4X, where "f1" is free
    // again.
    f1->name("F1");
    program->addLocalUF(f1);
    EXPECT_EQ(DeclGlobs::nextUndeclaredName("f"), "f2");
    ModeScope compatible(COMPAT_4X);
    EXPECT_EQ(DeclGlobs::nextUndeclaredName("f"), "f1");
    // No fixed buffer: a long base is answered whole.
    const std::string base(400, 'b');
    EXPECT_EQ(DeclGlobs::nextUndeclaredName(base.c_str()), base + "1");

    // A context's fresh names skip the program's names in the standard mode.
    ModeScope again(COMPAT_50);
    program->declareVariableScope(namedReal("v1"), NPortDevice::contextScope);
    // The answer keeps the spelling of the base it was given, "F2", although the names in the way
    // are compared without case.
    EXPECT_EQ(program->nextUndeclaredName("F"), "F2");
    EXPECT_EQ(program->nextUndeclaredName("v"), "v2");
}

// What a run that deletes globals does first: the undeclared globals go, and every
// declared variable of the program, global or not, loses its value.
TEST_F(GlobalDeclarations, DeletingGlobalsBeforeARun) {
    ModeScope standard(COMPAT_50);
    Owned<Container> nine(realScalar(9));
    // Stored straight in the symbol table and not declared, so the deletion must remove the name
    // itself and not just the value.
    Hal::atGlobalSymbolPutValue("loose", nine.get());
    declare("g");
    DeclGlobs::setDeclaredVariableValue("g", realScalar(1));
    inner->declareVariableScope(namedReal("local"), NPortDevice::contextScope);
    inner->setDeclaredVariableValue("local", realScalar(2));
    LocUFLib* library = program->localFunctions();
    library->declareVariableScope(namedReal("shared"), LocUFLib::libraryScope);
    library->setDeclaredVariableValue("shared", realScalar(3));

    DeclGlobs::deleteGlobalsBeforeRun(program);
    EXPECT_EQ(Hal::offsetOfGlobalName("loose"), -1);
    EXPECT_EQ(DeclGlobs::declaredVars()->atName("g"), nullptr);
    // The declaration of "g" survives while its value is gone: the name still has an offset, but
    // atName() answers null.
    EXPECT_GE(DeclGlobs::offsetOfGlobalName("g"), 0);
    // Offset 0 is "local", the one variable inner declares.
    EXPECT_FALSE(inner->isVariableSetAtOffset(0));
    bool notSetYet = false, found = false;
    EXPECT_EQ(library->declaredVariableWithNameNotSetYetFound("shared", &notSetYet, &found), nullptr);
    EXPECT_TRUE(notSetYet) << "the libraries' variables lose their values too";
}

TEST_F(GlobalDeclarations, TheExplorerHearsOfTheProgramsNames) {
    UserFunc* shown = UserFunc::new_();
    shown->name("Shown");
    UserFunc* hidden = UserFunc::new_();
    hidden->name("Hidden");
    hidden->isHidden(true);
    auto* explorer = make<NameExplorerLog>();
    // Hooked in after SetUp has added "f", so that function leaves no event in the log.
    editorLinks().explorer = explorer;
    declare("Level");
    // The removal is announced with the spelling passed here, "level", not the declared "Level".
    DeclGlobs::removeDeclaredVariableScope("level", DeclGlobs::globalScope);
    program->addLocalUF(shown);
    program->addLocalUF(hidden);
    inner->declareVariableScope(namedReal("quiet"), NPortDevice::contextScope);  // no tree item
    // From here on inner has a tree item, so its next declaration is announced where "quiet" was
    // not.
    inner->hTreeItem(5);
    inner->declareVariableScope(namedReal("shown"), NPortDevice::contextScope);
    // editorLinks() is shared state; leaving the explorer there would let it hear later changes as
    // well.
    editorLinks().explorer = nullptr;
    // Both functions send a removal notice when added, but the hidden one is not followed by
    // "localUserFunctionAdded". That is why the second "userFunctionRemoved" stands alone.
    EXPECT_EQ(explorer->events, (std::vector<std::string>{"globalAdded Level 12", "globalDeleted level 12",
                                                          "userFunctionRemoved  0", "localUserFunctionAdded  0",
                                                          "userFunctionRemoved  0", "localVariableAdded shown 0"}));
}

}  // namespace
}  // namespace qel
