#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/declvar.h"
#include "kinds/formula.h"
#include "kinds/fromglob.h"
#include "kinds/tests/kindrun.h"
#include "kinds/toglob.h"
#include "model/context.h"
#include "model/declglobs.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/container.h"
#include "values/cstring.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Variables : public KindRunTest {};

// Set Variable converts to a declared variable's type (y Real, global; c Int32, local
// to the main program) and stores anything in an undeclared global (g); Get Variable
// and formulas read them all by name.
TEST_P(Variables, SetAndGetDeclaredAndUndeclared) {
    RootContext* program = load("variables.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"Show 3.75 4 3.75 11.5", "-> stop"}));
    bool notSet = false, found = false;
    const Container* y = DeclGlobs::declaredVariableWithNameNotSetYetFound("y", &notSet, &found);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->evaltype(), EVAL_REAL);
}

// Objects 3 and 6 to 8 of variables.qel: the value set, Get y, c and g.
TEST_P(Variables, NamesThatHoldNoValue) {
    struct Case {
        const char* what;
        const char* value;
        const char* setY;
        const char* getG;
        Log log;
    };
    const Case cases[] = {
        {"a name nothing stores", "3.75", "y", "nosuch", {"-> error 603"}},
        {"a declared variable not set yet", "3.75", "q", "g", {"-> error 445"}},
        {"an array for a declared scalar", "[1, 2]", "y", "g", {"-> error 444"}},
    };
    for (const Case& c : cases) {
        // The declarations of the case before go first: globals outlive programs.
        dropPrograms();
        RootContext* program = load("variables.qel");
        ASSERT_NE(program, nullptr);
        static_cast<Formula*>(program->deviceAt(2))->function(c.value);
        static_cast<ToGlob*>(program->deviceAt(3))->globalNameStr(c.setY);
        static_cast<FromGlob*>(program->deviceAt(8))->globalNameStr(c.getG);
        EXPECT_EQ(run(program), c.log) << c.what;
    }
}

// The name of a Set Variable follows into its title; a name that is no identifier is
// refused and the title keeps its text.
TEST_F(KindTest, VariableNamesAreIdentifiers) {
    RootContext* program = load("variables.qel");
    ASSERT_NE(program, nullptr);
    auto* set = static_cast<ToGlob*>(program->deviceAt(3));
    set->globalNameStr("level");
    set->globalName()->changed(Change::value);
    EXPECT_STREQ(set->name(), "Set level");
    for (const char* bad : {"2x", "a b"}) {
        set->globalNameStr(bad);
        int code = 0;
        escGuard([&] { set->globalName()->changed(Change::value); }, [&](int c) { code = c; });
        errClear();
        EXPECT_EQ(code, 622) << bad;
        EXPECT_STREQ(set->name(), "Set level") << bad;
    }
}

// Each scope's store holds its declarations while the objects sit in the program: a
// second Global "global1" takes the next free name, "Local to Library" outside a user
// function falls back to the main program, and a user object has its own "a".
TEST_F(KindTest, DeclarationsLiveInTheirScopesWhileTheObjectsDo) {
    RootContext* program = load("declscopes.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(DeclGlobs::declaredVarEvenNotSet("global1"));
    EXPECT_TRUE(DeclGlobs::declaredVarEvenNotSet("global2"));
    EXPECT_STREQ(program->deviceAt(1)->name(), "Declare global2");
    EXPECT_TRUE(program->declaredVarEvenNotSet("a"));
    EXPECT_TRUE(program->declaredVarEvenNotSet("b"));
    EXPECT_EQ(static_cast<DeclVar*>(program->deviceAt(3))->scopeVal(), DeclVar::contextScope);
    auto* inner = dynamic_cast<Context*>(program->deviceAt(4));
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->declaredVarEvenNotSet("a"));
    EXPECT_FALSE(inner->declaredVarEvenNotSet("b"));
    // A declaration starts not set.
    bool notSet = false, found = false;
    EXPECT_EQ(program->declaredVariableWithNameNotSetYetFound("a", &notSet, &found), nullptr);
    EXPECT_TRUE(notSet);
    dropPrograms();
    EXPECT_EQ(DeclGlobs::numDeclaredVars(), 0);
}

// A "Local to Library" declaration read inside a user function is made in the library
// the function joins once read, and goes and comes back with the function.
TEST_F(KindTest, LibraryDeclarationsFollowTheirFunction) {
    RootContext* program = load("libdecl.qel");
    ASSERT_NE(program, nullptr);
    LocUFLib* library = program->localFunctions();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->declaredVarEvenNotSet("calls"));
    auto* function = static_cast<UserFunc*>(library->getFunctionNamed("Count"));
    ASSERT_NE(function, nullptr);
    function->library(nullptr);
    EXPECT_FALSE(library->declaredVarEvenNotSet("calls"));
    function->library(library);
    EXPECT_TRUE(library->declaredVarEvenNotSet("calls"));
}

INSTANTIATE_TEST_SUITE_P(Modes, Variables, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
