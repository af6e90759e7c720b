// Declared Object variables: the assignment check of their object type and the event
// sinks the table makes and drops as they are set and reset.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "extcall/comobjrec.h"
#include "runtime/comobjrecord.h"
#include "runtime/errors.h"
#include "runtime/objectrecord.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "values/comobject.h"
#include "values/declsymtab.h"
#include "values/real.h"

namespace qel {
namespace {

using ::testing::ElementsAre;

// The lines are copied out, so the result outlives the errClear that follows; no array gives an
// empty vector.
std::vector<std::string> infoLines() {
    std::vector<std::string> out;
    if (StrArray* lines = errorState.errorInfo)
        for (int i = 0; i < lines->size(); ++i) out.emplace_back(lines->strAt(i));
    return out;
}

// The hook is a plain function without a context argument, so its calls are gathered in this
// variable at file level. SetUp empties it. The pointers are only compared as addresses, since a
// recorded value may have left its table by the time they are checked.
std::vector<std::pair<ComObject*, bool>> sinkCalls;
void recordSinkCall(ComObject* value, bool connect) { sinkCalls.emplace_back(value, connect); }

// Makes an Object value that already carries a declaration. Ownership goes to the caller, who
// hands it on to a table.
ComObject* declaredObject(std::int32_t kind, const char* type, bool events) {
    ComObject* object = ComObject::new_();
    object->isDeclared(true)->declaredObjectKind(kind)->declaredObjectType(type)->eventsEnabled(events);
    return object;
}

class DeclaredObjects : public ::testing::Test {
protected:
    void SetUp() override {
        comObjInstallHooks();
        sinkCalls.clear();
        // Setting the hook answers the one it replaces, which TearDown puts back.
        previousHook = declSymTabEventSinkHook(recordSinkCall);
    }
    void TearDown() override {
        // The table goes first, because dropping it can disconnect sinks and so call the hook.
        // Only then are the earlier sink hook restored and the record hooks removed.
        table.reset();
        declSymTabEventSinkHook(previousHook);
        installObjectRecordHooks(nullptr);
        errClear();
    }
    // The trailing 1, 0, 1 follow the method's name: owned, not set yet, overwritable. The table
    // therefore owns the declared value.
    void declare(const char* name, Container* value) { table->addNameValueOwnedSetYetIsOverWritable(name, value, 1, 0, 1); }

    EventSinkHook previousHook = nullptr;
    Owned<DeclSymTab> table{DeclSymTab::new_()};
};

// The declared value sits in the table as x and the assigned one is offered to it. A wrong class
// gives "mismatched type"; an Object of the wrong declared type gives "mismatched Object Type".
// The advice to try SET appears only where an Object variable is offered a number.
TEST_F(DeclaredObjects, MismatchesRaise444WithTheirLines) {
    struct Case {
        const char* what;
        Container* declared;
        Container* assigned;
        const char* reason;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"an Object for a number", Real::new_(), ComObject::new_(), ", mismatched type",
         {"x is declared as type Real", "Attempted to assign value of type Object, cannot convert"}},
        {"a number for an Object", ComObject::new_(), Real::new_(), ", mismatched type",
         {"x is declared as type Object", "Attempted to assign value of type Real, cannot convert",
          "Left-hand side is declared as type Object, try using 'SET x = a'"}},
        {"an object of another type", declaredObject(COM_DECLARED_COM, "Lib.Meter", false), ComObject::new_(),
         ", mismatched Object Type",
         {"Destination specified as Object Type \"Lib.Meter\"", "Source is Object Type \"Object (0x00000000)\""}},
    };
    for (const Case& c : cases) {
        // A new table for each case, since each declares the same name x and hands over its own
        // declared value.
        Owned<DeclSymTab> t(DeclSymTab::new_());
        t->addNameValueOwnedSetYetIsOverWritable("x", c.declared, 1, 0, 1);
        const Raised r = raised([&] { t->declaredVarMatches("x", c.assigned); });  // frees the value
        EXPECT_EQ(r.code, 444) << c.what;
        EXPECT_EQ(r.message, std::string("Invalid assignment of Declared Variable x") + c.reason) << c.what;
        EXPECT_EQ(infoLines(), c.lines) << c.what;
        errClear();
    }
}

TEST_F(DeclaredObjects, AnAcceptedObjectTakesTheDeclaration) {
    declare("obj", declaredObject(COM_DECLARED_ANY, "Lib.Meter", true));
    ComObject* object = ComObject::new_();
    // The name is found although its case differs from the declaration. The very pointer passed in
    // comes back and the table does not keep it, so the test must own it; an accepted object has
    // merely taken on the declared kind, type and event flag.
    Owned<Container> stored(table->declaredVarMatches("OBJ", object));
    ASSERT_EQ(stored.get(), object);
    EXPECT_TRUE(object->isDeclared());
    EXPECT_EQ(object->declaredObjectKind(), COM_DECLARED_ANY);
    EXPECT_STREQ(object->declaredObjectType(), "Lib.Meter");
    EXPECT_TRUE(object->eventsEnabled());
}

// A sink is made only for a value that is declared COM_DECLARED_COM and also has events enabled.
// The two values put into plain each miss one of these conditions and so leave no call behind.
TEST_F(DeclaredObjects, EventSinksFollowSettingAndResetting) {
    declare("meter", nullptr);
    declare("plain", nullptr);
    ComObject* first = declaredObject(COM_DECLARED_COM, "Lib.Meter", true);
    ComObject* second = declaredObject(COM_DECLARED_COM, "Lib.Meter", true);
    table->atNamePutValue("meter", first);
    table->atNamePutValue("meter", second);
    table->atNamePutValue("plain", declaredObject(COM_DECLARED_ANY, "Lib.Meter", true));  // not a COM object
    table->atNamePutValue("plain", declaredObject(COM_DECLARED_COM, "Lib.Meter", false));  // no events
    // Replacing a value disconnects the old one before connecting the new: first on, first off,
    // second on.
    EXPECT_THAT(sinkCalls, ElementsAre(std::pair{first, true}, std::pair{first, false}, std::pair{second, true}));

    sinkCalls.clear();
    table->unSetAtName("meter");
    table->unSetAll();  // already reset: not disconnected twice
    EXPECT_THAT(sinkCalls, ElementsAre(std::pair{second, false}));

    sinkCalls.clear();
    ComObject* third = declaredObject(COM_DECLARED_COM, "Lib.Meter", true);
    table->atNamePutValue("meter", third);
    // Dropping the table disconnects what is still set, so a connected sink does not outlive its
    // variable.
    table.reset();
    EXPECT_THAT(sinkCalls, ElementsAre(std::pair{third, true}, std::pair{third, false}));
}

}  // namespace
}  // namespace qel
