/*
 * Runs transactions from their text line to their effect, using an in-memory path and a symbol
 * table in place of real devices and programs. A line is parsed into an IOTrans, then
 * evalWithDeviceState executes it against the fixture's table and path. The tests compare the
 * error code, the output collected by the path and the variables left in the table. Both objects
 * live for a whole test, so variables, unread input and sent output carry over from one run to the
 * next unless a test resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "expr/symbolicexpr.h"
#include "expr/transactionfactory.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotrans.h"
#include "textio/textioinstall.h"
#include "textio/tests/memoryiopath.h"
#include "values/container.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

class IOTransExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        installTextio();
        path->input("");
    }
    // The transaction factory is global and is cleared so that it does not reach into later tests.
    // The table and path are raw pointers and have to be freed by hand.
    void TearDown() override {
        setTransactionFactory(nullptr);
        symbols->free();
        path->free();
    }

    // The text is evaluated without a context before it is stored, so the variable holds a value
    // and not an expression: let("x", "0") stores a Real 0.
    void let(const char* name, const char* expression) {
        symbols->addNameValueOwnedDirtyRemove(name, SymbolicExpr::parseEvalWith(expression, nullptr), 1, 0, 0);
    }
    // Parses the line anew for each call and frees the transaction on return, even when it raised.
    // The line must parse to a transaction, since the cast is unchecked. The path's direction is
    // set before evaluation, and a result code of 0 means that nothing was raised.
    Raised run(const char* line, int mode) {
        Owned<IOTrans> t(static_cast<IOTrans*>(SymbolicExpr::parseIsIO(line, true)));
        path->rwMode(mode);
        return raised([&] { t->evalWithDeviceState(symbols, path, nullptr); });
    }
    Raised write(const char* line) { return run(line, IOBuffer::WriteMode); }
    Raised read(const char* line) { return run(line, IOBuffer::ReadMode); }
    // Gives the type and value as one string, such as "Int32 12". A missing name and a name
    // without a value both give "nil", and a non-scalar gives "array" in place of its elements.
    std::string valueOf(const char* name) {
        auto* v = static_cast<Container*>(symbols->atName(name));
        return v ? std::string(v->typeStr()) + " " + (v->isScalar() ? v->str() : "array") : "nil";
    }

    TermSymTab* symbols = TermSymTab::new_();
    MemoryIOPath* path = MemoryIOPath::new_();
};

TEST_F(IOTransExecTest, WritesGoOutAsTheLineSays) {
    struct Case {
        const char* line;
        const char* sent;
    };
    // Bytes keep the low eight bits: 322 is 256 + 66, so it goes out as B. The bar appears only in
    // the cases with EOL. FW:8 with LJ pads the four characters of 1.50 on the right. A percent
    // sign in a prefix is sent as it stands.
    const Case cases[] = {
        {"WRITE BYTE 65, 322", "AB"},
        {"WRITE TEXT a EOL", "1 2 3\n|"},
        {"WRITE TEXT a ARRAY:2 EOL", "1 2\n|"},
        {"WRITE TEXT 1.5 REAL FIX:2 FW:8 LJ", "1.50    "},
        {"WRITE TEXT \"txt\" REAL", "txt"},
        {"WRITE TEXT \"*IDN?\" EOL", "*IDN?\n|"},
        {"WRITE TEXT 255 HEX PREFIX:\"%s%n\"", "%s%nff"},
    };
    let("a", "[1, 2, 3]");
    // Line end and separator are fixed here because the expected strings contain them.
    path->eolSequence("\n");
    path->arraySep(" ");
    path->arrayFormat(false);
    for (const Case& c : cases) {
        // The path collects output across runs, so each case has to start empty.
        path->sent.clear();
        const Raised r = write(c.line);
        EXPECT_EQ(r.code, 0) << c.line << ": " << r.message;
        EXPECT_EQ(path->written(), c.sent) << c.line;
    }
}

TEST_F(IOTransExecTest, ReadsStoreIntoTheNamedVariables) {
    let("x", "1.5");
    // The name exists but has no value, so the read must create one of the type it reads.
    symbols->addNameValueOwnedDirtyRemove("n", nullptr, 0, 0, 0);
    path->input("12 34\n7.25\nrest\n");
    // NULL takes the 34 and discards it without becoming a variable. The next read therefore
    // starts at 7.25, which leaves "rest" for the last one.
    ASSERT_EQ(read("READ TEXT n, NULL INT").code, 0);
    EXPECT_EQ(valueOf("n"), "Int32 12");
    EXPECT_FALSE(symbols->nameExists("NULL"));
    // A Real variable read as INT becomes an Int32; read as REAL it keeps its class.
    ASSERT_EQ(read("READ TEXT x REAL").code, 0);
    EXPECT_EQ(valueOf("x"), "Real 7.25");
    EXPECT_EQ(read("READ TEXT x INT").code, 405);
}

TEST_F(IOTransExecTest, RefusedTransactionsRaiseBeforeTheyTouchThePath) {
    struct Case {
        const char* line;
        int mode;
        int code;
        const char* info;
    };
    // An invalid transaction raises 600 even behind /NOP/. The mask 256 is one more than a byte
    // can hold. A null info means that only the code is compared.
    const Case cases[] = {
        {"WRITE BINARY a", IOBuffer::WriteMode, 600, "Invalid transaction found"},
        {"/NOP/ WRITE BINARY a", IOBuffer::WriteMode, 600, "Invalid transaction found"},
        {"READ TEXT x, y REAL ARRAY:*", IOBuffer::ReadMode, 640, "Read to End operation."},
        {"READ TEXT nowhere REAL", IOBuffer::ReadMode, 603, nullptr},
        {"WRITE TEXT a ARRAY:-1", IOBuffer::WriteMode, 404, "Count transaction field"},
        {"WRITE TEXT a REAL FIX:-2", IOBuffer::WriteMode, 404, "Precision transaction field"},
        {"READ TEXT x STR MAXFW:-1", IOBuffer::ReadMode, 404, "Max Num Chars (MAXFW) transaction field"},
        {"WRITE TEXT a BOOL", IOBuffer::WriteMode, 999, nullptr},
        {"WAIT SPOLL:256 SET", IOBuffer::WriteMode, 402, nullptr},
        {"WRITE STATE", IOBuffer::WriteMode, 642, "Need to \"Upload State\" ?"},
    };
    // These names exist so that each line fails for its own reason; "nowhere" is left undefined on
    // purpose.
    let("a", "[1, 2, 3]");
    let("x", "0");
    let("y", "0");
    path->input("1 2 3\n");
    for (const Case& c : cases) {
        path->sent.clear();
        const Raised r = run(c.line, c.mode);
        EXPECT_EQ(r.code, c.code) << c.line << ": " << r.message;
        if (c.info) {
            // The info lines have to be read before errClear() below discards them.
            const std::vector<std::string> info = errorInfoLines();
            EXPECT_NE(std::find(info.begin(), info.end(), c.info), info.end()) << c.line;
        }
        errClear();
        EXPECT_EQ(path->written(), "") << c.line;
        // A position of 0 shows that a refused READ consumed no input.
        EXPECT_EQ(path->position(), 0) << c.line;
    }
    EXPECT_EQ(valueOf("x"), "Real 0");
}

// The line has an undefined name and a negative count, either of which raises when the transaction
// is enabled. The result 0 shows that neither is evaluated.
TEST_F(IOTransExecTest, DisabledTransactionsDoNothingWhateverTheySay) {
    EXPECT_EQ(write("/NOP/ WRITE TEXT nowhere ARRAY:-1").code, 0);
    EXPECT_EQ(path->written(), "");
}

// One transaction run again and again reads the names its text holds at each run, however
// the text was changed.
TEST_F(IOTransExecTest, AReadTakesTheNamesItsTextHoldsAtEachRun) {
    let("x", "0");
    let("y", "0");
    path->input("1.5\n2.5\n");
    Owned<IOTrans> t(static_cast<IOTrans*>(SymbolicExpr::parseIsIO("READ TEXT x REAL", true)));
    path->rwMode(IOBuffer::ReadMode);
    const auto runOnce = [&] { return raised([&] { t->evalWithDeviceState(symbols, path, nullptr); }).code; };
    ASSERT_EQ(runOnce(), 0);
    EXPECT_EQ(valueOf("x"), "Real 1.5");
    // "x-y" is an expression and not a name, so the run raises 624. It takes no input, since the
    // following run still gets 2.5.
    t->expr(IOTrans::ExprList)->storeTextAt("x-y", 0);
    EXPECT_EQ(runOnce(), 624);
    errClear();
    t->expr(IOTrans::ExprList)->storeTextAt("y", 0);
    ASSERT_EQ(runOnce(), 0);
    EXPECT_EQ(valueOf("y"), "Real 2.5");
    EXPECT_EQ(valueOf("x"), "Real 1.5");
}

// A READ run again after its table changed, or with another table, stores into the
// name where that table now holds it, not into what sits where the name was before.
TEST_F(IOTransExecTest, AReadFindsItsNameWhereTheTableHoldsItNow) {
    let("x", "0.5");
    let("y", "0.5");
    path->input("1.5\n2.5\n3.5\n");
    Owned<IOTrans> t(static_cast<IOTrans*>(SymbolicExpr::parseIsIO("READ TEXT y REAL", true)));
    path->rwMode(IOBuffer::ReadMode);
    ASSERT_EQ(raisedCode([&] { t->evalWithDeviceState(symbols, path, nullptr); }), 0);
    EXPECT_EQ(valueOf("y"), "Real 1.5");
    // Removing x and adding z changes the table between two runs of the same transaction. The
    // unchanged 0.5 in z shows that the value did not land there.
    symbols->removeSymbol("x");
    let("z", "0.5");
    ASSERT_EQ(raisedCode([&] { t->evalWithDeviceState(symbols, path, nullptr); }), 0);
    EXPECT_EQ(valueOf("y"), "Real 2.5");
    EXPECT_EQ(valueOf("z"), "Real 0.5");
    Owned<TermSymTab> other(TermSymTab::new_());
    // In this table y comes after two other names, and b must keep its 0.5. valueOf() looks only
    // at the fixture's table, so these values are read directly.
    for (const char* name : {"a", "b", "y"})
        other->addNameValueOwnedDirtyRemove(name, SymbolicExpr::parseEvalWith("0.5", nullptr), 1, 0, 0);
    ASSERT_EQ(raisedCode([&] { t->evalWithDeviceState(other.get(), path, nullptr); }), 0);
    EXPECT_EQ(static_cast<Container*>(other->atName("y"))->realValue(), 3.5);
    EXPECT_EQ(static_cast<Container*>(other->atName("b"))->realValue(), 0.5);
    EXPECT_EQ(valueOf("y"), "Real 2.5");
}

TEST_F(IOTransExecTest, WaitIntervalEndsOnStop) {
    // The action must be in place before the thread raises the signal and stay until the thread
    // has ended; otherwise SIGINT could end the test process by its default action.
    escSetSignalAction(SIGINT, 1);
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::raise(SIGINT);
    });
    const Raised r = write("WAIT INTERVAL:1000");
    stopper.join();
    escSetSignalAction(SIGINT, 0);
    EXPECT_EQ(r.code, 913);
}

}  // namespace
}  // namespace qel
