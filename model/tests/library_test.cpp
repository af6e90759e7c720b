/*
 * Tests the plain, local and imported function libraries, first alone and then inside a program.
 * The early tests cover listing, finding, deleting and releasing functions; the later ones cover
 * how a program's contexts see the functions and the variables a library declares. The outcome
 * there depends on the name space: the local library shares the program's, an imported one has its
 * own. Failed calls leave lines in the error state, so the last test clears it after each expected
 * failure before reading the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/tests/parsecase.h"
#include "model/context.h"
#include "model/locuflib.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/runsession.h"

namespace qel {
namespace {

// Takes ownership of the array and frees it on return, so the strings are copied out first. Don't
// pass a list that something else keeps.
std::vector<std::string> texts(StrArray* array) {
    Owned<StrArray> owned(array);
    std::vector<std::string> out;
    for (int i = 0; i < owned->size(); ++i) out.emplace_back(owned->strAt(i));
    return out;
}

class Libraries : public ModelTest {
protected:
    // The library takes the function and the function takes its fake objects, so the returned
    // pointer is for looking, not for freeing.
    UserFunc* function(Library* library, const char* name, int objects = 0) {
        UserFunc* f = UserFunc::new_();
        f->name(name);
        for (int i = 0; i < objects; ++i) f->addDevice(FakeKind::new_());
        library->add(f);
        return f;
    }
};

TEST_F(Libraries, EachKindAnswersItsType) {
    EXPECT_EQ(make<Library>()->libType(), Library::plainList);
    EXPECT_EQ(make<LocUFLib>()->libType(), Library::localUserFunctions);
    EXPECT_EQ(make<ExtUFLib>()->libType(), Library::importedUserFunctions);
    EXPECT_TRUE(make<Library>()->isLibrary());
}

// The hidden g is missing in each case. Qualifying needs a library name: with "lib" the result is
// "lib.f", with no name it stays "f" even when qualified.
TEST_F(Libraries, FunctionNamesLeaveOutTheHidden) {
    struct Case {
        const char* libraryName;
        bool qualified;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"lib", true, {"lib.f"}},
        {"lib", false, {"f"}},
        {nullptr, true, {"f"}},
        {nullptr, false, {"f"}},
    };
    for (const Case& k : cases) {
        auto* library = make<LocUFLib>();
        if (k.libraryName) library->name(k.libraryName);
        function(library, "f");
        function(library, "g")->isHidden(true);
        EXPECT_EQ(texts(library->funcNames(k.qualified)), k.names) << (k.libraryName ? k.libraryName : "nil") << k.qualified;
    }
}

// Names are matched without regard to case, and the first match wins: "scale" finds Scale, not
// SCALE, although both would fit.
TEST_F(Libraries, TheListFindsCountsAndDeletesFunctions) {
    auto* library = make<LocUFLib>();
    UserFunc* first = function(library, "Scale", 3);
    function(library, "SCALE", 3);
    EXPECT_EQ(library->getFunctionNamed("scale"), first);
    EXPECT_EQ(library->getFunctionNamed("other"), nullptr);
    // Functions count along with their contents: 2 functions and 2 times 3 objects make 8.
    EXPECT_EQ(library->numChildDevices(), 8);
    // Deleting a name that is not there changes nothing and raises no error.
    library->deleteFuncNamed("other");
    EXPECT_EQ(library->size(), 2);
    // One call removes one function, the first match, so SCALE stays and moves up to position 0.
    library->deleteFuncNamed("scale");
    ASSERT_EQ(library->size(), 1);
    EXPECT_STREQ(library->at(0)->name(), "SCALE");
    library->clear();
    EXPECT_EQ(library->size(), 0);
    // Clearing drops the list itself, not just its entries, and look-ups must cope with a null
    // list.
    EXPECT_EQ(library->libObjects(), nullptr);
    EXPECT_EQ(library->getFunctionNamed("SCALE"), nullptr);
}

// After releaseLibObjects the caller owns the functions: freeing the library frees
// none of them (AddressSanitizer would see them freed twice).
TEST_F(Libraries, ReleasedFunctionsAreTheCallers) {
    // Made with new_ and not with make, since the test frees the library itself before it is done
    // with the function.
    auto* library = LocUFLib::new_();
    UserFunc* f = function(library, "f");
    library->makeLibraryLink();
    EXPECT_EQ(f->library(), library);
    // The list is fetched before the release and stays usable afterwards; it is the way the test
    // reaches the functions to free them.
    Collection* list = library->libObjects();
    library->releaseLibObjects();
    EXPECT_EQ(f->library(), nullptr);
    library->free();
    EXPECT_STREQ(f->name(), "f");
    list->freeContents()->free();
}

// The local library has no name space of its own: its variables are the program's
// names, seen from every context; an imported library's only inside it.
// A program offers user functions to edit when it has local or imported ones, never
// when secured; a plain name finds a local function before an imported one, "lib.f"
// looks in that imported library only.
TEST_F(Libraries, UserFunctionsToEditAreLocalOrImported) {
    RootContext* program = make<RootContext>();
    Context* inner = Context::new_();
    program->addDevice(inner);
    // A context inside the program answers for the program's libraries; at this point there are
    // none.
    EXPECT_FALSE(inner->hasLocalOrExtUF());
    auto* imported = ExtUFLib::new_();
    imported->name("lib");
    UserFunc* both = function(imported, "Both");
    UserFunc* only = function(imported, "Only");
    program->addLibrary(imported, Library::importedUserFunctions);
    EXPECT_TRUE(inner->hasLocalOrExtUF());
    UserFunc* local = UserFunc::new_();
    local->name("Both");
    program->addLocalUF(local);
    // Both exists in the two libraries: the plain name gives the local one, "lib.Both" the
    // imported one. Only exists too, but "other.Only" must miss, so a wrong library name does not
    // fall back to a plain search.
    const struct {
        const char* name;
        NPortDevice* found;
    } cases[] = {{"both", local},         {"Only", only},         {"lib.Both", both}, {"lib.only", only},
                 {"lib.Missing", nullptr}, {"other.Only", nullptr}, {"Missing", nullptr}};
    for (const auto& c : cases) EXPECT_EQ(program->localOrExternalUserFuncNamed(c.name), c.found) << c.name;
    // The functions are still there; securing the program alone turns the answer to false.
    program->isSecured(true);
    EXPECT_FALSE(inner->hasLocalOrExtUF());
}

TEST_F(Libraries, LibraryVariablesAreSeenWhereTheirNameSpaceIs) {
    ModeScope standard(COMPAT_50);
    RootContext* program = make<RootContext>();
    processSession().program = program;
    Context* inner = Context::new_();
    program->addDevice(inner);
    UserFunc* local = UserFunc::new_();
    local->name("Local");
    program->addLocalUF(local);
    LocUFLib* locals = program->localFunctions();
    ASSERT_NE(locals, nullptr);
    EXPECT_EQ(locals->nameSpace(), program->nameSpace());
    // Declaring gives the name a scope but no value yet, even though the container passed in holds
    // 0. The next line sets it to 4, finding it regardless of case and ignoring the name "x" of
    // the value.
    locals->declareVariableScope(namedReal("shared"), LocUFLib::libraryScope);
    locals->setDeclaredVariableValue("SHARED", namedReal("x", 4));

    auto* imported = make<ExtUFLib>();
    imported->name("lib");
    UserFunc* inside = function(imported, "Inside");
    // The links are made step by step here: function to library, library to program, then its
    // entry in the program's name space. Inside must already be in the library when
    // makeLibraryLink runs, or it would have no way back to it.
    imported->makeLibraryLink();
    imported->context(program);
    program->nameSpace()->addLibraryIfRootContextLibType(imported, program, imported->libType());
    imported->declareVariableScope(namedReal("own"), LocUFLib::libraryScope);
    EXPECT_NE(imported->nameSpace(), program->nameSpace());

    NsItem item;
    ASSERT_TRUE(inner->findClosestItemNamedInto("shared", &item));
    EXPECT_EQ(item.type, NS_LIBRARY_DECLARED);
    EXPECT_TRUE(item.isSet);
    EXPECT_EQ(static_cast<Container*>(item.value)->realValue(), 4);
    // The same name is looked up from two places: inner, outside the library, must miss it, while
    // the library's own function finds it. It is declared but was never given a value, so isSet is
    // false.
    EXPECT_FALSE(inner->findClosestItemNamedInto("own", &item));
    ASSERT_TRUE(inside->findClosestItemNamedInto("own", &item));
    EXPECT_EQ(item.type, NS_LIBRARY_DECLARED);
    EXPECT_FALSE(item.isSet);
    EXPECT_EQ(inside->findClosestLibraryWithLocLibVar("own"), imported);
    // Asking for the owner from outside is an error and not a plain miss, because the variable
    // does exist.
    const Raised r = raised([&] { inner->findClosestLibraryWithLocLibVar("own"); });
    EXPECT_EQ(r.code, 603);
    EXPECT_EQ(errorInfoLines().front(),
              "Cannot access Local to Library Declared variable from outside that library's UserFunctions");
    // Clears the recorded lines, so that the later checks read those of their own failure.
    errClear();

    // Compiled code reaches the variable through its owner.
    EXPECT_EQ(local->findClosestContextDeclaringVariable("shared"), locals);
    EXPECT_TRUE(locals->hasDeclaredVars());
    // Removes the values but keeps the declarations. The look-up then returns null with notSetYet
    // true, which tells an unset variable from an unknown one.
    locals->unSetAllDeclaredVars();
    bool notSetYet = false, found = false;
    EXPECT_EQ(locals->declaredVariableWithNameNotSetYetFound("shared", &notSetYet, &found), nullptr);
    EXPECT_TRUE(notSetYet);
    EXPECT_FALSE(found);

    // A second declaration, or a name the program already uses, is refused and the
    // value freed; another scope is a mistake.
    struct Refusal {
        const char* name;
        int code;
        const char* lastLine;
    };
    // SHARED clashes with the declared "shared" because case is ignored, and Local clashes with
    // the user function in the program's name space that the library shares.
    for (const Refusal& k : {Refusal{"SHARED", 621, "and the same Library scope"},
                             Refusal{"Local", 621, "Name 'Local' is already in use in this Context's name space as a UserFunction"}}) {
        EXPECT_EQ(raisedCode([&] { locals->declareVariableScope(namedReal(k.name), LocUFLib::libraryScope); }), k.code) << k.name;
        EXPECT_EQ(errorInfoLines().back(), k.lastLine);
        errClear();
    }
    // 3 is not a scope the library accepts, which counts as an internal error and not as a name
    // clash.
    EXPECT_EQ(raisedCode([&] { locals->declareVariableScope(namedReal("z"), 3); }), 999);
    errClear();
    // "shared" is taken, so the first free name adds 1 to it.
    EXPECT_EQ(locals->nextUndeclaredName("shared"), "shared1");

    locals->removeDeclaredVariableScope("shared", LocUFLib::libraryScope);
    EXPECT_FALSE(inner->findClosestItemNamedInto("shared", &item));
    // A count of 0 also shows that the refused declarations left nothing behind.
    EXPECT_EQ(locals->numDeclaredVars(), 0);
}

}  // namespace
}  // namespace qel
