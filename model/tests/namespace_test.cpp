/*
 * Drives NameSpace tables alone and through contexts, imported libraries and the main program, and
 * checks which row a name leads to. A table keeps its own rows sorted without regard to case, plus
 * a list of chained name spaces that a lookup goes on to when the own rows have no match. The
 * first tests work on bare tables; later ones let contexts, user functions and libraries add,
 * rename and remove rows themselves. Tests that provoke an error read its code and lines and then
 * call errClear, because the error state is shared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/funcnametable.h"
#include "expr/tests/parsecase.h"
#include "model/context.h"
#include "model/locuflib.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/declsymtab.h"

namespace qel {
namespace {

class NameSpaces : public ModelTest {
protected:
    NameSpace* fresh() { return make<NameSpace>(); }
    static std::vector<std::string> ownNames(const NameSpace* names) {
        std::vector<std::string> out;
        for (int i = 0; i < names->size(); ++i) out.emplace_back(names->nameAtOffset(i));
        return out;
    }
};

TEST_F(NameSpaces, OwnRowsAreSortedAndFoundIgnoringCase) {
    NameSpace* names = fresh();
    // A miss gives -1 and leaves behind the place where the name would go, which insertIndex then
    // reports; in an empty table that is 0.
    EXPECT_EQ(names->offsetOfName("x"), -1);
    EXPECT_EQ(names->insertIndex(), 0);
    for (const char* name : {"beta", "Alpha", "gamma", "delta", "Epsilon"}) names->addNameValueType(name, nullptr, NS_USER_OBJECT);
    EXPECT_EQ(ownNames(names), (std::vector<std::string>{"Alpha", "beta", "delta", "Epsilon", "gamma"}));
    EXPECT_EQ(names->offsetOfName("ALPHA"), 0);
    EXPECT_EQ(names->offsetOfName("GAMMA"), 4);
    EXPECT_EQ(names->offsetOfName("charlie"), -1);
    // The place belongs to the lookup just made: charlie sorts after beta at 1 and before delta,
    // so 2, while zeta below goes past the last of five rows, so 5.
    EXPECT_EQ(names->insertIndex(), 2);
    EXPECT_EQ(names->offsetOfName("zeta"), -1);
    EXPECT_EQ(names->insertIndex(), 5);

    // A name already there gets a second row; removal takes one row per call, and
    // only of the type asked.
    names->addNameValueType("BETA", names, NS_USER_FUNCTION);
    EXPECT_EQ(names->size(), 6);
    EXPECT_EQ(names->typeIfNameExists("beta") != 0, true);
    // The value of the removed row comes back, so nullptr can mean that no row of the type was
    // there, as here, or that the row held nil, as for the object row below. typeIfNameExists
    // tells the two apart.
    EXPECT_EQ(names->removeSymbolNameType("beta", NS_GLOBAL_DECLARED), nullptr);
    EXPECT_EQ(names->removeSymbolNameType("Beta", NS_USER_FUNCTION), names);
    EXPECT_EQ(names->typeIfNameExists("beta"), NS_USER_OBJECT);
    EXPECT_EQ(names->removeSymbolNameType("beta", NS_USER_OBJECT), nullptr);  // its value was nil
    EXPECT_EQ(names->typeIfNameExists("beta"), 0);
    // Four rows are left, at offsets 0 to 3, so 4 is the first offset refused. No name space was
    // chained here, which makes even chained offset 0 too large.
    EXPECT_EQ(raisedCode([&] { names->nameAtOffset(4); }), 401);
    EXPECT_EQ(raisedCode([&] { names->chainedValueAtOffset(0); }), 401);
    errClear();
}

TEST_F(NameSpaces, TablesGrowFromEightByDoubling) {
    NameSpace* names = fresh();
    for (int i = 0; i < 8; ++i) names->addNameValueType(("n" + std::to_string(i)).c_str(), nullptr, NS_USER_OBJECT);
    EXPECT_EQ(names->capacity(), 8);
    names->addNameValueType("n8", nullptr, NS_USER_OBJECT);
    EXPECT_EQ(names->capacity(), 16);
    // Eight is also the floor: asking for 3 gives 8. As nine rows were there, the size comes down
    // to 8 too, so setting a capacity below the size loses rows.
    names->capacity(3);
    EXPECT_EQ(names->capacity(), 8);
    EXPECT_EQ(names->size(), 8);
    names->chainedCapacity(0);
    EXPECT_EQ(names->chainedCapacity(), 8);
}

// Compiled code trusts a place it found a name at only while no table changed.
TEST_F(NameSpaces, EveryChangeMovesTheGeneration) {
    NameSpace* names = fresh();
    std::uint32_t seen = DeclSymTab::generation();
    // Compares with the last generation seen and then takes the new one, so each call answers only
    // for the step since the call before it. Without the update, one early change would make the
    // later EXPECT_TRUE checks pass by itself.
    const auto moved = [&] {
        const bool changed = DeclSymTab::generation() != seen;
        seen = DeclSymTab::generation();
        return changed;
    };
    names->addNameValueType("a", names, NS_USER_OBJECT);
    EXPECT_TRUE(moved());
    names->addChainedNameValueType("c", names, NS_IMPORTED_LIBRARY);
    EXPECT_TRUE(moved());
    names->renameObjectOldNameTypeNewName(names, "a", NS_USER_OBJECT, "b");
    EXPECT_TRUE(moved());
    names->removeChainedSymbolType(names, NS_IMPORTED_LIBRARY);
    EXPECT_TRUE(moved());
    names->removeSymbolNameType("b", NS_USER_OBJECT);
    EXPECT_TRUE(moved());
    // A lookup that misses notes an insert place, but the rows stay as they are, so places found
    // earlier remain valid and the generation must not move.
    names->offsetOfName("b");
    EXPECT_FALSE(moved());
}

TEST_F(NameSpaces, EveryTypeHasItsText) {
    const std::pair<std::int16_t, const char*> texts[] = {
        {NS_BUILTIN_FUNCTION, "Built-in Function"},
        {NS_USER_FUNCTION, "UserFunction"},
        {NS_USER_OBJECT, "UserObject"},
        {NS_GLOBAL_DECLARED, "Global-Declared Variable"},
        {NS_LIBRARY_DECLARED, "Library-Declared Variable"},
        {NS_CONTEXT_DECLARED, "Context-Declared Variable"},
        {NS_UNDECLARED_GLOBAL, "Undeclared Global Variable"},
        {NS_IMPORTED_LIBRARY, "Imported Library Name"},
        {NS_ACTIVEX_TYPE_LIBRARY, "ActiveX Type Library"},
        {NS_BUILTIN_CONSTANT, "Built-in Constant"},
        {NS_BUILTIN_FUNCTIONS, "Library of Built-in Functions"},
        {NS_BUILTIN_CONSTANTS, "Library of Built-in Constants"},
        {NS_ACTIVEX_CONSTANT, "ActiveX Constant"},
        {NS_LOCAL_TERMINAL, "Local Input/Output Terminal"},
    };
    for (const auto& [type, text] : texts) EXPECT_STREQ(nameSpaceTypeName(type), text) << type;
    EXPECT_EQ(NS_BUILTIN_FUNCTIONS, 11);
    EXPECT_EQ(NS_BUILTIN_CONSTANTS, 12);
    const Raised r = raised([] { nameSpaceTypeName(13); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("unknown namespace type"), std::string::npos) << r.message;
    errClear();
}

TEST_F(NameSpaces, DuplicatesAreRefusedWithTheirMessage) {
    Context* context = make<Context>();
    NameSpace* names = context->createNameSpace();
    names->errorOnDuplicateNameFreeOnError("other", nullptr);  // nothing to refuse
    // The value handed in is freed with the refusal: LeakSanitizer tells otherwise.
    Container* variable = realScalar(0);
    // A context's name space starts with a row Me for the context itself, and the check ignores
    // case, so ME is refused; the message keeps the spelling that was asked for. The variable must
    // not be used or freed by the test after this call.
    const Raised r = raised([&] { names->errorOnDuplicateNameFreeOnError("ME", variable); });
    EXPECT_EQ(r.code, 621);
    EXPECT_EQ(errorInfoLines(),
              (std::vector<std::string>{"Name 'ME' is already in use in this Context's name space as a UserObject"}));
    errClear();

    // A name far past any fixed line length is told whole.
    const std::string longName(2000, 'n');
    names->addNameValueType(longName.c_str(), nullptr, NS_CONTEXT_DECLARED);
    names->addNameValueType(longName.c_str(), nullptr, NS_USER_FUNCTION);
    names->addNameValueType("Me", nullptr, NS_GLOBAL_DECLARED);
    EXPECT_EQ(raisedCode([&] { names->errorOnDuplicateNameFreeOnError(longName.c_str(), nullptr); }), 621);
    EXPECT_NE(errorInfoLines().at(0).find(longName + "'"), std::string::npos);
    errClear();
    // Counts the names in double use, not their rows, and adds one line for each in sort order: Me
    // comes before the run of n's. The prefix passed in opens each line.
    EXPECT_EQ(names->addErrorInfoOnDups("Context 'Main'"), 2);
    const std::vector<std::string> lines = errorInfoLines();
    ASSERT_EQ(lines.size(), 2U);
    // A second row goes before the first of its name.
    EXPECT_EQ(lines[0], "Context 'Main':  Duplicate symbols named 'Me':  a Global-Declared Variable and a UserObject");
    EXPECT_EQ(lines[1], "Context 'Main':  Duplicate symbols named '" + longName +
                            "':  a UserFunction and a Context-Declared Variable");
    errClear();
}

// The compatibility modes let a name stand for two things; switching to the standard
// mode first lists every such name, context by context.
TEST_F(NameSpaces, SwitchingToTheStandardModeListsTheNamesInUseTwice) {
    // Has to hold before the declarations: duplicates are not allowed under the standard mode, so
    // the second F and the second me could not be set up there.
    ModeScope compatible(COMPAT_4X);
    RootContext* program = make<RootContext>();
    Context* inner = Context::new_();
    inner->name("Inner");
    program->addDevice(inner);
    inner->addDevice(FakeKind::new_());
    UserFunc* f = UserFunc::new_();
    f->name("f");
    program->addLocalUF(f);
    program->declareVariableScope(namedReal("F"), NPortDevice::contextScope);
    inner->declareVariableScope(namedReal("me"), NPortDevice::contextScope);
    // The walk starts at the program and goes down into the contexts inside it, so Main's line
    // comes before Inner's. The type named first is that of the later row: F was declared after
    // the function f was added.
    EXPECT_EQ(program->addErrorInfoOnEnabling50Mode(), 2);
    EXPECT_EQ(errorInfoLines(),
              (std::vector<std::string>{
                  "Context 'Main':  Duplicate symbols named 'F':  a Context-Declared Variable and a UserFunction",
                  "Context 'Inner':  Duplicate symbols named 'me':  a Context-Declared Variable and a UserObject"}));
    errClear();
}

TEST_F(NameSpaces, OnlyTheStandardModeRefusesDuplicates) {
    for (const auto& [mode, allowed] : {std::pair{COMPAT_3X, true}, {COMPAT_4X, true}, {COMPAT_50, false}}) {
        ModeScope scope(mode);
        EXPECT_EQ(NameSpace::allowDuplicates(), allowed) << mode;
    }
}

// The main program's names end with the built-ins: a function before a constant, the
// program's own rows before both.
TEST_F(NameSpaces, TheMainProgramFindsTheBuiltIns) {
    RootContext* program = make<RootContext>();
    NameSpace* names = program->createNameSpace();
    EXPECT_EQ(program->createNameSpace(), names);
    NsItem item;
    ASSERT_TRUE(names->findItemNamedInto("pi", &item));
    EXPECT_EQ(item.type, NS_BUILTIN_CONSTANT);
    EXPECT_EQ(static_cast<Container*>(item.value)->realValue(), 3.141592653589793);
    EXPECT_FALSE(item.overWritable);
    for (const auto& [name, value] : {std::pair{"TRUE", 1}, {"false", 0}}) {
        // The item is emptied before it is used again, so a field that this lookup does not fill
        // cannot keep the answer of the one before.
        clearNsItem(&item);
        ASSERT_TRUE(names->findItemNamedInto(name, &item)) << name;
        EXPECT_EQ(static_cast<Container*>(item.value)->longValue(), value);
    }
    clearNsItem(&item);
    ASSERT_TRUE(names->findItemNamedInto("sin", &item));
    EXPECT_EQ(item.type, NS_BUILTIN_FUNCTION);
    EXPECT_EQ(item.builtIn, funcTableLookup("sin"));
    EXPECT_NE(item.builtIn, nullptr);
    clearNsItem(&item);
    ASSERT_TRUE(names->findItemNamedInto("main", &item));
    EXPECT_EQ(item.type, NS_USER_OBJECT);
    EXPECT_EQ(item.value, program);
    EXPECT_FALSE(names->findItemNamedInto("nothing", &item));

    UserFunc* pi = UserFunc::new_();
    pi->name("Pi");
    program->addLocalUF(pi);
    clearNsItem(&item);
    // The program's own rows come first, so the function Pi hides the constant pi for as long as
    // it bears that name.
    ASSERT_TRUE(names->findItemNamedInto("PI", &item));
    EXPECT_EQ(item.type, NS_USER_FUNCTION);
    EXPECT_EQ(item.value, pi);
    // The row follows the function's new name.
    pi->name("Tau");
    EXPECT_EQ(names->typeIfNameExists("tau"), NS_USER_FUNCTION);
    clearNsItem(&item);
    ASSERT_TRUE(names->findItemNamedInto("pi", &item));
    EXPECT_EQ(item.type, NS_BUILTIN_CONSTANT);
}

// Through an imported library's row only its functions are seen; its variables stay
// inside it.
TEST_F(NameSpaces, AnImportedLibraryShowsOnlyItsFunctions) {
    RootContext* program = make<RootContext>();
    NameSpace* names = program->createNameSpace();
    auto* library = make<ExtUFLib>();
    UserFunc* f = UserFunc::new_();
    f->name("scale");
    library->add(f);
    library->name("lib");
    library->context(program);
    library->createNameSpace()->addUserFunctionIfRootContext(f, program);
    library->declareVariableScope(namedReal("hidden"), LocUFLib::libraryScope);
    // Adds two rows: an own row whose value is the library, and a chained row whose value is the
    // library's name space. The second is the way by which scale is found.
    names->addLibraryIfRootContextLibType(library, program, library->libType());

    NsItem item;
    ASSERT_TRUE(names->findItemNamedInto("SCALE", &item));
    EXPECT_EQ(item.type, NS_USER_FUNCTION);
    EXPECT_EQ(item.value, f);
    clearNsItem(&item);
    EXPECT_FALSE(names->findItemNamedInto("hidden", &item));
    EXPECT_FALSE(item.found);
    ASSERT_TRUE(names->findItemNamedInto("lib", &item));
    EXPECT_EQ(item.type, NS_IMPORTED_LIBRARY);
    EXPECT_EQ(item.value, library);

    // Renaming the library renames both its rows.
    library->name("tools");
    EXPECT_EQ(names->typeIfNameExists("lib"), 0);
    EXPECT_EQ(names->typeIfNameExists("tools"), NS_IMPORTED_LIBRARY);
    ASSERT_EQ(names->chainedSize(), 3);
    EXPECT_STREQ(names->chainedNameAtOffset(2), "tools");
    EXPECT_EQ(names->chainedValueAtOffset(2), library->nameSpace());
    // Freeing the library takes its rows out.
    made.pop_back();
    // The library was the last object to go through make, so pop_back has taken exactly it off the
    // fixture's list. Left there, it would be freed a second time at the end.
    library->free();
    EXPECT_EQ(names->typeIfNameExists("tools"), 0);
    EXPECT_EQ(names->chainedSize(), 2);
}

// The own rows' values are freed only when the name space owns them; the built-in
// constants always go with the main program's (LeakSanitizer checks both).
TEST_F(NameSpaces, ValuesAreFreedOnlyWhenOwned) {
    Container* kept = value(realScalar(1));
    NameSpace* borrowing = NameSpace::new_();
    borrowing->addNameValueType("kept", kept, NS_BUILTIN_CONSTANT);
    borrowing->free();
    // Reading the value after the name space is gone shows that it was only borrowed, which is how
    // a new name space treats its values until valuesOwned(true).
    EXPECT_EQ(kept->realValue(), 1);
    NameSpace* owning = NameSpace::new_();
    owning->valuesOwned(true);
    owning->addNameValueType("gone", realScalar(2), NS_BUILTIN_CONSTANT);
    owning->free();
}

TEST_F(NameSpaces, ContentsAreCopiedByKind) {
    RootContext* read = make<RootContext>();
    NameSpace* from = read->createNameSpace();
    from->addNameValueType("f", read, NS_USER_FUNCTION);
    from->addNameValueType("v", read, NS_LIBRARY_DECLARED);
    from->addNameValueType("c", read, NS_CONTEXT_DECLARED);
    NameSpace* all = fresh();
    // Leaves out the program's row for itself and keeps the rest, whereas the next copy also drops
    // the context-declared c, and the last one takes every own row.
    all->addNonRootContextContentsOf(from);
    EXPECT_EQ(ownNames(all), (std::vector<std::string>{"c", "f", "v"}));
    NameSpace* some = fresh();
    some->addContentsOfIfUFlocLibcomTypeLib(from);
    EXPECT_EQ(ownNames(some), (std::vector<std::string>{"f", "v"}));
    NameSpace* every = fresh();
    every->addContentsOf(from);
    EXPECT_EQ(every->size(), from->size());
}

}  // namespace
}  // namespace qel
