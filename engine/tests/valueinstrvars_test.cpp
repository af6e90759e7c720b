/*
 * Checks how p-code instructions move values between registers and named variables. Globals are
 * looked up in the EvalScope that the fixture sets as the machine's current one, and declared
 * variables in a DeclSymTab reached through the machine's reference list. The tests follow a value
 * in both directions and check whether the register gets a copy or a share, whether an assignment
 * reaches the variable itself, and which error a missing, unset or read-only name raises. Most of
 * them hold a ModeScope while the instructions run, since the compatibility mode is part of what
 * is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "values/namecache.h"
#include "engine/tests/valuemachine.h"
#include "engine/valueinstr.h"
#include "expr/tests/evalfixture.h"
#include "runtime/qdc.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/real.h"
#include "values/record.h"

namespace qel {

namespace {

// realValue hands back an object pointer, which allows creating, setting and returning in one
// expression. The caller places the result in a scope or table, or holds it in an Owned.
Container* realContainer(double v) { return static_cast<Container*>(static_cast<Real*>(Real::new_())->realValue(v)); }

// Reads the raw storage as a double without checking the type, so it is meant for Real values
// alone.
double realIn(const Container* value) { return *static_cast<const double*>(value->rawBits()); }

// Provides one name of each sort a lookup can meet: a variable with a value, one without, a
// constant and a function.
class VariablesTest : public ::testing::Test {
protected:
    VariablesTest() : scope_(static_cast<EvalScope*>(EvalScope::new_())) {
        scope_->declared["a"] = realContainer(2.5);
        // Declared with a null value, which is a different case from an unknown name: reading it
        // raises 445, while a name found nowhere raises 603.
        scope_->declared["unset"] = nullptr;
        scope_->constants["pi"] = realContainer(3.25);
        // The scope itself stands in as the function entry. It only has to be an object that is
        // not a Container, which is what the 440 case needs.
        scope_->functions["myFunc"] = scope_;
        m.current = scope_;
    }
    ~VariablesTest() override { scope_->free(); }

    EvalScope* scope_;
    ValueMachine m;
};

TEST_F(VariablesTest, GetByNameCopiesOrSharesTheVariablesValue) {
    ModeScope mode(COMPAT_50);
    // The address of the variable's own storage, used to tell a copy from a share.
    const QDC* held = scope_->declared["a"]->qdp();
    m.run("get_global_by_name: qdc:1 len:1 a");
    EXPECT_EQ(m.real(1), 2.5);
    EXPECT_NE(m.reg(1), held);
    m.run("get_global_by_name_NO_COPY: qdc:1 len:1 a");
    EXPECT_EQ(m.reg(1), held);
    // The variable and register 1 are the two holders. The plain form before it left the
    // variable's storage unshared with the register.
    EXPECT_EQ(held->refCount, 2);
    // Built-in constants are found by the same instruction as variables.
    m.run("get_global_by_name: qdc:2 len:2 pi");
    EXPECT_EQ(m.real(2), 3.25);
}

TEST_F(VariablesTest, GetByNameErrors) {
    struct Case {
        std::int16_t mode;
        const char* text;
        int code;
        const char* inMessage;
    };
    // The unset and the unknown name must raise the same codes in both modes.
    const Case cases[] = {
        {COMPAT_50, "get_global_by_name: qdc:1 len:4 nope", 603, "nope"},
        {COMPAT_50, "get_global_by_name: qdc:1 len:5 unset", 445, "unset"},
        {COMPAT_50, "get_global_by_name: qdc:1 len:6 myFunc", 440, ", expected type Container for Get Variable: "},
        {COMPAT_4X, "get_global_by_name: qdc:1 len:5 unset", 445, "unset"},
        {COMPAT_4X, "get_global_by_name: qdc:1 len:4 nope", 603, "nope"},
    };
    for (const Case& c : cases) {
        ModeScope mode(c.mode);
        // Filled again before each row, so that a null register afterwards shows that this row
        // released it.
        m.setReal(1, 9);
        const RaisedInfo r = m.raises(c.text);
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_NE(r.message.find(c.inMessage), std::string::npos) << c.text << ": " << r.message;
        EXPECT_EQ(m.reg(1), nullptr) << "the register is released first";
    }
}

TEST_F(VariablesTest, AssigningAVariableByName) {
    ModeScope mode(COMPAT_50);
    m.setReal(2, 7);
    m.run("eval_assign_global qdc:1 rhs:2 len:5 unset");
    // The entry was null before the assignment, and the next line reads through it.
    ASSERT_NE(scope_->declared["unset"], nullptr);
    EXPECT_EQ(realIn(scope_->declared["unset"]), 7);
    EXPECT_EQ(m.real(1), 7);
    EXPECT_NE(m.reg(1), m.reg(2)) << "the result is a copy";

    // The constant is found by name and refused, and the error text quotes its value from the
    // fixture.
    const RaisedInfo r = m.raises("eval_assign_global qdc:1 rhs:2 len:2 pi");
    EXPECT_EQ(r.code, 444);
    EXPECT_EQ(r.info, (std::vector<std::string>{"Variable Name pi is already defined as a Built-In Constant with value 3.25",
                                                "Built-In Constants are read-only"}));
    EXPECT_EQ(realIn(scope_->constants["pi"]), 3.25);

    // The SET form must raise before it stores anything, so a still holds 2.5 and not the 7 of
    // register 2.
    const RaisedInfo set = m.raises("SET eval_assign_global qdc:1 rhs:2 len:1 a");
    EXPECT_EQ(set.code, 313);
    EXPECT_EQ(realIn(scope_->declared["a"]), 2.5);
}

TEST_F(VariablesTest, AssigningIntoPartOfAVariable) {
    ModeScope mode(COMPAT_50);
    const double values[] = {1, 2, 3};
    scope_->declared["arr"] = Container::makeContainerWrapperFor(qdcCreateDouble1DArray(3, values));
    m.setInt(2, 40);
    m.setInt(3, 1);
    // The index is the content of register 3, which is 1, so the second element changes. The Int32
    // 40 becomes a Real to fit the array.
    m.run("eval_assign_array_slice: res:1 rhs:2 len:3 arr numDims:1 val 3");
    const auto* x = static_cast<const double*>(scope_->declared["arr"]->rawBits());
    EXPECT_EQ(x[1], 40) << "converted to Real and stored in the variable itself";
    EXPECT_EQ(m.real(1), 40);

    m.setReals(4, {5, 6});
    m.share(5, 4);
    // With lhs qdc the target is a register's array instead of a named variable. Register 5 shares
    // that array, so register 4 needs its own copy before the element is written.
    m.run("eval_assign_array_slice: res:1 rhs:2 lhs qdc:4 numDims:1 val 3");
    EXPECT_EQ(m.reals(4), (std::vector<double>{5, 40}));
    EXPECT_EQ(m.reals(5), (std::vector<double>{5, 6})) << "another holder of the register's array saw the change";

    // An empty register raises 400 with advice on initializing, while an unset named variable
    // raises 445.
    const RaisedInfo r = m.raises("eval_assign_array_slice: res:1 rhs:2 lhs qdc:9 numDims:1 val 3");
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.info, (std::vector<std::string>{"Must initialize entire variable (Array or Record)",
                                                "Cannot initialize part of an empty variable"}));
    EXPECT_EQ(m.raises("eval_assign_array_slice: res:1 rhs:2 len:5 unset numDims:1 val 3").code, 445);
}

// A record {x: Real, w: Real array of 3} held by a local register.
QDC* sampleRecord() {
    const double w[] = {1, 2, 3};
    // The Owned holders release both field wrappers when the function returns, whether or not the
    // record could be built.
    Owned<Container> x(realContainer(0.5));
    Owned<Container> ws(Container::makeContainerWrapperFor(qdcCreateDouble1DArray(3, w)));
    Container* values[] = {x.get(), ws.get()};
    const char* names[] = {"x", "w"};
    Owned<Record> record(Record::buildRecordScalar(2, values, names));
    QDC* handle = record->writableQdp();
    // Detaches the handle from the record object, so that releasing the record on return leaves it
    // to the caller. The handle has to be fetched first.
    record->qdp(nullptr);
    return handle;
}

TEST_F(VariablesTest, AssigningAlongARecordPath) {
    m.reg(3) = sampleRecord();
    m.setInt(2, 9);
    m.setInt(4, 2);
    // The path is read step by step: a field step with its name, then an index step, then step:0
    // as the end. Register 4 holds 2, so the third element of w changes and {1, 2, 3} becomes {1,
    // 2, 9}.
    m.run("eval_assign_record_slice: res:1 rhs:2 lhs qdc:3 step:1123 len:1 w step:1121 numDims:1 val 4 step:0");
    m.run("eval_record_slice qdc:5 orig rec:3 len:1 w");
    EXPECT_EQ(m.reals(5), (std::vector<double>{1, 2, 9}));
    EXPECT_EQ(m.real(1), 9) << "the assigned value, converted to the field's type";
    // Without an index step the path ends at the field, so x is replaced as a whole.
    m.run("eval_assign_record_slice: res:1 rhs:2 lhs qdc:3 step:1123 len:1 x step:0");
    m.run("eval_record_slice qdc:5 orig rec:3 len:1 x");
    EXPECT_EQ(m.real(5), 9);

    const RaisedInfo r =
        m.raises("eval_assign_record_slice: res:1 rhs:2 lhs qdc:3 step:1123 len:1 x step:1037 numParms:0 step:0");
    EXPECT_EQ(r.code, 313) << "a call step needs an automation object";
}

TEST_F(VariablesTest, DeclaredVariablesOfAnOwner) {
    DeclSymTab* table = static_cast<DeclSymTab*>(DeclSymTab::new_());
    // The three flags follow the order in the method's name: owned, set yet, overwritable. With
    // the second at 0, the variable counts as unset although it carries a Real, and reading it
    // raises 445.
    table->addNameValueOwnedSetYetIsOverWritable("v", realContainer(0), 1, 0, 1);
    // The name at the same position in refNames is what <Main> in the instruction text refers to.
    m.refNames = {"Main"};
    m.refs.add(table);
    {
        ModeScope mode(COMPAT_50);
        EXPECT_EQ(m.raises("xfer_declVar to qdc 1 <Main> len:1 v").code, 445);
        EXPECT_EQ(m.raises("xfer_declVar to qdc 1 <Main> len:1 w").code, 603);
        m.setReal(2, 8);
        // In this mode the plain store is refused, and the form marked NO_SET_DEFPROP is the one
        // that stores the value.
        const RaisedInfo r = m.raises("xfer_qdc to declVar  qdc:2 <Main> len:1 v");
        EXPECT_EQ(r.code, 999);
        EXPECT_NE(r.message.find("in XFER_QDC_TO_DECLVAR in 50"), std::string::npos) << r.message;
        m.run("xfer_qdc to declVar_NO_SET_DEFPROP  qdc:2 <Main> len:1 v");
        m.run("xfer_declVar to qdc 1 <Main> len:1 v");
        EXPECT_EQ(m.real(1), 8);
        // Storing and reading back gives register 1 a container of its own, not the one register 2
        // supplied.
        EXPECT_NE(m.reg(1), m.reg(2));
    }
    table->free();
}

// Found once, a declared variable is read without its name into the register's own
// container, while another holder of a register's container keeps its value, and a
// change to the table's names is noticed.
TEST_F(VariablesTest, ADeclaredVariableFoundOnceIsReadInPlace) {
    ModeScope mode(COMPAT_50);
    DeclSymTab* table = static_cast<DeclSymTab*>(DeclSymTab::new_());
    // Here the variable is marked as set from the start, so the first read succeeds.
    table->addNameValueOwnedSetYetIsOverWritable("v", realContainer(1), 1, 1, 1);
    m.refNames = {"Main"};
    m.refs.add(table);
    NameCache cache;
    // The cache stays attached for the rest of the test, so later reads can use the place the
    // first one found.
    m.names = &cache;
    m.run("xfer_declVar to qdc 1 <Main> len:1 v");
    const QDC* mine = m.reg(1);
    m.setReal(2, 8);
    m.run("xfer_qdc to declVar_NO_SET_DEFPROP  qdc:2 <Main> len:1 v");
    m.run("xfer_declVar to qdc 1 <Main> len:1 v");
    EXPECT_EQ(m.real(1), 8);
    EXPECT_EQ(m.reg(1), mine) << "read into the register's own container";

    // Register 3 now shares the container that reads have been reusing. The next read has to give
    // register 1 another one, or the 9 would overwrite register 3's 8.
    m.share(3, 1);
    m.setReal(2, 9);
    m.run("xfer_qdc to declVar_NO_SET_DEFPROP  qdc:2 <Main> len:1 v");
    m.run("xfer_declVar to qdc 1 <Main> len:1 v");
    EXPECT_EQ(m.real(1), 9);
    EXPECT_EQ(m.real(3), 8) << "the other holder keeps its value";

    // v moves to another place: the next read finds it there.
    table->removeSymbol("v");
    // w goes in before v, so v does not simply return to its former place. A read that trusted the
    // old place could not be sure to find the 6.
    table->addNameValueOwnedSetYetIsOverWritable("w", realContainer(5), 1, 1, 1);
    table->addNameValueOwnedSetYetIsOverWritable("v", realContainer(6), 1, 1, 1);
    m.run("xfer_declVar to qdc 1 <Main> len:1 v");
    EXPECT_EQ(m.real(1), 6);
    table->removeSymbol("v");
    // A name removed after it was found must raise as unknown, not answer from the remembered
    // place.
    EXPECT_EQ(m.raises("xfer_declVar to qdc 1 <Main> len:1 v").code, 603);
    table->free();
}

TEST_F(VariablesTest, ALibraryNotFound) {
    // No library is set up in this test, so the lookup must fail with an error that names L.
    const RaisedInfo r = m.raises("get_Library_by_name: qdc:1 len:1 L");
    EXPECT_EQ(r.code, 602);
    EXPECT_NE(r.message.find("no library named L"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace qel
