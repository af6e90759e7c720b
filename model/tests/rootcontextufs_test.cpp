/*
 * Checks how a RootContext looks after its local user functions: making unique names, adding with
 * or without a name check, finding, listing, removing, renumbering and merging. The fixture builds
 * a root with one inner context attached; the tests fill the root and then ask either the root or
 * the inner context, which must give the root's answer. Refused calls are judged by their error
 * code and by the count of functions, which must stay as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class LocalFunctions : public KindTableTest {
protected:
    void SetUp() override {
        KindTableTest::SetUp();
        root = make<RootContext>();
        inner = Context::new_();
        root->addDevice(inner);
    }
    UserFunc* function(const char* name) {
        UserFunc* f = UserFunc::new_();
        f->name(name);
        f->IDNumber(-1);
        root->addLocalUF(f);
        return f;
    }
    // Takes over the list and releases it on return, so the strings are copied out first. A null
    // list gives an empty vector.
    static std::vector<std::string> names(StrArray* list) {
        Owned<StrArray> held(list);
        std::vector<std::string> out;
        for (int i = 0; held && i < held->size(); ++i) out.emplace_back(held->strAt(i));
        return out;
    }
    RootContext* root = nullptr;
    Context* inner = nullptr;
};

// With numbers 1 and 2 taken, the second by a name that differs only in case, "UserFunction17" is
// cut to "UserFunction" and gets 3. A base of digits alone, "42", is cut to nothing and gives just
// "1".
TEST_F(LocalFunctions, AUniqueNameDropsTheBasesDigitsAndCountsFromOne) {
    EXPECT_STREQ(root->uniqueUFName(), "UserFunction1");
    function("UserFunction1");
    function("userfunction2");
    struct Case {
        const char* base;
        const char* name;
    } cases[] = {{"UserFunction", "UserFunction3"}, {"UserFunction17", "UserFunction3"}, {"Scale", "Scale1"},
                 {"42", "1"}, {"Mai", "Mai1"}};
    for (const Case& c : cases) EXPECT_STREQ(root->uniqueUFNameWithBase(c.base), c.name) << c.base;
}

TEST_F(LocalFunctions, AddingChecksTheNameWhenAskedAndNumbersTheNewOne) {
    function("Scale");
    UserFunc* twin = UserFunc::new_();
    twin->name("SCALE");
    // The twin differs from "Scale" only in case and still counts as a duplicate. Below, "main"
    // gets the same code although no function was added under it.
    EXPECT_EQ(raisedCode([&] { root->addLocalUFCheckForDups(twin, true); }), 621);
    UserFunc* main = UserFunc::new_();
    main->name("main");
    EXPECT_EQ(raisedCode([&] { root->addLocalUFCheckForDups(main, true); }), 621);
    UserFunc* unnamed = UserFunc::new_();
    unnamed->name("");
    EXPECT_EQ(raisedCode([&] { root->addLocalUFCheckForDups(unnamed, true); }), 642);
    EXPECT_EQ(root->numLocalFunctions(), 1);
    // The refused functions were not taken in, so they are still the test's to free.
    for (UserFunc* f : {twin, main, unnamed}) f->free();

    UserFunc* fresh = UserFunc::new_();
    root->addNewLocalUF(fresh);
    EXPECT_STREQ(fresh->name(), "UserFunction1");
    EXPECT_EQ(root->localFunctionNamed("UserFunction1"), fresh);
    // The counter already stands one past the number given to the new function.
    EXPECT_EQ(fresh->IDNumber(), root->nextFuncIDNumber() - 1);
}

// The panel functions name user functions: a plain name is the local one, else an
// imported one; "lib.f" looks in that imported library alone, so the local library's
// own name finds nothing.
TEST_F(LocalFunctions, UserFunctionsAreFoundLocalFirstThenImported) {
    UserFunc* local = function("Scale");
    auto* library = ExtUFLib::new_();
    library->name("lib");
    UserFunc* imported = UserFunc::new_();
    imported->name("Twice");
    library->add(imported);
    UserFunc* shadowed = UserFunc::new_();
    shadowed->name("Scale");
    // Shares its name with the local function, so a plain "scale" must give the local one and only
    // "lib.Scale" reaches this one.
    library->add(shadowed);
    root->addLibrary(library, Library::importedUserFunctions);
    const struct {
        const char* name;
        Context* found;
    } cases[] = {
        {"scale", local}, {"Twice", imported}, {"lib.twice", imported}, {"lib.Scale", shadowed},
        {"local.Scale", nullptr}, {"local.Twice", nullptr}, {"other.Twice", nullptr}, {"Nothing", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(root->localOrExternalUserFuncNamed(c.name), c.found) << c.name;
}

TEST_F(LocalFunctions, InnerContextsAskTheMainProgram) {
    EXPECT_FALSE(inner->hasLocalUF());
    function("beta");
    function("Alpha");
    function("gamma");
    EXPECT_TRUE(inner->hasLocalUF());
    // The names come back sorted, not in the order they were added.
    EXPECT_EQ(names(inner->localUFNames()), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_FALSE(Owned<Context>(Context::new_())->hasLocalUF());
}

TEST_F(LocalFunctions, RemovingKeepsTheFunctionDeletingFreesItAndAnEmptiedLibraryGoes) {
    UserFunc* a = function("A");
    UserFunc* b = function("B");
    inner->removeUF(a);
    EXPECT_EQ(root->localFunctionNamed("A"), nullptr);
    EXPECT_EQ(root->numLocalFunctions(), 1);
    // removeUF only detaches the function, so it must be freed here; deleteLocalUF frees b, which
    // must not be touched afterwards.
    a->free();
    inner->deleteLocalUF(b);
    // Once the last function is gone the root answers null, not an empty library, so callers have
    // to check for it.
    EXPECT_EQ(root->localFunctions(), nullptr);
    EXPECT_FALSE(root->hasLocalUF());
}

TEST_F(LocalFunctions, RenumberingGivesTheFunctionsTheirPlacesInTheList) {
    UserFunc* a = function("A");
    UserFunc* b = function("B");
    // Numbers that are neither dense nor in list order, 7 and 3, must become the positions 0 and
    // 1, leaving 2 as the next free one.
    a->IDNumber(7);
    b->IDNumber(3);
    root->renumberEverything();
    EXPECT_EQ(a->IDNumber(), 0);
    EXPECT_EQ(b->IDNumber(), 1);
    EXPECT_EQ(root->nextFuncIDNumber(), 2);
}

TEST_F(LocalFunctions, MergingIsAllOrNone) {
    function("Scale");
    auto library = [](std::vector<const char*> names) {
        auto* lib = static_cast<LocUFLib*>(LocUFLib::new_());
        for (const char* n : names) {
            UserFunc* f = UserFunc::new_();
            f->name(n);
            lib->add(f);
        }
        return lib;
    };
    // "Offset" is free and stands before the clashing "scale", so a merge that moved functions as
    // it went would leave a count of 2 here.
    const Raised refused = raised([&] { root->mergeUserFunctionsFrom(library({"Offset", "scale"})); });
    EXPECT_EQ(refused.code, 621);
    EXPECT_NE(refused.message.find("scale, name is already in use as a UserFunction"), std::string::npos)
        << refused.message;
    EXPECT_EQ(root->numLocalFunctions(), 1);

    root->mergeUserFunctionsFrom(library({"Offset", "Gain"}));
    EXPECT_EQ(root->numLocalFunctions(), 3);
    EXPECT_NE(root->localFunctionNamed("Gain"), nullptr);
    EXPECT_NE(root->localFunctionNamed("Offset")->IDNumber(), root->localFunctionNamed("Gain")->IDNumber());
}

}  // namespace
}  // namespace qel
